// vermio --home: the game from its home page, without the loading page: the services and
// modules the start-up makes, the logged-in user from the stored preferences, then the home
// page with its lobby arena. Works with --headless, --script and --fixed-fps.
#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Settings.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "module/ModuleManager.h"
#include "modules/HomeModule.h"
#include "modules/PVE/PVEModule.h"
#include "modules/ProfileModule.h"
#include "progression/GameTaskSystem.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"
#include "services/LocalizationManager.h"
#include "ui/Common/UIKit.h"
#include "ui/Home/HomeScreens.h"
#include "ui/Home/HomeUi.h"
#include "ui/UIManager.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"

namespace Vermio::App {

namespace {

using Tarn::Module::Framework::ModuleManager;
using Tarn::UI::Framework::UIManager;

bool g_home = false;

bool StartHome() {
    Game::Constants::loadingInit = false;
    LocalizationManager::init();
    Engine::Platform::Ads().Initialize(Engine::Settings::GetString("adsGameId"), false);

    UI::Common::UIKit::Install();
    UI::Home::InstallHomeScreens();
    Engine::GameObject* camera = Engine::GameObject::Create("Main Camera");
    auto* cam = camera->AddComponent<Engine::Camera>();
    cam->orthographicSize = Game::View::GameCamera::DEFAULT_SIZE;
    cam->backgroundColor = Engine::Color::FromRGBA8(22, 26, 34);

    ModuleManager::Instance().Init("Vermio.Module");
    UIManager::Instance().Init("ui/");
    UIManager::MainPage = UI::Home::HomePagePath;
    UIManager::MainScene = "Main";
    UserManager::Instance().Init();

    Engine::GameObject* services = Engine::GameObject::Create("GameServices");
    Engine::GameObject::DontDestroyOnLoad(services);
    services->AddComponent<GameTaskSystem>();
    if (!AudioChannels::instance) services->AddComponent<AudioChannels>();
    ArenaServicesImpl::Install();
    Game::View::ArenaViews::Install();
    Game::View::GameInput::SetLeftHandedQuery([] { return PrefsManager::IsOpLeftHand(); });

    Module::HomeModule::Register();
    Module::ProfileModule::Register();
    Module::SetModule::Register();
    Module::PVE::PVEModule::Register();
    for (const char* name : {"HomeModule", "PVEModule", "ProfileModule", "SetModule"})
        ModuleManager::Instance().CreateModule(name);

    UserManager::Instance().Login();
    UIManager::Instance().EnterMainPage();
    Engine::Log::Info("Vermio::Home the home page is open");
    return UIManager::Instance().currentPage() != nullptr;
}

}  // namespace

Mode HomeMode() {
    return {
        .name = "home",
        .flags = {{"--home", "", "open the home page at once (no loading page)", [](std::string_view) { return g_home = true; }}},
        .chosen = [] { return g_home; },
        .start = StartHome,
        .fallback = false,
    };
}

}  // namespace Vermio::App
