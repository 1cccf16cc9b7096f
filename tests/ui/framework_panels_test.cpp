// Panels: loading, windows and their close callbacks, widgets, subscriptions, the UI root.
#include <gtest/gtest.h>

#include "Engine/Text.h"
#include "UiTestSupport.h"
#include "ui/UIUtils.h"

namespace UiTest {
namespace {

using Panels = UiFixture;

// The second OpenWindow returns the panel already loaded, so both pointers match and loadedPanels
// stays at 1. The open itself still runs again: opens goes from 1 to 2, and the stored argument 1
// is replaced by 2.
TEST_F(Panels, WindowOpenedTwiceIsOneObjectOpenedTwice) {
    UIWindow* a = ui().OpenWindow("Common/UITestWindow", 1);
    UIWindow* b = ui().OpenWindow("Common/UITestWindow", 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<TestWindow*>(a)->opens, 2);
    EXPECT_EQ(ArgText(static_cast<TestWindow*>(a)->openArg()), "2");
    EXPECT_EQ(ui().loadedPanels().size(), 1u);
}

// A close listener is good for one close. Close(4) runs the two in the order they were added and
// leaves onClose empty, so Close(5) after the reopening adds nothing to got. Code that wants to
// hear of the next close too must add its listener again.
TEST_F(Panels, CloseListenersFireOnceWithTheCloseArgument) {
    UIWindow* w = ui().OpenWindow("Common/UITestWindow");
    std::vector<std::string> got;
    w->onClose.Add([&](const std::any& arg) { got.push_back("a" + ArgText(arg)); });
    w->onClose.Add([&](const std::any& arg) { got.push_back("b" + ArgText(arg)); });
    w->Close(4);
    ui().OpenWindow("Common/UITestWindow");
    w->Close(5);
    EXPECT_EQ(got, (std::vector<std::string>{"a4", "b4"}));
    EXPECT_FALSE(w->onClose);
}

// The listeners have to be out of onClose before they run. Here the first one reopens the window
// and registers another during Close(1). Clearing the list after the calls would lose that
// registration, and walking the live list could call it at once with 1. The expected path is
// "first1" with the window left open, then Close(2) giving "second2" and no second "first".
TEST_F(Panels, ListenerThatReopensTheWindowKeepsItsNewRegistration) {
    UIWindow* w = ui().OpenWindow("Common/UITestWindow");
    std::vector<std::string> got;
    w->onClose.Add([&](const std::any& arg) {
        got.push_back("first" + ArgText(arg));
        ui().OpenWindow("Common/UITestWindow");
        w->onClose.Add([&](const std::any& again) { got.push_back("second" + ArgText(again)); });
    });
    w->Close(1);
    EXPECT_TRUE(w->IsOpen());
    w->Close(2);
    EXPECT_EQ(got, (std::vector<std::string>{"first1", "second2"}));
}

TEST_F(Panels, WindowClosedByAPageChangeFiresWithNoArgument) {
    ui().OpenPage("Home/UIHomePage");
    UIWindow* w = ui().OpenWindow("Common/UITestWindow");
    // The start value "never" tells a listener that did not run from one that ran with an empty
    // argument, which ArgText writes as "-".
    std::string got = "never";
    w->onClose.Add([&](const std::any& arg) { got = ArgText(arg); });
    ui().OpenPage("Home/UIProfilePage");
    EXPECT_EQ(got, "-");
}

// The button passes the int 0, so a listener can tell the player's own close ("0") from a page
// change, which passes an empty argument ("-").
TEST_F(Panels, CloseButtonClosesWithZero) {
    ui().OpenPage("Home/UIHomePage");
    UIWindow* w = ui().OpenWindow("Common/UITestWindow");
    std::string got = "never";
    w->onClose.Add([&](const std::any& arg) { got = ArgText(arg); });
    Click(Engine::FindBound<Engine::Button>(w->gameObject(), "m_btnClose"));
    EXPECT_EQ(got, "0");
    EXPECT_FALSE(w->IsOpen());
}

TEST_F(Panels, OpeningBringsAPanelInFrontOfThoseLoadedLater) {
    UIWindow* w = ui().OpenWindow("Common/UITestWindow");
    w->Close(0);
    ui().OpenPage("Home/UIHomePage");  // loaded after the window: drawn over it so far
    ui().OpenWindow("Common/UITestWindow");
    Engine::Transform* root = UIRoot::FindUIRoot()->transform();
    // The last child of the root is drawn on top. Load order alone would leave the page last, so
    // reopening the loaded window has to move it to the end of the children.
    EXPECT_EQ(root->GetChild(root->childCount() - 1), w->transform());
}

TEST_F(Panels, WidgetOpensAndClosesWithoutHistory) {
    ui().OpenPage("Home/UIHomePage");
    UIWidget* w = ui().OpenWidget("Common/UITestWidget", 9);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(ArgText(w->openArg()), "9");
    // Braces make an empty std::any here: a close without an argument. The history stays empty
    // because only a page that gives way to another page is pushed.
    w->Close({});
    EXPECT_FALSE(w->gameObject()->activeSelf());
    EXPECT_TRUE(ui().pageTrackStack().empty());
}

TEST_F(Panels, SubscriptionsEndWhenThePanelCloses) {
    Engine::Event<int> scoreChanged;
    int seen = 0;
    UIWindow* w = ui().OpenWindow("Common/UITestWindow");
    // The panel owns this registration and drops it on close, so the 2 sent while it is open is
    // counted and the 5 sent afterwards is not. The event is a local of the test and dies before
    // the fixture does, so a registration outliving the close would point at a dead event.
    w->Listen(scoreChanged, [&](int v) { seen += v; });
    bool removed = false;
    w->UntilClose([&] { removed = true; });
    scoreChanged(2);
    w->Close(0);
    scoreChanged(5);
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(removed);
    EXPECT_EQ(scoreChanged.Count(), 0u);
    EXPECT_EQ(w->subscriptionCount(), 0u);
}

struct LoadFailure {
    const char* name;
    std::string path;
    std::vector<std::string> lines;
};

class LoadFailures : public UiFixture, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(LoadFailures, ReturnNullAndLogWhy) {
    const LoadFailure& c = GetParam();
    // A resource that is there but carries no window.
    Engine::Resources::RegisterPrefab("ui/Common/Plain", [](Engine::GameObject* parent) {
        Engine::GameObject* go = Engine::GameObject::Create("made", parent);
        go->AddComponent<Engine::RectTransform>();
        return go;
    });
    LogCapture log;
    EXPECT_EQ(ui().OpenWindow(c.path), nullptr);
    for (const std::string& line : c.lines) EXPECT_TRUE(log.Contains(line)) << line;
    // The count makes the list complete: an error the case does not name fails the test as well.
    // Each failure logs two, the reason from the load and then the name from the open.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), static_cast<int>(c.lines.size()));
    EXPECT_TRUE(ui().loadedPanels().empty());
}

// The paths lack the "ui/" under which prefabs are registered; the manager adds it. That is why
// "Common/Plain" reaches the prefab registered as "ui/Common/Plain" and fails over the component,
// not as a missing resource.
const LoadFailure kLoadFailures[] = {
    {"NoResource",
     "Common/UINothing",
     {"UIManager::Load() Res Not Found: Common/UINothing", "UIManager::Open() Failed! Name:Common/UINothing"}},
    {"NoPanelComponent",
     "Common/Plain",
     {"UIManager::Load() Prefab没有增加对应组件: Common/Plain", "UIManager::Open() Failed! Name:Common/Plain"}},
    // A page resource opened as a window: it has no UIWindow.
    {"WrongPanelKind",
     "Home/UIHomePage",
     {"Load() Prefab没有增加对应组件: Home/UIHomePage", "Open() Failed! Name:Home/UIHomePage"}},
};
INSTANTIATE_TEST_SUITE_P(UIManager, LoadFailures, ::testing::ValuesIn(kLoadFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Panels, MissingUIRootIsAnErrorAndNothingLoads) {
    Engine::GameObject::Destroy(UIRoot::FindUIRoot());
    // A frame passes before the lookups, so that a destroy carried out at the end of a frame has
    // taken effect.
    scope.RunFrame();
    LogCapture log;
    EXPECT_EQ(UIRoot::Find("Home/UIHomePage"), nullptr);
    EXPECT_EQ(ui().OpenWindow("Common/UITestWindow"), nullptr);
    EXPECT_TRUE(log.Contains("UIRoot::FindUIRoot() UIRoot Is Not Exist!!!"));
    EXPECT_TRUE(log.Contains("Open() Failed! Name:Common/UITestWindow"));
    UIRoot::AddChild(nullptr);  // nothing to do, nothing breaks
}

TEST_F(Panels, UtilsSetTextsAndShowWholeSubtrees) {
    UIWindow* w = ui().OpenWindow("Common/UITestWindow");
    auto* button = Engine::FindBound<Engine::Button>(w->gameObject(), "m_btnClose");
    EXPECT_EQ(UIUtils::GetButtonText(button), "");
    UIUtils::SetButtonText(button, "no text element: nothing happens");
    Engine::GameObject* label = Engine::GameObject::Create("Label", button->gameObject());
    label->AddComponent<Engine::Text>();
    // The label is switched off to show that the text helpers find an inactive text element too,
    // and that SetActive(button, true) turns on the children's own flags. activeSelf ignores the
    // parents, so the last checks prove that hiding the window wrote false into each object below
    // it and did not merely hide the top one.
    label->SetActive(false);
    UIUtils::SetButtonText(button, "确定");
    EXPECT_EQ(UIUtils::GetButtonText(button), "确定");
    UIUtils::SetActive(button, true);
    EXPECT_TRUE(label->activeSelf());
    UIUtils::SetActive(w, false);
    EXPECT_FALSE(label->activeSelf());
    EXPECT_FALSE(button->gameObject()->activeSelf());
}

}  // namespace
}  // namespace UiTest
