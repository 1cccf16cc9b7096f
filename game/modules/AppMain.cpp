/*
 * Boots the application from a table of named steps and keeps the running-time statistics page
 * paired. Start walks the table in order, and later steps build on earlier ones: the services step
 * registers the multiplayer module classes that the business step creates, and the login step then
 * shows one of the created modules. From then on m_inApp tells the pause and quit hooks whether a
 * page is open.
 */
#include "modules/AppMain.h"

#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Settings.h"
#include "arena/GameManager.h"
#include "module/ModuleManager.h"
#include "modules/HomeModule.h"
#include "modules/LoginModule.h"
#include "modules/ModuleDef.h"
#include "modules/PVE/PVEModule.h"
#include "modules/ProfileModule.h"
#include "modules/SetModule.h"
#include "modules/UIDef.h"
#include "network/NetworkManager.h"
#include "progression/GameTaskSystem.h"
#include "progression/LocalizationManager.h"
#include "progression/PrefsManager.h"
#include "progression/StatisticsManager.h"
#include "progression/UserManager.h"
#include "runtime/Debuger.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"
#include "ui/Common/UIKit.h"
#include "ui/Home/HomeScreens.h"
#include "ui/Login/UILoginPage.h"
#include "ui/PVP/PVPScreens.h"
#include "ui/UIManager.h"
#include "view/ArenaViews.h"
#include "view/GameInput.h"

namespace Vermio::Module {

using Tarn::Debuger;
using Tarn::Module::Framework::ModuleManager;
using Tarn::UI::Framework::UIManager;

// Built on the first call and shared by every AppMain: the lambdas capture nothing and get the
// instance as an argument, so the table holds no pointer to one.
const std::vector<AppMain::Step>& AppMain::Steps() {
    static const std::vector<Step> steps = {
        {"logging",
         [](AppMain&) {
             Debuger::EnableSave = false;
             Debuger::EnableLog = true;
             Debuger::Log(LOG_TAG, "log files go to {0}",
                          Debuger::LogFileDir.empty() ? "the data directory" : Debuger::LogFileDir);
         }},
        {"localization", [](AppMain&) { LocalizationManager::init(); }},
        {"ads",
         [](AppMain& self) {
             // An id set on the component beforehand wins; the setting is read just for an empty
             // one, and the result stays in gameId.
             if (self.gameId.empty()) self.gameId = Engine::Settings::GetString("adsGameId");
             Engine::Platform::Ads().Initialize(self.gameId, false);
         }},
        {"services", [](AppMain& self) { self.InitServices(); }},
        {"business", [](AppMain& self) { self.InitBusiness(); }},
        {"login", [](AppMain&) { ModuleManager::Instance().ShowModule(ModuleDef::LoginModule); }},
    };
    return steps;
}

// Each name needs its class in the registry before InitBusiness creates it: five come from
// RegisterModuleClasses, PVPModule and HostModule from InstallPVPScreens in the services step.
const std::vector<const char*>& AppMain::BusinessModules() {
    static const std::vector<const char*> names = {
        ModuleDef::LoginModule, ModuleDef::HomeModule,    ModuleDef::PVEModule, ModuleDef::PVPModule,
        ModuleDef::HostModule,  ModuleDef::ProfileModule, ModuleDef::SetModule};
    return names;
}

void AppMain::RegisterModuleClasses() {
    LoginModule::Register();
    HomeModule::Register();
    PVE::PVEModule::Register();
    ProfileModule::Register();
    SetModule::Register();
}

void AppMain::RegisterScreens() {
    UI::Common::UIKit::Install();  // the kit's sprites, the common screens and the layout loader
    UI::Home::InstallHomeScreens();
    UI::PVP::InstallPVPScreens();  // also the classes of the modules "PVPModule" and "HostModule"
    Engine::Layout::RegisterComponent<UI::Login::UILoginPage>("UILoginPage");
}

void AppMain::Start() {
    // The flag is set before the steps run, so a second or nested call returns without repeating
    // them.
    if (m_started) return;
    m_started = true;
    for (const Step& step : Steps()) {
        Debuger::Log(LOG_TAG, "Start() {0}", step.name);
        step.run(*this);
    }
    // The running time of the application: the page begins with the first start as it does on
    // every return from the background, so each end has its begin.
    StatisticsManager::PageBegin(StatisticsManager::InAPP);
    m_inApp = true;
}

void AppMain::InitServices() {
    ModuleManager::Instance().Init(ModuleDomain);
    Tarn::Network::NetworkManager::Instance().Init();
    // The screen classes and the layout loader go in before the UI manager starts, so they are
    // known by the time the login step opens the first page.
    RegisterScreens();
    UIManager::Instance().Init("ui/");
    UIManager::MainPage = UIDef::UIHomePage;
    UIManager::MainScene = "Main";
    UserManager::Instance().Init();
    ArenaServicesImpl::Install();       // the arena's coins, kill tasks, sounds and music
    Game::View::ArenaViews::Install();  // so the warm-up arena fills the view pools too
    Game::GameManager::Instance().Init();
    // Tasks and sound live on one object that survives scene changes.
    Engine::GameObject* services = Engine::GameObject::Create("GameServices");
    Engine::GameObject::DontDestroyOnLoad(services);
    // An instance that exists already is kept, so no second task system or sound object is added
    // beside it.
    if (!GameTaskSystem::instance) services->AddComponent<GameTaskSystem>();
    if (!AudioChannels::instance) services->AddComponent<AudioChannels>();
}

void AppMain::InitBusiness() {
    RegisterModuleClasses();
    for (const char* name : BusinessModules()) ModuleManager::Instance().CreateModule(name);
}

// m_inApp filters repeated calls: two pauses in a row end the page once, because the first clears
// the flag, and the return then begins one new page.
void AppMain::OnApplicationPause(bool pause) {
    if (pause && m_inApp) StatisticsManager::PageEnd(StatisticsManager::InAPP);
    if (!pause && !m_inApp) StatisticsManager::PageBegin(StatisticsManager::InAPP);
    m_inApp = !pause;
}

void AppMain::OnDestroy() { UI::PVP::EndPVPScreens(); }

void AppMain::OnApplicationQuit() {
    // Quitting from the background finds the flag false, since the pause has ended the page
    // already, so it is not ended twice.
    if (m_inApp) StatisticsManager::PageEnd(StatisticsManager::InAPP);
    m_inApp = false;
}

}  // namespace Vermio::Module
