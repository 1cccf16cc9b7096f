// Page history and scene switches of the UI manager.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace UiTest {
namespace {

struct HistoryCase {
    const char* name;
    // Steps: "open PATH", "open PATH ARG" (an int argument), "back", "main".
    std::vector<std::string> steps;
    std::string current;             // page current at the end
    std::vector<std::string> stack;  // history, bottom first
    std::string lastJournal;         // the last OnOpen seen
};

void RunStep(UIManager& ui, const std::string& step) {
    if (step == "back") return ui.GoBackPage();
    if (step == "main") return ui.EnterMainPage();
    const std::string path = step.substr(5);
    if (const auto space = path.find(' '); space != std::string::npos)
        return ui.OpenPage(path.substr(0, space), std::stoi(path.substr(space + 1)));
    ui.OpenPage(path);
}

class PageHistory : public UiFixture, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(PageHistory, FollowsOpenBackAndMain) {
    const HistoryCase& c = GetParam();
    for (const std::string& s : c.steps) RunStep(ui(), s);
    ASSERT_NE(ui().currentPage(), nullptr);
    EXPECT_EQ(ui().currentPage()->name, c.current);
    std::vector<std::string> stack;
    for (const UIPageTrack& t : ui().pageTrackStack()) stack.push_back(t.name);
    EXPECT_EQ(stack, c.stack);
    // Exactly one page is open: the current one, and it was the last to open.
    int open = 0;
    for (UIPanel* p : ui().loadedPanels()) open += p->IsOpen();
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(Panel(c.current)->IsOpen());
    EXPECT_EQ(Journal().back(), c.lastJournal);
}

const HistoryCase kHistory[] = {
    {"OpenTwoPages",
     {"open Home/UIHomePage", "open PVE/UIPVEGamePage 1"},
     "PVE/UIPVEGamePage",
     {"Home/UIHomePage"},
     "open PVE/UIPVEGamePage 1"},
    // Going back reopens the previous page without its first argument and pushes nothing.
    {"BackReopensWithoutArgument",
     {"open Home/UIHomePage 7", "open PVE/UIPVEGamePage 1", "back"},
     "Home/UIHomePage",
     {},
     "open Home/UIHomePage -"},
    {"EmptyHistoryGoesToMainPage",
     {"open PVE/UIPVEGamePage 1", "back", "back"},
     "Home/UIHomePage",
     {},
     "open Home/UIHomePage -"},
    {"BackWithNothingOpenedGoesToMainPage", {"back"}, "Home/UIHomePage", {}, "open Home/UIHomePage -"},
    // The same page twice is pushed twice: one go-back lands on the same page again.
    {"SamePageTwice",
     {"open Home/UIProfilePage 1", "open Home/UIProfilePage 2"},
     "Home/UIProfilePage",
     {"Home/UIProfilePage"},
     "open Home/UIProfilePage 2"},
    {"SamePageTwiceThenBack",
     {"open Home/UIProfilePage 1", "open Home/UIProfilePage 2", "back"},
     "Home/UIProfilePage",
     {},
     "open Home/UIProfilePage -"},
    {"MainClearsHistory",
     {"open Home/UIProfilePage", "open PVE/UIPVEGamePage", "main"},
     "Home/UIHomePage",
     {},
     "open Home/UIHomePage -"},
    {"ThreeDeepBackTwice",
     {"open Home/UIHomePage", "open Home/UIProfilePage", "open PVE/UIPVEGamePage", "back", "back"},
     "Home/UIHomePage",
     {},
     "open Home/UIHomePage -"},
};
INSTANTIATE_TEST_SUITE_P(UIManager, PageHistory, ::testing::ValuesIn(kHistory),
                         [](const auto& info) { return std::string(info.param.name); });

using Pages = UiFixture;

TEST_F(Pages, PageChangeClosesThePreviousPageAndEveryOpenWindowAndWidget) {
    ui().OpenPage("Home/UIHomePage");
    ui().OpenWindow("Common/UITestWindow", 3);
    ui().OpenWidget("Common/UITestWidget");
    Journal().clear();
    ui().OpenPage("PVE/UIPVEGamePage");
    // In load order, each with no argument, then the new page.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"close Home/UIHomePage -", "close Common/UITestWindow -",
                                                   "close Common/UITestWidget -", "open PVE/UIPVEGamePage -"}));
    EXPECT_FALSE(Panel("Common/UITestWindow")->gameObject()->activeSelf());
}

TEST_F(Pages, BackButtonGoesBackOnlyWhileThePageIsActive) {
    ui().OpenPage("Home/UIHomePage");
    ui().OpenPage("PVE/UIPVEGamePage");
    auto* back = Engine::FindBound<Engine::Button>(Panel("PVE/UIPVEGamePage")->gameObject(), "m_btnGoBack");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->onClick.Count(), 1u);
    Click(back);
    EXPECT_EQ(ui().currentPage()->name, "Home/UIHomePage");
    // Hidden page: its button no longer listens, also after the page is shown and hidden again.
    EXPECT_EQ(back->onClick.Count(), 0u);
    ui().OpenPage("PVE/UIPVEGamePage");
    ui().OpenPage("Home/UIProfilePage");
    EXPECT_EQ(back->onClick.Count(), 0u);
    back->Press();
    EXPECT_EQ(ui().currentPage()->name, "Home/UIProfilePage");
}

TEST_F(Pages, PanelsLiveUnderTheUIRootNamedByPathWithoutSlashes) {
    ui().OpenPage("Home/UIHomePage");
    Engine::GameObject* root = UIRoot::FindUIRoot();
    ASSERT_NE(root, nullptr);
    Engine::Transform* child = root->transform()->Find("HomeUIHomePage");
    ASSERT_NE(child, nullptr);
    EXPECT_NE(child->gameObject()->GetComponent<TestPage>(), nullptr);
    // Reused, not made again.
    ui().OpenPage("PVE/UIPVEGamePage");
    ui().GoBackPage();
    EXPECT_EQ(root->transform()->childCount(), 2u);
    EXPECT_EQ(ui().loadedPanels().size(), 2u);
}

// Two page requests for another scene while its load is on its way: both callbacks run, in
// order, once the scene has loaded (before, the second replaced the first's).
TEST_F(Pages, SecondRequestDuringASceneSwitchRunsAfterTheFirst) {
    int builds = 0;
    Engine::SceneManager::RegisterScene("Game", [&] { ++builds; });
    ui().OpenPage("Home/UIHomePage");
    Journal().clear();
    ui().OpenPage("Game", "PVE/UIPVEGamePage", 1);
    EXPECT_TRUE(ui().isSceneSwitchPending());
    ui().OpenPage("Game", "Home/UIProfilePage", 2);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"close Home/UIHomePage -"}));
    scope.RunFrames(3);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(ui().isSceneSwitchPending());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"close Home/UIHomePage -", "open PVE/UIPVEGamePage 1",
                                                   "close PVE/UIPVEGamePage -", "open Home/UIProfilePage 2"}));
    EXPECT_EQ(ui().currentPage()->name, "Home/UIProfilePage");
    ASSERT_EQ(ui().pageTrackStack().size(), 2u);
    EXPECT_EQ(ui().pageTrackStack()[1], (UIPageTrack{"PVE/UIPVEGamePage", "Game"}));
    // The new scene has its own UI root; the old scene's panels are gone from the list.
    EXPECT_EQ(ui().loadedPanels().size(), 2u);
    // Back to the main scene's page: another switch.
    ui().GoBackPage();
    ui().GoBackPage();
    scope.RunFrames(2);
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "Main");
    EXPECT_EQ(Journal().back(), "open Home/UIHomePage -");
}

TEST_F(Pages, RequestForAnotherSceneQueuedBehindASwitchLoadsItsOwnScene) {
    Engine::SceneManager::RegisterScene("Game", [] {});
    ui().OpenPage("Game", "PVE/UIPVEGamePage", 1);
    ui().OpenPage("Main", "Home/UIHomePage", 2);
    scope.RunFrames(4);
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "Main");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"open PVE/UIPVEGamePage 1", "close PVE/UIPVEGamePage -",
                                                   "open Home/UIHomePage 2"}));
    EXPECT_FALSE(ui().isSceneSwitchPending());
}

TEST_F(Pages, UnknownSceneIsAnErrorAndLeavesNothingPending) {
    LogCapture log;
    ui().OpenPage("NoSuchScene", "PVE/UIPVEGamePage", 1);
    EXPECT_FALSE(ui().isSceneSwitchPending());
    EXPECT_TRUE(log.Contains("cannot load the scene NoSuchScene"));
    ui().OpenPage("Home/UIHomePage");
    EXPECT_TRUE(Panel("Home/UIHomePage")->IsOpen());
}

}  // namespace
}  // namespace UiTest
