// Start-up: AppMain's sequence (in order, ending on the loading page with every module made
// and nothing cached), the loading page's stages and warm-up arena, the login that enters
// the home page, the quit question the login waits for, and the "InApp" statistics page.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Engine/Application.h"
#include "Engine/Input.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Platform/Analytics.h"
#include "UiTestSupport.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "module/ModuleManager.h"
#include "modules/AppMain.h"
#include "modules/GlobalEvent.h"
#include "modules/LoginModule.h"
#include "modules/UIDef.h"
#include "progression/AppConfig.h"
#include "progression/GameTaskSystem.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "services/AudioChannels.h"
#include "support/RecordingAnalytics.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/Login/UILoginPage.h"
#include "view/ArenaViews.h"

namespace UiTest {
namespace {

using Tarn::Module::Framework::ModuleManager;
using Vermio::Module::AppMain;
using Vermio::UI::Login::UILoginPage;

using VermioTest::RecordingAnalytics;

// Fixture for the start-up tests. It records the two things they compare, page statistics and
// login results, and hooks both up before anything starts, so that even the first entry is caught.
// A test then calls Start(), or sets up the modules by hand, and moves time on through scope. The
// arena manager, views, modules and analytics are shared by the whole process, so the destructor
// puts them back for the next test.
class StartUp : public UiFixture {
protected:
    StartUp() {
        // The recorder is given the address of a fixture member. The destructor body unhooks it
        // before the members are destroyed, so that address stays valid for as long as it is in
        // use.
        Engine::Platform::SetAnalytics(std::make_unique<RecordingAnalytics>(&statistics));
        // Set by hand because a finished warm-up leaves this process-wide flag false, and the
        // tests look for its change from true to false.
        Vermio::Game::Constants::loadingInit = true;
        m_login = Vermio::GlobalEvent::onLogin.Add([this](const bool& ok) { logins.push_back(ok); });
    }
    // The listener goes first because it captures this. A test may end in the middle of the
    // warm-up, so a running arena is released while the views are still installed.
    ~StartUp() override {
        Vermio::GlobalEvent::onLogin.Remove(m_login);
        Vermio::Game::GameManager& gm = Vermio::Game::GameManager::Instance();
        if (gm.IsRunning()) gm.ReleaseGame();
        Vermio::Game::View::ArenaViews::Uninstall();
        // Asked first, so that clean-up does not call Instance() when no manager exists.
        if (ModuleManager::HasInstance()) ModuleManager::Instance().ReleaseAll();
        Engine::Platform::SetAnalytics(nullptr);
    }
    // Runs one frame after adding the component. When it returns the start sequence is done, the
    // loading page is open and its routine stands at its first wait, with progress 0.3.
    AppMain* Start() {
        auto* app = Engine::GameObject::Create("AppMain")->AddComponent<AppMain>();
        scope.RunFrame();
        return app;
    }
    // Gives "(none)" when no page is open, so a failed comparison prints a name instead of reading
    // through null.
    static std::string CurrentPage() { return ui().currentPage() ? ui().currentPage()->name : "(none)"; }
    static UILoginPage* LoginPage() { return Panel<UILoginPage>(Vermio::UIDef::UILoginPage); }

    std::vector<std::string> statistics;
    std::vector<bool> logins;

private:
    Engine::EventHandle m_login = 0;
};

TEST_F(StartUp, TheSequenceRunsInOrderAndEndsOnTheLoadingPageWithEveryModuleMade) {
    LogCapture log;
    Start();
    std::vector<std::string> steps;
    // The prefix is 17 characters long with its trailing space, so a line holding
    // "AppMain::Start() ads" gives "ads". Lines without the prefix are skipped, and so is whatever
    // stands before it.
    for (const auto& line : log.lines)
        if (const auto at = line.text.find("AppMain::Start() "); at != std::string::npos)
            steps.push_back(line.text.substr(at + 17));
    // Comparing the whole list makes a missing, repeated or swapped step fail, not just an unknown
    // one.
    EXPECT_EQ(steps, (std::vector<std::string>{"logging", "localization", "ads", "services", "business", "login"}));

    ModuleManager& modules = ModuleManager::Instance();
    EXPECT_EQ(modules.Domain(), "Vermio.Module");
    for (const char* name :
         {"LoginModule", "HomeModule", "PVEModule", "PVPModule", "HostModule", "ProfileModule", "SetModule"})
        EXPECT_NE(modules.GetModule(name), nullptr) << name;
    EXPECT_NE(modules.GetModule<Vermio::Module::LoginModule>("LoginModule"), nullptr)
        << "the real class, not a stand-in";
    // "Show" reached the login module itself: nothing waits in a cache.
    EXPECT_EQ(modules.CachedMessageCount("LoginModule"), 0u);
    EXPECT_EQ(CurrentPage(), "Login/UILoginPage");
    EXPECT_EQ(UIManager::MainPage, "Home/UIHomePage");
    EXPECT_EQ(UIManager::MainScene, "Main");
    // Ads need one more frame after the one inside Start() before they report themselves ready.
    scope.RunFrame();
    EXPECT_TRUE(Engine::Platform::Ads().IsInitialized()) << "ready a frame after it was started with the setting's id";
    EXPECT_NE(Vermio::GameTaskSystem::instance, nullptr);
    EXPECT_NE(Vermio::AudioChannels::instance, nullptr);
    EXPECT_EQ(statistics, (std::vector<std::string>{"begin InApp"}));
}

TEST_F(StartUp, TheLoadingPageWarmsAnArenaUpInStagesThenLogsInAndEntersTheHomePage) {
    // Saved before the start and looked for at the end in the main user's data, to show that the
    // stored coins reach the account.
    Vermio::PrefsManager::setCoins(77);
    Start();
    UILoginPage* page = LoginPage();
    ASSERT_NE(page, nullptr);
    Vermio::Game::GameManager& gm = Vermio::Game::GameManager::Instance();
    // The routine ran up to its first wait inside the opening.
    EXPECT_FLOAT_EQ(page->progress(), 0.3f);
    EXPECT_FALSE(gm.IsRunning());

    scope.RunFrame();
    EXPECT_TRUE(gm.IsRunning()) << "a full arena, not a lobby";
    EXPECT_FALSE(gm.IsLobby());
    EXPECT_FLOAT_EQ(page->progress(), 0.7f);
    EXPECT_TRUE(Vermio::Game::Constants::loadingInit);

    scope.RunSeconds(1.5);
    EXPECT_FALSE(gm.IsRunning());
    EXPECT_FLOAT_EQ(page->progress(), 0.9f);
    ASSERT_NE(page->slider, nullptr);
    // progress() is the stage the routine has reached, while the slider shows a value that trails
    // behind it. It is still below 0.9 here and arrives within the next 0.3 seconds.
    EXPECT_LT(page->slider->value(), 0.9f) << "the bar moves to a new stage, it does not jump";
    scope.RunSeconds(0.3);
    EXPECT_NEAR(page->slider->value(), 0.9f, 1e-4);
    EXPECT_TRUE(logins.empty());

    scope.RunSeconds(0.25);
    // The flag was still true while the arena ran, so it is cleared between that stage and the
    // login.
    EXPECT_FALSE(Vermio::Game::Constants::loadingInit);
    EXPECT_EQ(logins, std::vector<bool>{true});
    EXPECT_EQ(CurrentPage(), "Home/UIHomePage");
    EXPECT_TRUE(ui().pageTrackStack().empty()) << "going back from home reopens home";
    EXPECT_EQ(Vermio::UserManager::Instance().MainUserData()->coinNum, 77);
    EXPECT_EQ(Vermio::AppConfig::Value().mainUserData, Vermio::UserManager::Instance().MainUserData());
    EXPECT_TRUE(std::filesystem::exists(Vermio::AppConfig::Path()));
}

TEST_F(StartUp, ALoadingPageClosedDuringTheWarmUpReleasesItsArena) {
    Start();
    scope.RunFrame();
    ASSERT_TRUE(Vermio::Game::GameManager::Instance().IsRunning());
    ui().CloseAllLoadedPanels();
    EXPECT_FALSE(Vermio::Game::GameManager::Instance().IsRunning());
    // An undisturbed page logs in after about 2.05 seconds, so 2.2 is long enough for an unwanted
    // login to show up.
    scope.RunSeconds(2.2);  // the routine ends with its page's object inactive: no second release, no login
    EXPECT_TRUE(logins.empty());
}

TEST_F(StartUp, WithoutALoginModuleTheLoadingPageStaysOpen) {
    // Takes the place of Start(): the manager gets its domain but no login module is made. The
    // screens then have to be registered by hand before the page can be opened.
    ModuleManager::Instance().Init("Vermio.Module");
    Vermio::Module::AppMain::RegisterScreens();
    ui().OpenPage(Vermio::UIDef::UILoginPage);
    scope.RunSeconds(2.2);
    // The cleared flag shows that the routine got past the warm-up, so the page stays open for
    // want of a login module and not because it is still loading.
    EXPECT_FALSE(Vermio::Game::Constants::loadingInit);
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(CurrentPage(), "Login/UILoginPage");
    ASSERT_NE(LoginPage(), nullptr);
    EXPECT_TRUE(LoginPage()->isOpen);
}

TEST_F(StartUp, TheLoginWaitsForTheQuitQuestionAndGoesOnWhenItIsCancelled) {
    Start();
    // Lets the page run for a while, yet asks the question before the login is due.
    scope.RunFrames(30);
    // The key is held down for exactly one frame and then let go, so the page sees a single press.
    Engine::Input::InjectKey(Engine::KeyCode::Escape, true);
    scope.RunFrame();
    Engine::Input::InjectKey(Engine::KeyCode::Escape, false);
    UILoginPage* page = LoginPage();
    ASSERT_TRUE(page->quitQuestionOpen());
    auto* box = Panel<Vermio::UI::Common::UIMsgBox>("Common/UIMsgBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isOpen);

    scope.RunSeconds(3);  // well past the warm-up: the login waits for the answer
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(CurrentPage(), "Login/UILoginPage");
    EXPECT_FALSE(Engine::Application::quitRequested());

    Click(box->buttons[1]);  // cancel
    EXPECT_FALSE(Engine::Application::quitRequested());
    // Two frames are enough because the warm-up ended while the question was open. Only the login
    // was held back, and it is not followed by a second round of loading.
    scope.RunFrames(2);
    EXPECT_EQ(logins, std::vector<bool>{true});
    EXPECT_EQ(CurrentPage(), "Home/UIHomePage");
}

// Start() gives the first "begin". No frame runs between the pause calls and the check, so the
// statistics have to be written inside NotifyPause itself. The repeated pause must add nothing,
// which leaves three entries for three calls after the start.
TEST_F(StartUp, TheInAppPageEndsInTheBackgroundAndBeginsOnReturn) {
    Start();
    Engine::Application::NotifyPause(true);
    Engine::Application::NotifyPause(true);  // told twice: still one end
    Engine::Application::NotifyPause(false);
    EXPECT_EQ(statistics, (std::vector<std::string>{"begin InApp", "end InApp", "begin InApp"}));
}

}  // namespace
}  // namespace UiTest
