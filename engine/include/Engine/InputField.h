// InputField: one line of editable text.
// Pressing it selects it: SDL text input starts (the IME candidate window opens near the
// caret), typed text and pasted text (Ctrl+V) go in at the caret up to characterLimit code
// points, the IME's pre-edit text shows underlined at the caret until committed, and
// Backspace, Delete, Left, Right, Home and End edit as usual. Return submits (onSubmit, then
// onEndEdit) and deselects; Escape or pressing elsewhere ends the edit (onEndEdit) keeping
// the text. The field shows its text in textComponent and, while empty and not composing, the
// placeholder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Button.h"
#include "Engine/Text.h"

namespace Engine {

class InputField : public Selectable {
public:
    enum class ContentType : std::uint8_t { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password };

    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr;
    int characterLimit = 0;  // code points; 0: no limit
    ContentType contentType = ContentType::Standard;
    Color caretColor = Color::FromRGBA8(40, 40, 40);
    float caretBlinkRate = 0.85f;  // blinks per second
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSubmit;

    const std::string& text() const { return m_text; }
    void SetText(std::string text);  // cut to the limit and filtered; raises onValueChanged if changed
    bool isFocused() const { return m_focused; }
    int caretPosition() const { return m_caret; }  // code points from the start
    void SetCaretPosition(int position);
    void ActivateInputField();  // selects it (as a press does)
    void DeactivateInputField();
    std::string_view composition() const { return m_composition; }

    bool OnPointerDown(PointerEventData& e) override;
    bool Selectable() const override { return true; }
    void OnSelect() override;
    void OnDeselect() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    // Editing steps, public for tests and scripts.
    void Insert(std::string_view utf8);  // at the caret, filtered, within the limit
    void Backspace();
    void DeleteForward();

private:
    bool Accepts(char32_t c, int position) const;
    void Refresh();
    int Length() const;

    std::string m_text;
    std::string m_composition;
    int m_caret = 0;
    bool m_focused = false;
    float m_blink = 0;
    GameObject* m_caretObject = nullptr;
};

}  // namespace Engine
