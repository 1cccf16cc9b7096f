/*
 * Fills a bound box with its title, text and captions, then closes it with the number of the
 * pressed button. The caption string is split at the bars, and the number of parts decides how
 * many buttons are shown and where they stand. A click arrives as a handler name with a text
 * argument, is parsed to an index and becomes the close argument, which ButtonIndex turns back
 * into a number for the caller.
 */
#include "ui/Common/UIMsgBox.h"

#include <charconv>

#include "Engine/RectTransform.h"
#include "runtime/Debuger.h"
#include "ui/UIUtils.h"

namespace Vermio::UI::Common {

using Tarn::UI::Framework::UIUtils;

void UIMsgBox::OnBind() {
    UIWindow::OnBind();
    txtContent = FindField<Engine::Text>("txtContent");
    if (auto* t = FindField<Engine::RectTransform>("ctlTitle")) ctlTitle = t->gameObject();
    buttons.clear();
    // Binding stops at the first missing number: with buttons[0] and buttons[2] but no buttons[1],
    // only the first is used.
    for (int i = 0;; ++i) {
        auto* b = FindField<Engine::Button>("buttons[" + std::to_string(i) + "]");
        if (!b) break;
        buttons.push_back(b);
    }
}

void UIMsgBox::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler != "OnBtnClick") {
        UIWindow::OnHandler(handler, argument, value);
        return;
    }
    int index = 0;
    // The whole argument must be a number; an empty one or "1x" is logged and the box stays open.
    const auto [end, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), index);
    if (ec != std::errc() || end != argument.data() + argument.size()) {
        Tarn::Debuger::LogError(LOG_TAG, "OnBtnClick() bad button index: " + argument);
        return;
    }
    OnBtnClick(index);
}

void UIMsgBox::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    if (const auto* a = std::any_cast<UIMsgBoxArg>(&arg)) {
        m_arg = *a;
    } else {
        Tarn::Debuger::LogError(LOG_TAG, "OnOpen() the argument is not a UIMsgBoxArg");
        // Without this reset, a box opened a second time would show the texts of its earlier
        // opening.
        m_arg = {};
    }
    if (txtContent) txtContent->SetText(m_arg.content);
    const std::vector<std::string> captions = SplitCaptions(m_arg.btnText);
    const int n = static_cast<int>(captions.size());
    if (ctlTitle) {
        UIUtils::SetChildText(ctlTitle, m_arg.title);
        UIUtils::SetActive(ctlTitle, !m_arg.title.empty());
    }
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        Engine::Button* b = buttons[static_cast<std::size_t>(i)];
        if (i < n) {
            UIUtils::SetButtonText(b, captions[static_cast<std::size_t>(i)]);
            UIUtils::SetActive(b, true);
            if (auto* rt = b->GetComponent<Engine::RectTransform>()) {
                rt->SetAnchoredPosition({ButtonX(i, n), rt->anchoredPosition().y});
            }
        } else {
            UIUtils::SetActive(b, false);
        }
    }
    if (n > static_cast<int>(buttons.size())) {
        Tarn::Debuger::LogWarning(LOG_TAG, "OnOpen() " + std::to_string(n) + " captions for " +
                                               std::to_string(buttons.size()) + " buttons: " + m_arg.btnText);
    }
}

// The value must stay an int, because ButtonIndex reads any other type as CancelIndex.
void UIMsgBox::OnBtnClick(int btnIndex) { Close(btnIndex); }

std::vector<std::string> UIMsgBox::SplitCaptions(std::string_view btnText) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = btnText.find('|', start);
        // "A||B" gives three captions, the middle one empty.
        out.emplace_back(btnText.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return out;
        start = bar + 1;
    }
}

// The row is centred on 0: three buttons stand at -210, 0 and 210, two at -105 and 105.
float UIMsgBox::ButtonX(int index, int count) { return (1 - count) * ButtonPitch * 0.5f + index * ButtonPitch; }

int UIMsgBox::ButtonIndex(const std::any& closeArg) {
    if (const int* i = std::any_cast<int>(&closeArg)) return *i;
    return CancelIndex;
}

}  // namespace Vermio::UI::Common
