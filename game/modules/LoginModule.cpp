/*
 * Turns a login request into a success with user data built from the preferences, stores that
 * data, announces the login and enters the main page.
 */
#include "modules/LoginModule.h"

#include "module/ModuleManager.h"
#include "modules/GlobalEvent.h"
#include "modules/ModuleDef.h"
#include "modules/UIDef.h"
#include "progression/AppConfig.h"
#include "progression/UserManager.h"
#include "ui/UIManager.h"

namespace Vermio::Module {

using Tarn::UI::Framework::UIManager;

LoginModule::LoginModule() : BusinessModule(ModuleDef::LoginModule) {}

void LoginModule::Register() { Tarn::Module::Framework::ModuleRegistry::Register<LoginModule>(FULL_NAME); }

void LoginModule::Show(std::any) { UIManager::Instance().OpenPage(UIDef::UILoginPage); }

void LoginModule::Login(std::uint32_t, const std::string&, const std::string&) {
    OnLoginSuccess(UserManager::CreateUserDataFromPrefs());
}

// The data is stored and saved before onLogin is raised, so listeners and the main page find it in
// place. The second store moves ud, which must not be used after it.
void LoginModule::OnLoginSuccess(std::shared_ptr<UserData> ud) {
    UserManager::Instance().UpdateMainUserData(ud);
    AppConfig::Value().mainUserData = std::move(ud);
    AppConfig::Save();
    GlobalEvent::onLogin.Invoke(true);
    UIManager::Instance().EnterMainPage();
}

}  // namespace Vermio::Module
