/*
 * Edits one line of UTF-8 text at a caret that counts code points, not bytes. Each edit decodes
 * m_text, changes the code points, encodes them back and calls Refresh, which rebuilds the shown
 * text and places the caret object. While the field is focused, Update feeds it typed text, then
 * key presses, and LateUpdate blinks the caret. Focus goes through the EventSystem when there is
 * one; OnSelect and OnDeselect hold the real change of state and start or stop the platform's text
 * input.
 */
#include "Engine/InputField.h"

#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Input.h"
#include "Engine/Platform/Clipboard.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "render/Fonts.h"

namespace Engine {

namespace {

// The loop has no step of its own: DecodeUtf8 moves i past the code point it reads.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) out += detail::DecodeUtf8(s, i);
    return out;
}

std::string Encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) detail::AppendUtf8(out, c);
    return out;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

int InputField::Length() const { return static_cast<int>(detail::CountCodePoints(m_text)); }

// Judges one character against m_text as it stands, so the caller must keep m_text up to date.
// Control characters, line breaks included, are refused for every content type. A minus passes at
// position 0 while the text has none, and a decimal point passes once.
bool InputField::Accepts(char32_t c, int position) const {
    if (c < 0x20 || c == 0x7F || c == U'\n' || c == U'\r') return false;
    switch (contentType) {
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == U'-' && position == 0 && m_text.find('-') == std::string::npos);
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == U'-' && position == 0 && m_text.find('-') == std::string::npos) ||
                   (c == U'.' && m_text.find('.') == std::string::npos);
        case ContentType::Alphanumeric: return IsDigit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        case ContentType::Standard:
        case ContentType::Password: return true;
    }
    return true;
}

// The new text goes through Insert, so filter and limit apply: "12a45" in an integer field limited
// to 3 becomes "124". Insert returns at once for an empty string, so the Refresh here is what
// clears the display. Listeners hear of a change even without focus, but not when the text ends up
// the same.
void InputField::SetText(std::string text) {
    const std::string before = m_text;
    m_text.clear();
    m_caret = 0;
    Insert(text);
    m_caret = Length();
    Refresh();
    if (m_text != before && onValueChanged) onValueChanged(m_text);
}

void InputField::Insert(std::string_view utf8) {
    if (utf8.empty()) return;
    std::u32string text = Decode(m_text);
    int caret = std::clamp(m_caret, 0, static_cast<int>(text.size()));
    bool changed = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = detail::DecodeUtf8(utf8, i);
        if (characterLimit > 0 && static_cast<int>(text.size()) >= characterLimit) break;
        // Without this, a pasted "1.2.3" could put two points in a decimal field; with it the
        // second is refused and "1.23" remains.
        m_text = Encode(text);  // Accepts looks at the text so far
        if (!Accepts(c, caret)) continue;
        text.insert(text.begin() + caret, c);
        ++caret;
        changed = true;
    }
    m_text = Encode(text);
    m_caret = caret;
    if (changed) {
        m_blink = 0;
        Refresh();
        if (m_focused && onValueChanged) onValueChanged(m_text);
    }
}

// Deletes back to the nearest character that is not a combining mark: with "e" plus an accent mark
// and the caret at 2, both code points go and the caret lands at 0.
void InputField::Backspace() {
    if (m_caret <= 0) return;
    std::u32string text = Decode(m_text);
    m_caret = std::min(m_caret, static_cast<int>(text.size()));
    // A base character goes with the marks on it.
    int from = m_caret - 1;
    while (from > 0 && detail::IsCombining(text[static_cast<std::size_t>(from)])) --from;
    text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(m_caret - from));
    m_caret = from;
    m_text = Encode(text);
    m_blink = 0;
    Refresh();
    if (onValueChanged) onValueChanged(m_text);
}

void InputField::DeleteForward() {
    std::u32string text = Decode(m_text);
    if (m_caret >= static_cast<int>(text.size())) return;
    int to = m_caret + 1;
    while (to < static_cast<int>(text.size()) && detail::IsCombining(text[static_cast<std::size_t>(to)])) ++to;
    text.erase(static_cast<std::size_t>(m_caret), static_cast<std::size_t>(to - m_caret));
    m_text = Encode(text);
    m_blink = 0;
    Refresh();
    if (onValueChanged) onValueChanged(m_text);
}

void InputField::SetCaretPosition(int position) {
    // The clamp lets Update pass m_caret - 1 or m_caret + 1 at either end of the text.
    m_caret = std::clamp(position, 0, Length());
    m_blink = 0;
    Refresh();
}

void InputField::ActivateInputField() {
    if (m_focused) return;
    if (EventSystem* es = EventSystem::current()) {
        es->SetSelected(gameObject());
        // Selecting may already have run OnSelect. If it did not give focus, or there is no
        // EventSystem, the field is focused directly below.
        if (m_focused) return;
    }
    OnSelect();
}

void InputField::DeactivateInputField() {
    if (!m_focused) return;
    if (EventSystem* es = EventSystem::current(); es && es->selected() == gameObject()) {
        es->SetSelected(nullptr);
        if (!m_focused) return;
    }
    OnDeselect();
}

bool InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return true;
    // A press on a focused field moves the caret to the nearest character boundary.
    if (m_focused && textComponent) {
        Vector2 local;
        if (textComponent->rectTransform()->ScreenPointToLocal(e.position, local)) {
            const float x = local.x - textComponent->rectTransform()->rect().xMin();
            const int n = Length();
            // Tries every boundary, including the one after the last character. With offsets 0, 10
            // and 22, a press at 17 picks boundary 2; on a tie the earlier one stays.
            int best = 0;
            float bestDist = 1e9f;
            for (int i = 0; i <= n; ++i) {
                const float d = std::fabs(textComponent->CaretOffset(i) - x);
                if (d < bestDist) {
                    bestDist = d;
                    best = i;
                }
            }
            SetCaretPosition(best);
        }
    }
    return true;
}

void InputField::OnSelect() {
    if (!IsInteractable() || m_focused) return;
    m_focused = true;
    m_caret = Length();
    m_blink = 0;
    Refresh();
    Rect caret{};
    if (textComponent) caret = textComponent->rectTransform()->ScreenRect();
    Input::StartTextInput(caret);
}

void InputField::OnDeselect() {
    if (!m_focused) return;
    // Focus is dropped before anything else, so an onEndEdit handler sees a field that is no
    // longer focused and a second call returns early.
    m_focused = false;
    m_composition.clear();
    Input::StopTextInput();
    Refresh();
    if (onEndEdit) onEndEdit(m_text);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Update() {
    if (!m_focused) return;
    // Committed text first: within one frame people type, then press Return.
    Insert(Input::inputString());
    const std::string_view composing = Input::compositionString();
    // While the IME is composing, keys such as Backspace and the arrows belong to its pre-edit
    // text, so the field leaves them alone.
    if (composing.empty()) {
        for (const KeyEvent& k : Input::keyEvents()) {
            if (!k.down) continue;
            switch (k.key) {
                case KeyCode::Backspace: Backspace(); break;
                case KeyCode::Delete: DeleteForward(); break;
                case KeyCode::LeftArrow: SetCaretPosition(m_caret - 1); break;
                case KeyCode::RightArrow: SetCaretPosition(m_caret + 1); break;
                case KeyCode::Home: SetCaretPosition(0); break;
                case KeyCode::End: SetCaretPosition(Length()); break;
                case KeyCode::V:
                    if (k.control) Insert(Platform::Clipboard().GetText());
                    break;
                case KeyCode::C:
                    if (k.control && contentType != ContentType::Password) Platform::Clipboard().SetText(m_text);
                    break;
                case KeyCode::Return:
                case KeyCode::KeypadEnter:
                    // onSubmit comes before the onEndEdit that deactivation fires. Later key
                    // events of this frame are dropped.
                    if (onSubmit) onSubmit(m_text);
                    DeactivateInputField();
                    return;
                case KeyCode::Escape: DeactivateInputField(); return;
                default: break;
            }
            // A change handler may have taken the focus away during this key.
            if (!m_focused) return;
        }
    }
    if (composing != m_composition) {
        m_composition = std::string(composing);
        Refresh();
    }
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    if (!m_caretObject) return;
    // The caret shows for the first half of each cycle: at rate 2, a quarter second on and a
    // quarter off. Edits reset m_blink to 0, and it is read before time is added, so the caret is
    // visible right after typing.
    const bool show = m_focused && std::fmod(m_blink * caretBlinkRate, 1.0f) < 0.5f;
    m_blink += Time::unscaledDeltaTime();
    if (m_caretObject->activeSelf() != show) m_caretObject->SetActive(show);
    if (show && textComponent) {
        // Keep the IME window next to the caret.
        if (auto* rt = m_caretObject->GetComponent<RectTransform>()) Input::StartTextInput(rt->ScreenRect());
    }
}

void InputField::Refresh() {
    if (!textComponent) return;
    // Shown text: the field's text (masked for passwords) with the IME's pre-edit at the caret.
    const std::u32string text = Decode(m_text);
    const int caret = std::clamp(m_caret, 0, static_cast<int>(text.size()));
    std::u32string before = text.substr(0, static_cast<std::size_t>(caret));
    std::u32string after = text.substr(static_cast<std::size_t>(caret));
    if (contentType == ContentType::Password) {
        // One asterisk per code point keeps the caret index valid in the masked text.
        before.assign(before.size(), U'*');
        after.assign(after.size(), U'*');
    }
    const std::u32string composition = Decode(m_composition);
    textComponent->SetText(Encode(before) + Encode(composition) + Encode(after));
    if (placeholder) placeholder->gameObject()->SetActive(text.empty() && composition.empty());

    if (!m_caretObject) {
        // The caret is made on the first Refresh that has a text component and starts hidden;
        // LateUpdate shows it. It ignores raycasts so that it cannot take presses meant for the
        // field.
        m_caretObject = GameObject::Create("Caret", textComponent->gameObject());
        auto* image = m_caretObject->AddComponent<Image>();
        image->raycastTarget = false;
        image->color = caretColor;
        m_caretObject->SetActive(false);
    }
    auto* rt = m_caretObject->GetComponent<RectTransform>();
    // The caret follows the IME's cursor inside the pre-edit: caret 3 and cursor 2 in a
    // four-character composition show it at 5.
    const int shownCaret = caret + std::clamp(Input::compositionCursor(), 0, static_cast<int>(composition.size()));
    const float height = textComponent->fontSize * 1.15f;
    rt->SetAnchors({0, 0.5f}, {0, 0.5f});
    rt->SetSizeDelta({2, height});
    rt->SetAnchoredPosition({textComponent->CaretOffset(shownCaret), 0});
}

}  // namespace Engine
