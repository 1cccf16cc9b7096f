// The skin chooser's carousel: wrapping selection both ways, the selection callback, and the
// eased scroll that takes the short way round the ring.
#include <gtest/gtest.h>

#include <vector>

#include "ui/Home/CarouselModel.h"

using Vermio::UI::Home::CarouselModel;

namespace {

TEST(CarouselTest, SelectionWrapsBothWaysAndReportsEachChangeOnce) {
    CarouselModel c;
    std::vector<int> changes;
    c.onSelectionChanged = [&](int i) { changes.push_back(i); };
    c.SetCount(12);
    c.JumpTo(0);
    c.SelectPrevCell();  // back from the first: the last
    EXPECT_EQ(c.SelectedIndex(), 11);
    c.SelectNextCell();  // forward from the last: the first
    EXPECT_EQ(c.SelectedIndex(), 0);
    c.SelectCell(0);  // the selected one: nothing
    c.SelectCell(12);
    c.SelectCell(-5);  // any index below 0 is the last
    EXPECT_EQ(changes, (std::vector<int>{0, 11, 0, 11}));
    EXPECT_EQ(c.SelectedIndex(), 11);
}

TEST(CarouselTest, AWrapScrollsOneCellTheShortWayWithAnOutCubicEase) {
    CarouselModel c;
    c.SetCount(12);
    c.JumpTo(11);
    EXPECT_FLOAT_EQ(c.position(), 11);
    c.SelectNextCell();  // 11 -> 0 forwards, through 11.5, not back through 5
    std::vector<float> seen;
    for (int frame = 0; frame < 30; ++frame) {
        c.Update(1.0f / 60);
        seen.push_back(c.position());
    }
    EXPECT_FALSE(c.scrolling());
    EXPECT_FLOAT_EQ(c.position(), 0);
    for (float p : seen) EXPECT_TRUE(p >= 11 || p <= 0.0001f) << p;
    // Out-cubic: more than half the way after a third of the time.
    CarouselModel d;
    d.SetCount(12);
    d.JumpTo(0);
    d.SelectCell(4);
    d.Update(CarouselModel::SCROLL_SECONDS / 3);
    EXPECT_GT(d.position(), 2.0f);
    EXPECT_LT(d.position(), 4.0f);
    EXPECT_NEAR(d.position(), 4 * CarouselModel::OutCubic(1.0f / 3), 1e-4);
    d.Update(1);
    EXPECT_FLOAT_EQ(d.position(), 4);

    d.SelectPrevCell();  // 4 -> 3 backwards
    d.Update(CarouselModel::SCROLL_SECONDS / 2);
    EXPECT_GT(d.position(), 3.0f);
    EXPECT_LT(d.position(), 3.5f);
}

TEST(CarouselTest, CellsStandAroundTheCentreOnARing) {
    CarouselModel c;
    c.SetCount(12);
    c.JumpTo(0);
    EXPECT_FLOAT_EQ(c.CellOffset(0), 0);
    EXPECT_FLOAT_EQ(c.CellOffset(1), 1);
    EXPECT_FLOAT_EQ(c.CellOffset(11), -1);  // the last cell waits left of the first
    EXPECT_FLOAT_EQ(c.CellOffset(6), 6);
    c.JumpTo(11);
    EXPECT_FLOAT_EQ(c.CellOffset(0), 1);
}

}  // namespace
