// Pointer routing: the topmost element takes a press, clicks need the release over it,
// drags go to scroll views, and fingers are tracked one by one.
#include <gtest/gtest.h>

#include "Engine/Button.h"
#include "Engine/ScrollRect.h"
#include "Engine/VirtualJoystick.h"
#include "ui_support.h"

using namespace Engine;

namespace {

// Checks which element receives a pointer press and what becomes of it. Tests lay boxes, buttons
// and scroll views over each other, inject mouse or touch input at points measured from the middle
// of the canvas, and compare click counters or scroll offsets. A press is routed by hit testing,
// where canvas order, sibling order, masks and raycast flags decide who is on top. The element
// that took the press then keeps it until the release, unless a drag hands it to a scroll view.
// The helpers build the two pieces used most, a vertical scroll view and a counting button.
class EventRouting : public UiTest::UiFixture {
protected:
    // A 300x300 vertical scroll view in the middle with content of the given height.
    ScrollRect* VerticalScroll(float contentHeight, RectTransform*& content) {
        GameObject* view = Box("View", {0, 0}, {300, 300});
        auto* scroll = view->AddComponent<ScrollRect>();
        GameObject* c = Box("Content", {}, {}, view);
        content = c->GetComponent<RectTransform>();
        content->SetAnchorPreset(AnchorPreset::StretchTop);
        // The width is relative to the view, so 0 means as wide as the view, while the height is
        // the content's own.
        content->SetSizeDelta({0, contentHeight});
        scroll->content = content;
        scroll->horizontal = false;
        Frame();
        return scroll;
    }

    // Adds one to *clicks for each click. The pointer is kept in the button's callback, so the
    // counter has to live as long as the button can be clicked.
    Button* ButtonAt(const std::string& name, Vector2 center, Vector2 size, int* clicks, GameObject* parent = nullptr) {
        GameObject* go = Box(name, center, size, parent);
        auto* b = go->AddComponent<Button>();
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(EventRouting, TheTopmostOfOverlappingElementsTakesTheClick) {
    int below = 0, above = 0;
    ButtonAt("Below", {0, 0}, {200, 200}, &below);
    ButtonAt("Above", {50, 0}, {200, 200}, &above);  // a later sibling draws on top
    // Above spans -50 to 150 and Below -100 to 100, so 20 is in both and -80 is in Below alone.
    Click(At({20, 0}));                              // inside both
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Click(At({-80, 0}));  // only the lower one
    EXPECT_EQ(below, 1);
    EXPECT_EQ(EventSystem::current()->Raycast(At({20, 0}))->name(), "Above");
}

TEST_F(EventRouting, AHigherCanvasWinsOverLaterSiblingsOfALowerOne) {
    int low = 0, high = 0;
    GameObject* popup = GameObject::Create("Popup");
    popup->AddComponent<Canvas>()->sortingOrder = 5;
    ButtonAt("OnPopup", {0, 0}, {100, 100}, &high, popup);
    // Created last and on the same spot, so it would win if only the order of creation counted.
    // The popup's higher sorting order outweighs that.
    ButtonAt("OnMain", {0, 0}, {100, 100}, &low);
    Frame();
    Click(At({0, 0}));
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
}

TEST_F(EventRouting, ElementsThatTakeNoHitsLetThePressThrough) {
    int clicks = 0;
    ButtonAt("Button", {0, 0}, {200, 100}, &clicks);
    GameObject* label = Box("Label", {0, 0}, {300, 300});
    label->GetComponent<Image>()->raycastTarget = false;
    GameObject* hidden = Box("HiddenGroup", {0, 0}, {300, 300});
    // The group switches off hits for the whole box, although the box's own Image is left as it
    // was.
    hidden->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Click(At({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventRouting, AClickOnAChildReachesTheButtonAbove) {
    int clicks = 0;
    Button* b = ButtonAt("Button", {0, 0}, {200, 100}, &clicks);
    // The icon lies on top in the middle and is what the press hits. It has no click handler, so
    // the click goes up to its parent.
    Box("Icon", {0, 0}, {40, 40}, b->gameObject());
    Click(At({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventRouting, AReleaseAwayFromTheButtonIsNoClick) {
    int clicks = 0;
    ButtonAt("Button", {0, 0}, {100, 100}, &clicks);
    Press(At({0, 0}));
    Release(At({300, 0}));
    EXPECT_EQ(clicks, 0);
    // Pressing elsewhere and releasing over the button is no click either.
    Press(At({300, 0}));
    Release(At({0, 0}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventRouting, NonInteractableButtonsCoverWithoutClicking) {
    int lower = 0, upper = 0;
    ButtonAt("Lower", {0, 0}, {100, 100}, &lower);
    Button* off = ButtonAt("Upper", {0, 0}, {100, 100}, &upper);
    off->SetInteractable(false);
    Click(At({0, 0}));
    EXPECT_EQ(upper, 0);
    // The disabled button still takes the press, so the click does not fall through to the one
    // below.
    EXPECT_EQ(lower, 0);
    off->SetInteractable(true);
    Click(At({0, 0}));
    EXPECT_EQ(upper, 1);
}

TEST_F(EventRouting, AMaskHidesItsChildrenOutsideItsRectangle) {
    int clicks = 0;
    GameObject* viewport = Box("Viewport", {0, 0}, {100, 100});
    viewport->AddComponent<RectMask>();
    // The viewport's own image takes no hits, which leaves the button as the only target.
    viewport->GetComponent<Image>()->raycastTarget = false;
    ButtonAt("Long", {0, 0}, {400, 50}, &clicks, viewport);
    // The button reaches from -200 to 200, but the mask shows only -50 to 50 of it.
    Click(At({150, 0}));  // on the button, outside the mask
    EXPECT_EQ(clicks, 0);
    Click(At({20, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventRouting, DraggingAButtonInsideAScrollViewScrollsInsteadOfClicking) {
    RectTransform* crt = nullptr;
    ScrollRect* scroll = VerticalScroll(900, crt);
    // Without inertia the content stays where the drag leaves it, so the offset can be compared
    // with the drag distance.
    scroll->inertia = false;
    int clicks = 0;
    ButtonAt("Item", {0, -50}, {280, 80}, &clicks, crt->gameObject())
        ->GetComponent<RectTransform>()
        ->SetAnchorPreset(AnchorPreset::TopCenter, {0, -20});
    Frame();
    // The view's top edge is at 150 and the item starts 20 below it, so it covers 130 down to 50
    // and this tap hits its middle.
    Click(At({0, 90}));  // a tap without movement clicks
    EXPECT_EQ(clicks, 1);
    Drag(At({0, 100}), At({0, 250}));
    EXPECT_EQ(clicks, 1);
    // The drag starts on the button, yet its 150 units move the content and the click count stays
    // the same.
    EXPECT_NEAR(crt->anchoredPosition().y, 150, 0.5f);
}

TEST_F(EventRouting, AScrollViewPullsBackPastItsEndsAndStopsAtThemWhenClamped) {
    RectTransform* crt = nullptr;
    ScrollRect* scroll = VerticalScroll(600, crt);
    Drag(At({0, 0}), At({0, -100}));  // down past the top: elastic
    EXPECT_LT(crt->anchoredPosition().y, 0.0f);
    // Time for the elastic pull to bring the content back to its top end.
    Frame(120);
    EXPECT_NEAR(crt->anchoredPosition().y, 0, 0.5f);
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Drag(At({0, 0}), At({0, 500}));  // far up: stops at the bottom end (600 - 300)
    Frame(60);
    EXPECT_NEAR(crt->anchoredPosition().y, 300, 0.5f);
    // The normalised position counts from the bottom, so 0 is the lower end.
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 0.01f);
}

TEST_F(EventRouting, AFlungScrollViewKeepsGoingAndSlowsDown) {
    RectTransform* crt = nullptr;
    // Content 5000 high in a view of 300 leaves 4700 units of travel for the fling.
    ScrollRect* scroll = VerticalScroll(5000, crt);
    Drag(At({0, -100}), At({0, 100}), 4);
    const float atRelease = crt->anchoredPosition().y;
    EXPECT_GT(scroll->velocity().y, 0.0f);
    Frame(10);
    const float later = crt->anchoredPosition().y;
    EXPECT_GT(later, atRelease);
    Frame(600);
    // The speed comes to rest at exactly zero and does not just keep shrinking.
    EXPECT_EQ(scroll->velocity().y, 0.0f);
}

TEST_F(EventRouting, TwoFingersWorkTheJoystickAndTheButtonAtOnce) {
    // Covers the left half of the 1280x720 canvas, so the second finger on the right stays clear
    // of it.
    GameObject* stickArea = Box("Stick", {-320, 0}, {640, 720});
    auto* stick = stickArea->AddComponent<VirtualJoystick>();
    GameObject* boostObj = Box("Boost", {500, -250}, {150, 150});
    auto* boost = boostObj->AddComponent<VirtualButton>();
    int downs = 0, ups = 0;
    boost->onDown.Add([&] { ++downs; });
    boost->onUp.Add([&] { ++ups; });
    Frame();

    Input::InjectTouch(0, TouchPhase::Began, At({-300, 0}));
    Frame();
    Input::InjectTouch(1, TouchPhase::Began, At({500, -250}));
    Input::InjectTouch(0, TouchPhase::Moved, At({-300 + 90, 0}));
    Frame();
    EXPECT_TRUE(boost->pressed());
    // Finger 0 moved 90 to the right of where it began. Finger 1 came down in the same frame and
    // must not disturb it.
    EXPECT_NEAR(stick->direction().x, 1, 0.01f);
    // Lifting the stick finger leaves the button held; lifting the other releases it.
    Input::InjectTouch(0, TouchPhase::Ended, At({-210, 0}));
    Frame();
    EXPECT_EQ(stick->direction(), Vector2::zero());
    EXPECT_TRUE(boost->pressed());
    Input::InjectTouch(1, TouchPhase::Ended, At({200, 200}));  // lifted elsewhere: still the button's
    Frame();
    EXPECT_FALSE(boost->pressed());
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(EventRouting, IsPointerOverUiTellsTheGameNotToSteer) {
    Box("Panel", {0, 0}, {100, 100});
    // Only a move and no press, since hovering is enough for the check.
    Input::InjectMouseMove(At({0, 0}));
    Frame();
    EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
    Input::InjectMouseMove(At({400, 0}));
    Frame();
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

}  // namespace
