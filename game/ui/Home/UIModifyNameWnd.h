// UIModifyNameWnd: the nickname editor ("Home/UIModifyNameWnd"). The name entered follows the
// nickname rules (progression/Nickname.h): trimmed, cut to 12 characters, free of control
// characters; an empty one is refused with a message and the window stays open.
#pragma once

#include "Engine/InputField.h"
#include "ui/UIWindow.h"

namespace Vermio::Module {
class ProfileModule;
}

namespace Vermio::UI::Home {

class UIModifyNameWnd : public Tarn::UI::Framework::UIWindow {
public:
    Engine::InputField* nickName = nullptr;
    Module::ProfileModule* m_module = nullptr;

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    bool OnBtnSure();  // true when the name was taken
    void OnBtnCancle();

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;
};

}  // namespace Vermio::UI::Home
