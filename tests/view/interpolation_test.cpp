// Snakes and the camera drawn between the last two arena steps: at 100 frames a second a frame
// right after a step shows the step's start, the frame between two steps the middle; a game that
// stopped stepping is drawn as it is; the camera follows the drawn head, smoothly.
#include "Engine/Time.h"
#include "ViewTestSupport.h"
#include "runtime/MonoHelper.h"
#include "view/VSnakeNode.h"
#include "view/ViewInterpolation.h"

namespace ViewTest {
namespace {

using View::ViewInterpolation;
using View::VSnakeNode;

class Interpolation : public ViewFixture {
protected:
    Engine::EventHandle stepper = 0;
    bool stepping = true;
    void SetUp() override {
        ViewFixture::SetUp();
        ViewInterpolation::SetEnabled(true);
        StartGame();
        // The session's way: one arena step per fixed step.
        stepper = Tarn::MonoHelper::AddFixedUpdateListener([this] {
            if (stepping) gm.EnterFrame(gm.Context()->currentFrameIndex + 1);
        });
    }
    void TearDown() override {
        Tarn::MonoHelper::RemoveFixedUpdateListener(stepper);
        ViewInterpolation::SetEnabled(false);
        ViewFixture::TearDown();
    }
};

TEST_F(Interpolation, NodesAreDrawnBetweenTheLastTwoSteps) {
    SnakePlayer* s = Place(1, {1000, 1000});
    s->setDirection({1, 0});
    Frames(20, 100);
    auto* head = ViewOf<VSnakeNode>(s->Head());
    ASSERT_NE(head, nullptr);
    // Frames alternate: one with a step (fraction 0), one without (fraction 0.5).
    int halves = 0;
    for (int i = 0; i < 6; ++i) {
        const Engine::Vector2 before = ViewPoint(s->Head()->Position());
        const int step = gm.StepCount();
        Frames(1, 100);
        const Engine::Vector2 now = ViewPoint(s->Head()->Position());
        const Engine::Vector2 shown = head->transform()->position();
        const float f = Engine::Time::fixedStepFraction();
        if (gm.StepCount() == step + 1) {
            EXPECT_NEAR(f, 0.0f, 1e-3f);
            EXPECT_NEAR(shown.x, before.x, 1e-2f);  // the step's start
        } else {
            ASSERT_EQ(gm.StepCount(), step);
            EXPECT_NEAR(f, 0.5f, 1e-3f);
            ++halves;
        }
        EXPECT_NEAR(shown.x, head->ShownPosition().x, 1e-3f);
        EXPECT_LE(shown.x, now.x + 1e-3f);  // never ahead of the arena
    }
    EXPECT_EQ(halves, 3);
    // The middle frame sits halfway between the step's start and end.
    Frames(1, 100);
    if (Engine::Time::fixedStepFraction() < 0.25f) Frames(1, 100);
    const Engine::Vector2 end = ViewPoint(s->Head()->Position());
    const float speed = 3.0f;  // units per step at normal speed
    EXPECT_NEAR(head->transform()->position().x, end.x - speed * 0.5f, 0.3f);
}

TEST_F(Interpolation, StoppedGameIsDrawnAsItIs) {
    SnakePlayer* s = Place(1, {1000, 1000});
    s->setDirection({0, 1});
    Frames(15, 100);
    stepping = false;  // paused: the fixed steps go on without arena steps
    Frames(3, 100);
    auto* head = ViewOf<VSnakeNode>(s->Head());
    const Engine::Vector2 at = ViewPoint(s->Head()->Position());
    EXPECT_NEAR(head->transform()->position().x, at.x, 1e-3f);
    EXPECT_NEAR(head->transform()->position().y, at.y, 1e-3f);
    ViewInterpolation::SetEnabled(false);
    stepping = true;
    Frames(3, 100);
    const Engine::Vector2 exact = ViewPoint(s->Head()->Position());
    EXPECT_NEAR(head->transform()->position().y, exact.y, 1e-3f);  // off: the last step exactly
}

TEST_F(Interpolation, CameraFollowsTheDrawnHeadSmoothlyAndSnapsOnLongJumps) {
    View::GameCamera::FocusPlayerId = 1;
    SnakePlayer* s = Place(1, {1000, 1000});
    s->setDirection({1, 0});
    Frames(60, 100);
    auto* head = ViewOf<VSnakeNode>(s->Head());
    const float gap = head->transform()->position().x - camera->transform()->position().x;
    EXPECT_GT(gap, 0.0f);   // a little behind the head while it moves
    EXPECT_LT(gap, 12.0f);  // but close: 3 units a step, 0.05 s smoothing
    EXPECT_NEAR(camera->transform()->position().y, head->transform()->position().y, 0.5f);
    // A reborn on the other side of the map: the camera is there at once.
    gm.ReleasePlayer(1);
    Place(1, {3000, 3000});
    Frames(2, 100);
    head = ViewOf<VSnakeNode>(gm.GetPlayer(1)->Head());
    EXPECT_NEAR(camera->transform()->position().x, head->transform()->position().x, 12.0f);
}

}  // namespace
}  // namespace ViewTest
