// The home page and its windows on the headless engine, as vermio --home builds them: the real
// layouts, the UI kit, the modules, a task system with small configurations, the logged-in
// user from fresh preferences and a calendar that stands still until a test moves it. The
// single-player module is real; its in-game page is recorded instead of opened.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Button.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Input.h"
#include "Engine/Layout.h"
#include "Engine/Paths.h"
#include "Engine/Platform/Ads.h"
#include "Engine/PlayerPrefs.h"
#include "Engine/RectTransform.h"
#include "Engine/Resources.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "module/ModuleManager.h"
#include "modules/HomeModule.h"
#include "modules/PVE/PVEModule.h"
#include "modules/ProfileModule.h"
#include "modules/SetModule.h"
#include "progression/AppPrefs.h"
#include "progression/Calendar.h"
#include "progression/GameTaskSystem.h"
#include "progression/UserManager.h"
#include "ui/Common/UIKit.h"
#include "ui/Home/HomeScreens.h"
#include "ui/Home/HomeUi.h"
#include "ui/Home/UIHomePage.h"
#include "ui/UIManager.h"
#include "view/GameInput.h"

namespace HomeTest {

using namespace Vermio;
using Tarn::Module::Framework::ModuleManager;
using Tarn::UI::Framework::UIManager;
using Tarn::UI::Framework::UIRoot;

// One stage per daily type (types 1, 2, 3, 6, 7, 8, 11, 12, 15 in this order).
inline constexpr const char* DAILY_CONFIG = R"([
  {"taskType": 1, "taskID": 1, "completedConditions": [500], "reward": [100]},
  {"taskType": 2, "taskID": 2, "completedConditions": [3], "reward": [110]},
  {"taskType": 3, "taskID": 3, "completedConditions": [1], "reward": [120]},
  {"taskType": 6, "taskID": 4, "completedConditions": [2], "reward": [130]},
  {"taskType": 7, "taskID": 5, "completedConditions": [2], "reward": [140]},
  {"taskType": 8, "taskID": 6, "completedConditions": [1], "reward": [150]},
  {"taskType": 11, "taskID": 7, "completedConditions": [2], "reward": [160]},
  {"taskType": 12, "taskID": 8, "completedConditions": [1], "reward": [170]},
  {"taskType": 15, "taskID": 9, "completedConditions": [2], "reward": [180]}
])";
// Stages pair up by index: type 3 pays 500 at a count of 1 and 1000 at a count of 3. The first of
// these takes a fresh user from 500 coins to 1000.
inline constexpr const char* ACHIEVEMENT_CONFIG = R"([
  {"taskType": 3, "taskID": 103, "completedConditions": [1, 3], "reward": [500, 1000]},
  {"taskType": 16, "taskID": 116, "completedConditions": [1, 5], "reward": [300, 800]},
  {"taskType": 24, "taskID": 124, "completedConditions": [10], "reward": [300]},
  {"taskType": 25, "taskID": 125, "completedConditions": [10], "reward": [300]}
])";

// Base of the home page tests. The managers are singletons that outlive a test, while the engine
// scope is made anew each time. SetUp therefore clears what may be left over before it installs
// anything, and TearDown releases everything that leans on the engine before the scope goes.
class HomeFixture : public ::testing::Test {
protected:
    // Held by pointer so that TearDown can end the engine at a chosen point, not only when the
    // fixture is destroyed.
    std::unique_ptr<Engine::HeadlessScope> scope;
    Game::GameManager& gm = Game::GameManager::Instance();
    GameTaskSystem* tasks = nullptr;
    // Entries are 1 for a time-limited game, 0 for an endless one and -1 when no game existed as
    // the page was opened.
    std::vector<int> pveShows;  // modes the single-player module was shown with
    int dailyDraw = 0;          // index into the daily pool for draws
    CalendarTime now{2024, 6, 15, 12, 0, 0};

    void SetUp() override {
        scope = std::make_unique<Engine::HeadlessScope>(Engine::AppOptions{.width = 1280, .height = 720});
        // The lambda reads the member on each query, so a test moves the clock by assigning to
        // now. It holds this, so TearDown has to take it out again before the fixture dies.
        Calendar::SetSource([this] { return now; });
        Engine::Input::ResetAll();
        if (gm.IsRunning()) gm.ReleaseGame();
        gm.SetUseEngineLoop(true);
        gm.SetServices(nullptr);
        gm.SetViews(nullptr);
        Game::Constants::loadingInit = true;
        // A failure here leaves SetUp at once; GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(gm.LoadConfigTables());
        Game::View::GameInput::RegisterPrefab();

        UI::Common::UIKit::Install();
        UI::Home::InstallHomeScreens();
        UIManager::MainScene = "Main";
        UIManager::MainPage = UI::Home::HomePagePath;
        UIManager::Instance().Reset();
        UIManager::Instance().Init("ui/");

        Engine::GameObject* services = Engine::GameObject::Create("GameServices");
        tasks = services->AddComponent<GameTaskSystem>();
        // The configurations and the draw source go in between AddComponent and the first frame,
        // because the system starts in that frame and needs them by then.
        tasks->dailyTaskcfg = DAILY_CONFIG;
        tasks->achievementTaskcfg = ACHIEVEMENT_CONFIG;
        // Ignores its argument and returns the member, so a test steers the draw by setting
        // dailyDraw.
        tasks->SetDrawSource([this](int) { return dailyDraw; });

        ModuleManager& mm = ModuleManager::Instance();
        // The manager may still hold modules from an earlier test, so they go before it is set up
        // again.
        mm.ReleaseAll();
        mm.Init("Vermio.Module");
        Module::HomeModule::Register();
        Module::ProfileModule::Register();
        Module::SetModule::Register();
        Module::PVE::PVEModule::Register();
        // Modules are created by name, which needs the Register calls above to have run.
        for (const char* name : {"HomeModule", "PVEModule", "ProfileModule", "SetModule"}) mm.CreateModule(name);
        Module::PVE::PVEModule::SetPageOpener([this](const char*) {
            const auto game = Module::PVE::PVEModule::CurrentGame();
            pveShows.push_back(game ? (game->IsTimelimited() ? 1 : 0) : -1);
        });
        // Comes before the frame below so that a user is logged in when the task system starts.
        UserManager::Instance().Login();
        scope->RunFrame();  // the task system starts
    }

    void TearDown() override {
        // The opener captured this fixture and must not outlive it.
        Module::PVE::PVEModule::SetPageOpener(nullptr);
        // Panels close while the modules still exist, since the home page takes its nickname
        // listener off the profile module on closing.
        UIManager::Instance().CloseAllLoadedPanels();
        ModuleManager::Instance().ReleaseAll();
        UIManager::Instance().Reset();
        Game::View::GameInput::Release();
        gm.ReleaseGame();
        gm.SetUseEngineLoop(false);
        Calendar::SetSource(nullptr);
        // Last of the engine-bound steps: the panels, modules and game above are released while
        // the engine is still there.
        scope.reset();
        Engine::Resources::ClearRegistrations();
    }

    void Frames(int n) { scope->RunFrames(n, 60); }

    UI::Home::UIHomePage* OpenHome() {
        UIManager::Instance().EnterMainPage();
        // The page is looked up only after a frame has let the opening take effect.
        Frames(1);
        return Home();
    }
    static UI::Home::UIHomePage* Home() { return UIRoot::Find<UI::Home::UIHomePage>(UI::Home::HomePagePath); }
    template <typename P>
    static P* Window(const std::string& path) {
        return UIRoot::Find<P>(path);
    }
    template <typename P>
    P* Open(const std::string& path, const std::any& arg = {}) {
        // An omitted arg arrives as an empty std::any, not as a null or default value of some
        // type.
        UIManager::Instance().OpenWindow(path, arg);
        Frames(1);
        return Window<P>(path);
    }
    static bool IsOpen(const std::string& path) {
        auto* p = UIRoot::Find<Tarn::UI::Framework::UIPanel>(path);
        // A panel that was closed may still be found, so being found is not enough to count as
        // open.
        return p && p->IsOpen();
    }
    // Takes the parents into account, so a control under a hidden parent is not visible. Null
    // counts as not visible as well, which means that a false result does not prove that the
    // control exists.
    static bool Visible(const Engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool Visible(const Engine::GameObject* g) { return g && g->activeInHierarchy(); }

    // A press and release over the control, as a player clicks.
    void Click(Engine::Selectable* b) {
        // ASSERT returns from Click only; the calling test carries on, with the failure recorded.
        ASSERT_NE(b, nullptr);
        const Engine::Vector2 at = b->GetComponent<Engine::RectTransform>()->ScreenRect().center();
        // The pointer moves first so that the press lands on the control. Press and release each
        // get a frame of their own, so the engine sees the button go down and then up.
        Engine::Input::InjectMouseMove(at);
        Engine::Input::InjectMouseButton(0, true, at);
        Frames(1);
        Engine::Input::InjectMouseButton(0, false, at);
        Frames(1);
    }
    template <typename T>
    T* Find(Engine::Component* panel, const std::string& field) {
        return Engine::FindBound<T>(panel->gameObject(), field);
    }
};

}  // namespace HomeTest
