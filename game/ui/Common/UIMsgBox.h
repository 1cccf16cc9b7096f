// UIMsgBox: the game's standard message box (layout "Common/UIMsgBox"): a title, a content
// text and up to three buttons whose captions come joined by "|". The close argument, and so
// the value handed to the caller's callback, is the index of the pressed button; a box that
// is replaced by another before it was answered closes with CancelIndex. Open it through
// Vermio::UIAPI::ShowMsgBox.
#pragma once

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Button.h"
#include "Engine/Text.h"
#include "ui/UIWindow.h"

namespace Vermio::UI::Common {

struct UIMsgBoxArg {
    std::string title;
    std::string content;
    std::string btnText;  // captions joined by "|"
};

class UIMsgBox : public Tarn::UI::Framework::UIWindow {
public:
    static constexpr const char* LOG_TAG = "UIMsgBox";
    static constexpr int CancelIndex = -1;     // closed without an answer (replaced by another box)
    static constexpr float ButtonPitch = 210;  // canvas units between the centres of shown buttons

    UIMsgBoxArg m_arg;
    Engine::Text* txtContent = nullptr;
    Engine::GameObject* ctlTitle = nullptr;
    std::vector<Engine::Button*> buttons;  // as many as the layout binds (buttons[0], ...)

    void OnOpen(const std::any& arg) override;
    void OnBtnClick(int btnIndex);

    // Every part between "|", empty ones included ("" is one empty caption).
    static std::vector<std::string> SplitCaptions(std::string_view btnText);
    static float ButtonX(int index, int count);  // the centred x of button `index` of `count`
    // The button index a close argument carries; CancelIndex for anything else (a page change
    // closes with no argument).
    static int ButtonIndex(const std::any& closeArg);

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;
};

}  // namespace Vermio::UI::Common
