// The message box: captions and button placement, the title, answers, and one box after
// another.
#include <gtest/gtest.h>

#include "Engine/Layout.h"
#include "Engine/Text.h"
#include "UiTestSupport.h"
#include "ui/Common/UIKit.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/UIAPI.h"
#include "ui/UIUtils.h"

namespace UiTest {
namespace {

using Vermio::UIAPI;
using Vermio::UI::Common::UIKit;
using Vermio::UI::Common::UIMsgBox;

// The kit sprites are installed and a page is open before a test body starts, so each box opens
// over a page as it does in the game. Box() looks the box up under the UI root by its path, which
// works for a closed box too because closing only hides it.
class MsgBox : public UiFixture {
protected:
    MsgBox() {
        UIKit::Install();
        ui().OpenPage("Home/UIHomePage");
    }
    static UIMsgBox* Box() { return UIRoot::Find<UIMsgBox>(UIAPI::MsgBoxPath); }
};

struct Placement {
    const char* name;
    std::string btnText;
    std::vector<std::string> captions;  // of the shown buttons, left to right
    std::vector<float> x;
};

class MsgBoxButtons : public MsgBox, public ::testing::WithParamInterface<Placement> {};

// The expected places follow (i - (n - 1) / 2) * 210 for caption i of n. Two captions give -105
// and 105, three give -210, 0 and 210. With four, n is still 4 although only three buttons exist:
// -315, -105 and 105, and the place at 315 stays empty.
TEST_P(MsgBoxButtons, ShowOneButtonPerCaptionCentredAtPitch210) {
    const Placement& c = GetParam();
    ASSERT_NE(UIAPI::ShowMsgBox("提示", "content", c.btnText), nullptr);
    UIMsgBox* box = Box();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->buttons.size(), 3u);
    std::vector<std::string> captions;
    std::vector<float> x;
    for (Engine::Button* b : box->buttons) {
        // The layout holds three buttons whatever the captions; those without one are hidden and
        // must not be counted.
        if (!b->gameObject()->activeSelf()) continue;
        captions.push_back(UIUtils::GetButtonText(b));
        x.push_back(b->GetComponent<Engine::RectTransform>()->anchoredPosition().x);
    }
    EXPECT_EQ(captions, c.captions);
    // Exact comparison of floats is fine here, since multiples of 105 of this size have no
    // rounding error.
    EXPECT_EQ(x, c.x);
}

const Placement kPlacements[] = {
    {"One", "确定", {"确定"}, {0}},
    {"Two", "确定退出|继续游戏", {"确定退出", "继续游戏"}, {-105, 105}},
    {"Three", "a|b|c", {"a", "b", "c"}, {-210, 0, 210}},
    // Empty parts stay captions: nothing is dropped and the places do not shift.
    {"EmptyText", "", {""}, {0}},
    {"EmptyMiddle", "a||c", {"a", "", "c"}, {-210, 0, 210}},
    {"TrailingBar", "确定|", {"确定", ""}, {-105, 105}},
    // More captions than the layout has buttons: the three there show, placed for four.
    {"Four", "a|b|c|d", {"a", "b", "c"}, {-315, -105, 105}},
};
INSTANTIATE_TEST_SUITE_P(UIMsgBox, MsgBoxButtons, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

// All boxes share one panel object, so the second box starts with the three buttons of the first
// still switched on. Opening has to hide the ones it does not use, leaving 1 of 3.
TEST_F(MsgBox, ReopenedWithFewerCaptionsHidesTheRest) {
    UIAPI::ShowMsgBox("", "", "a|b|c");
    Box()->OnBtnClick(0);
    UIAPI::ShowMsgBox("", "", "ok");
    int shown = 0;
    for (Engine::Button* b : Box()->buttons) shown += b->gameObject()->activeSelf();
    EXPECT_EQ(shown, 1);
}

TEST_F(MsgBox, TitleShowsOnlyWhenGiven) {
    UIAPI::ShowMsgBox("暂停", "是否退出这一局游戏？", "确定退出|继续游戏");
    ASSERT_NE(Box()->ctlTitle, nullptr);
    EXPECT_TRUE(Box()->ctlTitle->activeSelf());
    EXPECT_EQ(Box()->ctlTitle->GetComponent<Engine::Text>()->text(), "暂停");
    EXPECT_EQ(Box()->txtContent->text(), "是否退出这一局游戏？");
    // The first box is answered before the next is shown, so the second goes through a plain
    // reopening and not through the cancelling of an open box. The title object must then be
    // switched off, not left showing the old title or an empty line.
    Box()->OnBtnClick(1);
    UIAPI::ShowMsgBox("", "该功能正在开发中，敬请期待", "确定");
    EXPECT_FALSE(Box()->ctlTitle->activeSelf());
}

TEST_F(MsgBox, PressedButtonIndexReachesTheCallback) {
    // The answer is the position of the caption, counted from 0: button 1 is the second caption.
    // ButtonIndex reads it out of the close argument.
    std::vector<int> answers;
    UIAPI::ShowMsgBox("暂停", "是否退出这一局游戏？", "确定退出|继续游戏",
                      [&](const std::any& a) { answers.push_back(UIMsgBox::ButtonIndex(a)); });
    scope.RunFrame();
    Click(Box()->buttons[1]);
    EXPECT_EQ(answers, (std::vector<int>{1}));
    EXPECT_FALSE(Box()->IsOpen());
    // Clicking where the box was does nothing more.
    Box()->buttons[1]->Press();
    EXPECT_EQ(answers, (std::vector<int>{1}));
}

// A second box while one is open: the first is answered "cancelled" before the second shows,
// and each callback fires once with its own box's answer (before, both got the second answer).
TEST_F(MsgBox, SecondBoxCancelsTheFirstAndEachCallbackGetsItsOwnAnswer) {
    std::vector<std::string> calls;
    UIAPI::ShowMsgBox("暂停", "是否退出这一局游戏？", "确定退出|继续游戏",
                      [&](const std::any& a) { calls.push_back("pause " + std::to_string(UIMsgBox::ButtonIndex(a))); });
    UIAPI::ShowMsgBox("", "upgrade", "sure", [&](const std::any& a) {
        calls.push_back("upgrade " + std::to_string(UIMsgBox::ButtonIndex(a)));
    });
    // No frame runs between the two calls, so this shows that the cancelling happens inside the
    // second ShowMsgBox, before it returns.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause -1"}));
    EXPECT_TRUE(Box()->IsOpen());
    EXPECT_EQ(Box()->txtContent->text(), "upgrade");
    Box()->OnBtnClick(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause -1", "upgrade 0"}));
    // Both registrations are used up. One left behind would fire with the answer of some later
    // box.
    EXPECT_FALSE(Box()->onClose);
}

// The first box has to be fully closed before its callback runs. If the hiding came after the
// callback, it would hide the follow-up, which is the same panel object. The follow-up also must
// not count as a second box over an open one, or "first" would be called again with a cancel.
TEST_F(MsgBox, CallbackThatOpensAnotherBoxLeavesThatBoxOpenWithItsOwnCallback) {
    std::vector<std::string> calls;
    UIAPI::ShowMsgBox("", "first", "ok", [&](const std::any& a) {
        calls.push_back("first " + std::to_string(UIMsgBox::ButtonIndex(a)));
        UIAPI::ShowMsgBox("", "follow-up", "ok", [&](const std::any& b) {
            calls.push_back("follow-up " + std::to_string(UIMsgBox::ButtonIndex(b)));
        });
    });
    Box()->OnBtnClick(0);
    EXPECT_TRUE(Box()->IsOpen());
    EXPECT_EQ(Box()->txtContent->text(), "follow-up");
    Box()->OnBtnClick(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 0", "follow-up 0"}));
}

TEST_F(MsgBox, PageChangeClosesTheBoxWithoutAnAnswer) {
    std::vector<int> answers;
    UIAPI::ShowMsgBox("", "x", "ok", [&](const std::any& a) { answers.push_back(UIMsgBox::ButtonIndex(a)); });
    ui().OpenPage("Home/UIProfilePage");
    // A page change closes windows with an empty argument, and ButtonIndex turns that into
    // CancelIndex, so a callback need not handle a missing answer separately.
    EXPECT_EQ(answers, (std::vector<int>{UIMsgBox::CancelIndex}));
}

TEST_F(MsgBox, BoxIsDrawnOverThePageItOpensOn) {
    UIAPI::ShowMsgBox("", "x", "ok");
    ui().OpenPage("Home/UIProfilePage");  // loaded after the box
    UIAPI::ShowMsgBox("", "y", "ok");
    Engine::Transform* root = UIRoot::FindUIRoot()->transform();
    // Panels are named by their path without slashes, hence "CommonUIMsgBox". The page change
    // closed the first box and put the page last, so only the second ShowMsgBox can have moved the
    // box to the end again.
    EXPECT_EQ(root->GetChild(root->childCount() - 1)->gameObject()->name(), "CommonUIMsgBox");
}

}  // namespace
}  // namespace UiTest
