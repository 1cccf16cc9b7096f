// Rect layout: anchors, pivots, stretching, nesting, and the canvas's screen scaling.
#include <gtest/gtest.h>

#include "Engine/Screen.h"
#include "ui_support.h"

using namespace Engine;

namespace {

class RectLayout : public UiTest::UiFixture {};

// A screen rectangle compared with a tolerance.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

// One preset, its offset from the anchor, and the rectangle a 200x100 element must then cover.
// Offsets have y pointing up, so a negative y moves an element down from a top edge.
struct AnchorCase {
    const char* name;
    AnchorPreset preset;
    Vector2 offset;
    Rect expected;  // screen pixels, origin lower left
};

TEST_F(RectLayout, PresetsPlaceA200By100ElementOnTheScreen) {
    // A preset moves the pivot along with the anchor, so the offset places the matching corner or
    // edge of the element. For "top left" the upper left corner lands at (10, 720 - 20), and
    // subtracting the height of 100 gives y = 600. For "bottom right" x is 1280 - 30 - 200 = 1050.
    // "stretch bottom" takes its width from the canvas but keeps the height of 100.
    const AnchorCase cases[] = {
        {"top left", AnchorPreset::TopLeft, {10, -20}, {10, 600, 200, 100}},
        {"top centre", AnchorPreset::TopCenter, {0, 0}, {540, 620, 200, 100}},
        {"bottom right", AnchorPreset::BottomRight, {-30, 40}, {1050, 40, 200, 100}},
        {"middle", AnchorPreset::MiddleCenter, {5, 5}, {545, 315, 200, 100}},
        {"stretch all", AnchorPreset::StretchAll, {0, 0}, {0, 0, 1280, 720}},
        {"stretch bottom", AnchorPreset::StretchBottom, {0, 12}, {0, 12, 1280, 100}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = Box(c.name, {}, {200, 100});
        auto* rt = go->GetComponent<RectTransform>();
        rt->SetAnchorPreset(c.preset, c.offset);
        ExpectRect(rt->ScreenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST_F(RectLayout, NestedElementsLayOutInsideTheirParentsRectangle) {
    GameObject* panel = Box("Panel", {100, 50}, {400, 300});  // screen 540..940 x 260..560
    GameObject* child = Box("Child", {}, {0, 0}, panel);
    auto* rt = child->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 0.5f});  // the lower half, inset by 10 on every side
    rt->SetOffsets({10, 10}, {-10, -10});
    // The panel's lower half is 540..940 x 260..410, and 10 off each side leaves 550..930 x
    // 270..400.
    ExpectRect(rt->ScreenRect(), 550, 270, 380, 130);
    GameObject* grandchild = Box("Grandchild", {}, {20, 20}, child);
    auto* g = grandchild->GetComponent<RectTransform>();
    g->SetAnchorPreset(AnchorPreset::TopRight, {-5, -5});
    // The child's upper right corner is (930, 400). The offset brings it to (925, 395), and the
    // 20x20 size puts the lower left corner at (905, 375).
    ExpectRect(g->ScreenRect(), 905, 375, 20, 20);
}

TEST_F(RectLayout, ParentResizeKeepsAnchoredPositionsAndStretchesChildren) {
    GameObject* panel = Box("Panel", {}, {400, 200});
    GameObject* corner = Box("Corner", {}, {50, 50}, panel);
    auto* c = corner->GetComponent<RectTransform>();
    c->SetAnchorPreset(AnchorPreset::BottomRight, {-10, 10});
    GameObject* fill = Box("Fill", {}, {}, panel);
    fill->GetComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::StretchAll);

    // The panel grows evenly around its centred pivot, so its lower left corner moves from (440,
    // 260) to (340, 210).
    panel->GetComponent<RectTransform>()->SetSizeDelta({600, 300});
    Frame();
    EXPECT_EQ(c->anchoredPosition(), (Vector2{-10, 10}));
    // The panel's right edge is now 940; 10 of inset and 50 of width give x = 880. The corner
    // element keeps its size and only follows the edge.
    ExpectRect(c->ScreenRect(), 340 + 600 - 60, 210 + 10, 50, 50);
    ExpectRect(fill->GetComponent<RectTransform>()->ScreenRect(), 340, 210, 600, 300);
}

TEST_F(RectLayout, MovingTheTransformMovesTheElement) {
    GameObject* go = Box("Dot", {}, {10, 10});
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetAnchorPreset(AnchorPreset::TopLeft, {20, -20});
    // Code that places an element through its Transform (keeping y) moves it for good.
    go->transform()->localPosition.x += 100;
    // Read before any frame runs: the write to the Transform must already show here as 20 + 100 =
    // 120.
    EXPECT_NEAR(rt->anchoredPosition().x, 120, 0.001f);
    EXPECT_NEAR(rt->anchoredPosition().y, -20, 0.001f);
    Frame();
    // The layout pass in the frame must not put the old position back. With a left anchor and
    // pivot, screen x equals the anchored x.
    EXPECT_NEAR(rt->ScreenRect().x, 120, 0.01f);
}

TEST_F(RectLayout, ChangingThePivotKeepsTheAnchoredPosition) {
    GameObject* go = Box("Box", {0, 0}, {100, 100});
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetPivot({0, 0});
    EXPECT_EQ(rt->anchoredPosition(), Vector2::zero());
    // The pivot point stays at the screen centre, so the box moves from (590, 310) to (640, 360)
    // and now extends up and to the right of it.
    ExpectRect(rt->ScreenRect(), 640, 360, 100, 100);
}

TEST_F(RectLayout, ScaleAndRotationComeFromTheTransform) {
    GameObject* go = Box("Box", {0, 0}, {100, 50});
    go->transform()->localScale = {2, 2};
    // Scaling works around the centred pivot: 200x100 about (640, 360) starts at (540, 310).
    ExpectRect(go->GetComponent<RectTransform>()->ScreenRect(), 540, 310, 200, 100);
    go->transform()->localRotation = 90;
    // The angle is in degrees. ScreenRect gives the upright bounds of the turned element, so width
    // and height swap around the same centre.
    ExpectRect(go->GetComponent<RectTransform>()->ScreenRect(), 590, 260, 100, 200);
    // The hit test follows the rotation too. This point is 90 above the centre, inside the turned
    // half height of 100 but outside the unturned 50; the next one is 80 to the right, beyond the
    // turned half width of 50.
    EXPECT_TRUE(go->GetComponent<RectTransform>()->ContainsScreenPoint({640, 450}));
    EXPECT_FALSE(go->GetComponent<RectTransform>()->ContainsScreenPoint({720, 360}));
}

struct ScaleCase {
    int width, height;
    float expectedScale;
};

TEST_F(RectLayout, CanvasScalesTheReferenceResolutionToTheScreen) {
    const ScaleCase cases[] = {
        {1280, 720, 1.0f},
        {2560, 1440, 2.0f},
        {640, 360, 0.5f},
        {1280, 1440, 1.41421356f},  // width ratio 1, height ratio 2: geometric mean
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetWindowSize(c.width, c.height);
        Frame();
        // The last case gives sqrt(1 * 2) = 1.41421356, so neither the width nor the height alone
        // decides the scale.
        EXPECT_NEAR(canvas->scaleFactor(), c.expectedScale, 1e-4f);
        // The canvas covers the screen in canvas units, so a stretched element covers it in pixels.
        GameObject* full = Box("Full", {}, {});
        full->GetComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::StretchAll);
        ExpectRect(full->GetComponent<RectTransform>()->ScreenRect(), 0, 0, static_cast<float>(c.width),
                   static_cast<float>(c.height));
        GameObject::Destroy(full);
        Frame();
    }
}

TEST_F(RectLayout, AnElementAnchoredToACornerStaysThereWhenTheScreenChanges) {
    GameObject* go = Box("Corner", {}, {100, 40});
    go->GetComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::TopRight, {-20, -20});
    Screen::SetWindowSize(1920, 1080);  // scale 1.5
    Frame();
    // At scale 1.5 the inset of 20 becomes 30 pixels and the 100x40 size becomes 150x60, which
    // puts the lower left corner at (1740, 990).
    ExpectRect(go->GetComponent<RectTransform>()->ScreenRect(), 1920 - 30 - 150, 1080 - 30 - 60, 150, 60);
}

}  // namespace
