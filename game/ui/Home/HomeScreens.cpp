/*
 * Ties the type names used in layouts to the components of the home page and its windows, and runs
 * a start-up that ends with the home page open. The start-up goes from language and ads to
 * component types, camera, managers, user, services and modules, and only then logs in and enters
 * the main page. Later steps lean on earlier ones, so the order has to be kept.
 */
#include "ui/Home/HomeScreens.h"

#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Settings.h"
#include "arena/data/Constants.h"
#include "module/ModuleManager.h"
#include "modules/HomeModule.h"
#include "modules/PVE/PVEModule.h"
#include "modules/ProfileModule.h"
#include "modules/SetModule.h"
#include "progression/GameTaskSystem.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"
#include "services/LocalizationManager.h"
#include "services/LocalizationText.h"
#include "ui/Common/UIKit.h"
#include "ui/Home/ChooseSkin.h"
#include "ui/Home/HomeUi.h"
#include "ui/Home/LevelUp.h"
#include "ui/Home/MoreGame.h"
#include "ui/Home/ShareWnd.h"
#include "ui/Home/UIADGoldWnd.h"
#include "ui/Home/UIHomePage.h"
#include "ui/Home/UIModifyNameWnd.h"
#include "ui/Home/UIProfileWnd.h"
#include "ui/Home/UIQuestWnd.h"
#include "ui/Home/UISetWnd.h"
#include "ui/PVE/PVEScreens.h"
#include "ui/UIManager.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"

namespace Vermio::UI::Home {

using Tarn::Module::Framework::ModuleManager;
using Tarn::UI::Framework::UIManager;

void InstallHomeScreens() {
    using Engine::Layout::RegisterComponent;
    RegisterComponent<UIHomePage>("UIHomePage");
    RegisterComponent<UIProfileWnd>("UIProfileWnd");
    RegisterComponent<UIModifyNameWnd>("UIModifyNameWnd");
    RegisterComponent<UISetWnd>("UISetWnd");
    RegisterComponent<MoreGame>("MoreGame");
    RegisterComponent<UIQuestWnd>("UIQuestWnd");
    RegisterComponent<UIADGoldWnd>("UIADGoldWnd");
    RegisterComponent<ChooseSkin>("ChooseSkin");
    RegisterComponent<ShareWnd>("ShareWnd");
    // A quest cell needs its own factory because the layout's isDailyTask is copied into the new
    // component; a cell without the property counts as not daily.
    RegisterComponent("QuestCell", [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
        auto* cell = go->AddComponent<QuestCell>();
        cell->isDailyTask = p.GetBool("isDailyTask", false);
        return cell;
    });
    // The row learns here which power-up it sells, 1 to 4 as in LevelUp's constants; a layout that
    // names none makes a magnet row.
    RegisterComponent("LevelUp", [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
        auto* row = go->AddComponent<LevelUp>();
        row->toolType = p.GetInt("toolType", LevelUp::MAGNET);
        return row;
    });
    // An earlier registration of this name stays in place and is not replaced by the factory
    // below.
    if (!Engine::Layout::HasComponentType("LocalizationText"))
        RegisterComponent("LocalizationText",
                          [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
                              auto* c = go->AddComponent<LocalizationText>();
                              c->key = p.GetString("key", " ");
                              return c;
                          });
}

bool OpenHomeWithoutLoading() {
    Game::Constants::loadingInit = false;
    LocalizationManager::init();
    Engine::Platform::Ads().Initialize(Engine::Settings::GetString("adsGameId"), false);

    Common::UIKit::Install();
    // The type names must be registered before EnterMainPage, because the page is built from a
    // layout that refers to them.
    InstallHomeScreens();
    Engine::GameObject* camera = Engine::GameObject::Create("Main Camera");
    auto* cam = camera->AddComponent<Engine::Camera>();
    cam->orthographicSize = Game::View::GameCamera::DEFAULT_SIZE;
    cam->backgroundColor = Engine::Color::FromRGBA8(22, 26, 34);

    ModuleManager::Instance().Init("Vermio.Module");
    UIManager::Instance().Init("ui/");
    UIManager::MainPage = HomePagePath;
    UIManager::MainScene = "Main";
    UserManager::Instance().Init();

    Engine::GameObject* services = Engine::GameObject::Create("GameServices");
    // The task system and the audio are reached through static instances, so their host object has
    // to outlive a scene change.
    Engine::GameObject::DontDestroyOnLoad(services);
    services->AddComponent<GameTaskSystem>();
    if (!AudioChannels::instance) services->AddComponent<AudioChannels>();
    ArenaServicesImpl::Install();
    Game::View::ArenaViews::Install();
    // Hands over a question, not an answer: the preference is read when the input asks, so a
    // changed setting needs no second call.
    Game::View::GameInput::SetLeftHandedQuery([] { return PrefsManager::IsOpLeftHand(); });

    Module::HomeModule::Register();
    Module::ProfileModule::Register();
    Module::SetModule::Register();
    Module::PVE::PVEModule::Register();
    UI::PVE::PVEScreens::Register();  // the in-game page and windows the modes open
    // Modules are created by name, so the Register calls come first. Without HomeModule,
    // UIHomePage::OpenModule would find nothing and the page's module buttons would do nothing.
    for (const char* name : {"HomeModule", "PVEModule", "ProfileModule", "SetModule"})
        ModuleManager::Instance().CreateModule(name);

    // Login comes before the page because UIHomePage::OnOpen dereferences the main user's data.
    UserManager::Instance().Login();
    UIManager::Instance().EnterMainPage();
    return UIManager::Instance().currentPage() != nullptr;
}

}  // namespace Vermio::UI::Home
