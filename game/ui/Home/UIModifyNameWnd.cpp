/*
 * Fills the input field with the name from the user manager's record on opening and runs the
 * entered text through the nickname check when the sure button is pressed. An accepted name goes
 * to the records in memory, then to the preferences and the stored configuration; after that the
 * profile module is told and the window closes. A refused name changes nothing, and cancelling
 * only closes the window.
 */
#include "ui/Home/UIModifyNameWnd.h"

#include "module/ModuleManager.h"
#include "modules/ProfileModule.h"
#include "progression/AppConfig.h"
#include "progression/Nickname.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "ui/Home/HomeUi.h"
#include "ui/UIAPI.h"

namespace Vermio::UI::Home {

void UIModifyNameWnd::OnBind() {
    UIWindow::OnBind();
    nickName = FindField<Engine::InputField>("nickName");
    if (nickName) nickName->characterLimit = Nickname::MAX_CHARACTERS;
}

void UIModifyNameWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "OnBtnSure") {
        OnBtnSure();
        return;
    }
    if (handler == "OnBtnCancle") return OnBtnCancle();
    UIWindow::OnHandler(handler, argument, value);
}

void UIModifyNameWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    m_module = Tarn::Module::Framework::ModuleManager::Instance().GetModule<Module::ProfileModule>("ProfileModule");
    if (nickName) nickName->SetText(UserManager::Instance().MainUserData()->name);
}

void UIModifyNameWnd::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    m_module = nullptr;
}

bool UIModifyNameWnd::OnBtnSure() {
    // Without a bound input field the check gets an empty string.
    const NicknameCheck check = Nickname::Check(nickName ? nickName->text() : std::string());
    if (!check.ok) {
        UIAPI::ShowMsgBox(Loc("tip"), Loc(check.errorKey), Loc("sure"));
        return false;
    }
    // The stored configuration and the user manager share this record after login.
    auto user = AppConfig::Value().mainUserData;
    if (!user) user = UserManager::Instance().MainUserData();
    user->name = check.name;
    // The pointers are compared, not the names: if the two records are separate objects, both need
    // the name, because this window reads the user manager's record and UIProfileWnd the
    // configuration's.
    if (UserManager::Instance().MainUserData() != user) UserManager::Instance().MainUserData()->name = check.name;
    PrefsManager::SetNickName(check.name);
    AppConfig::Save();  // the file holds the name too; keep it the same as the preferences
    // This follows the writes because UIProfileWnd::updateNickName is passed no name and reads it
    // from the record.
    if (m_module) m_module->updateNickName();
    Close(std::any());
    return true;
}

void UIModifyNameWnd::OnBtnCancle() { Close(std::any()); }

}  // namespace Vermio::UI::Home
