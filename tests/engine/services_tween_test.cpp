// Tweens: values over time with easing, completion, and ending with the host.
#include <gtest/gtest.h>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "Engine/Tween.h"

using namespace Engine;

namespace {

// Checks tweens by running frames by hand and looking at the values they hand out. The first test
// calls the easing curves directly. The others use a fixture that holds a headless engine and one
// host object: a test starts tweens on the host, steps frames at a fixed rate, usually 60 a
// second, and then looks at recorded values, completion counts, handles or the host's transform.
// Nothing moves between frames, so the number of frames run decides how far a tween has come. The
// later tests cover what stops, pauses, delays or refuses a tween.
TEST(TweenCurves, EasingsStartAtZeroEndAtOneAndShapeTheMiddle) {
    struct Case {
        Ease ease;
        float half;  // the value at t = 0.5
    };
    // The halves follow from the powers: InQuad gives 0.5 * 0.5 = 0.25 and OutQuad mirrors it to 1
    // - 0.25 = 0.75, while InCubic gives 0.125 and OutCubic 0.875.
    const Case cases[] = {{Ease::Linear, 0.5f},    {Ease::InQuad, 0.25f},   {Ease::OutQuad, 0.75f},
                          {Ease::InOutQuad, 0.5f}, {Ease::InCubic, 0.125f}, {Ease::OutCubic, 0.875f},
                          {Ease::InOutSine, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Tween::Evaluate(c.ease, 0), 0, 1e-5f);
        EXPECT_NEAR(Tween::Evaluate(c.ease, 1), 1, 1e-5f);
        EXPECT_NEAR(Tween::Evaluate(c.ease, 0.5f), c.half, 1e-3f) << static_cast<int>(c.ease);
    }
    EXPECT_NEAR(Tween::Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-3f);  // 2t^2 in the first half
    // The second half mirrors the first: 1 - 2 * 0.25 * 0.25 = 0.875.
    EXPECT_NEAR(Tween::Evaluate(Ease::InOutQuad, 0.75f), 0.875f, 1e-3f);
    EXPECT_GT(Tween::Evaluate(Ease::OutBack, 0.7f), 1.0f);  // overshoots before settling
}

class TweenTest : public ::testing::Test {
public:  // the case tables' lambdas reach in
    HeadlessScope m_scope;
    // Members are initialised in the order of their declaration, so the host has to stay below
    // m_scope to be created inside a running scope.
    GameObject* m_host = GameObject::Create("host");
};

TEST_F(TweenTest, AFloatRunsOverItsDurationAndCompletesOnce) {
    std::vector<float> values;
    int done = 0;
    Tween::Float(
        m_host, 0, 10, 1, [&](float v) { values.push_back(v); }, [&] { ++done; }, {.ease = Ease::Linear});
    m_scope.RunFrames(30, 60);
    ASSERT_FALSE(values.empty());
    // 30 frames at 60 a second are half of the one-second duration, so the value is near 5. One
    // frame is worth about 0.17, and the tolerance of 0.5 leaves room for a start that is a frame
    // late.
    EXPECT_NEAR(values.back(), 5, 0.5f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Tween::Count(m_host), 1);
    // 70 frames in all are about 1.17 seconds, past the end, so extra frames must neither
    // overshoot 10 nor complete the tween again.
    m_scope.RunFrames(40, 60);
    EXPECT_EQ(values.back(), 10);  // the final value exactly
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tween::Count(m_host), 0);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
}

TEST_F(TweenTest, EatingAnimationMovesWithInOutQuadAndScalesAtTheSameTime) {
    m_host->transform()->SetPosition({2, 0});
    bool moved = false, scaled = false;
    float scaleDoneAt = -1, moveDoneAt = -1;
    Tween::MoveTo(m_host->transform(), {8, 3}, 0.3f,
                  [&] {
                      moved = true;
                      moveDoneAt = Time::time();
                  },
                  {.ease = Ease::InOutQuad});
    Tween::ScaleTo(m_host->transform(), {0.2f, 0.2f}, 0.1f, [&] {
        scaled = true;
        scaleDoneAt = Time::time();
    });
    m_scope.RunFrame();  // the tweens start moving on the frame after they were made
    const float start = Time::time();
    // The one-second limit ends the loop if the move never completes, so that the test fails below
    // instead of hanging.
    while (!moved && Time::time() < start + 1) {
        m_scope.RunFrames(1, 60);
        const float t = std::min(1.0f, (Time::time() - start + 1.0f / 60) / 0.3f);
        if (!moved) {
            // x goes from 2 to 8, so halfway through it should be 2 + 6 * 0.5 = 5.
            const float expected = 2 + 6 * Tween::Evaluate(Ease::InOutQuad, t);
            EXPECT_NEAR(m_host->transform()->position().x, expected, 0.35f);
        }
    }
    EXPECT_TRUE(moved && scaled);
    EXPECT_LT(scaleDoneAt, moveDoneAt);
    EXPECT_EQ(m_host->transform()->position(), Vector2(8, 3));
    EXPECT_EQ(m_host->transform()->localScale, Vector2(0.2f, 0.2f));
}

TEST_F(TweenTest, ATweenEndsWithItsHost) {
    struct Case {
        const char* name;
        std::function<void(TweenTest&)> end;
        TweenOptions options;
        bool resumes;  // reactivating the host continues it
    };
    const Case cases[] = {
        {"destroyed", [](TweenTest& t) { GameObject::Destroy(t.m_host); }, {}, false},
        {"deactivated", [](TweenTest& t) { t.m_host->SetActive(false); }, {}, false},
        {"deactivated, pausing", [](TweenTest& t) { t.m_host->SetActive(false); }, {.pauseWhileInactive = true}, true},
        {"all cancelled", [](TweenTest& t) { Tween::CancelAll(t.m_host); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has ended or deactivated its host, so this one needs a new host. The end
        // functions reach it through the fixture they are given.
        m_host = GameObject::Create("host");
        int updates = 0, done = 0;
        Tween::Float(
            m_host, 0, 1, 0.5f, [&](float) { ++updates; }, [&] { ++done; }, c.options);
        m_scope.RunFrames(5, 60);
        c.end(*this);
        m_scope.RunFrame();
        // Counted one frame after the ending. The 60 frames that follow would be enough to finish
        // a half-second tween that was still running.
        const int before = updates;
        m_scope.RunFrames(60, 60);
        EXPECT_EQ(updates, before);
        EXPECT_EQ(done, 0);
        if (c.resumes) {
            m_host->SetActive(true);
            // About 0.4 seconds were left when the host was deactivated, so one second is enough
            // to complete.
            m_scope.RunFrames(60, 60);
            EXPECT_EQ(done, 1);
        }
    }
}

TEST_F(TweenTest, AHandleCancelsOneTween) {
    int a = 0, b = 0;
    TweenHandle first = Tween::Float(m_host, 0, 1, 1, [&](float) { ++a; });
    Tween::Float(m_host, 0, 1, 1, [&](float) { ++b; });
    m_scope.RunFrames(3, 60);
    EXPECT_TRUE(first.IsRunning());
    first.Cancel();
    EXPECT_FALSE(first.IsRunning());
    const int aBefore = a, bBefore = b;
    m_scope.RunFrames(3, 60);
    EXPECT_EQ(a, aBefore);
    EXPECT_GT(b, bBefore);
    EXPECT_FALSE(TweenHandle().IsRunning());
}

TEST_F(TweenTest, ScaledTweensWaitWhileTimeIsStoppedUnscaledOnesRunOn) {
    float scaled = 0, unscaled = 0;
    Tween::Float(m_host, 0, 1, 0.5f, [&](float v) { scaled = v; }, {}, {.ease = Ease::Linear});
    Tween::Float(m_host, 0, 1, 0.5f, [&](float v) { unscaled = v; }, {}, {.ease = Ease::Linear, .unscaledTime = true});
    Time::SetTimeScale(0);
    m_scope.RunFrames(60, 60);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    // The time scale is set through a static call and not on the fixture, so it is put back here.
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, DelayAndATweenStartedFromACompletion) {
    std::vector<float> values;
    Tween::Float(
        m_host, 0, 1, 0.1f, [&](float v) { values.push_back(v); },
        [&] { Tween::Float(m_host, 1, 2, 0.1f, [&](float v) { values.push_back(v); }); }, {.delay = 0.5f});
    m_scope.RunFrames(20, 60);  // a third of a second: still waiting
    EXPECT_TRUE(values.empty());
    // 80 frames are about 1.33 seconds, more than the 0.5 delay and the two tweens of 0.1
    // together, so the last value comes from the second tween.
    m_scope.RunFrames(60, 60);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 2);
}

TEST_F(TweenTest, NoHostNothingAnimates) {
    // Without a host the call still returns a handle, which can be asked like any other and
    // reports that nothing runs.
    EXPECT_FALSE(Tween::Float(nullptr, 0, 1, 1, [](float) {}).IsRunning());
    EXPECT_FALSE(Tween::MoveTo(nullptr, {}, 1).IsRunning());
}

}  // namespace
