// The frame loop's clock: fixed steps per rendered frame, scaled and unscaled time, stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Time.h"

using namespace Engine;

namespace {

// Counts fixed steps per rendered frame and what Time says inside them.
class StepCounter : public Component {
public:
    std::vector<int> perFrame;  // steps seen before each Update
    int pending = 0;
    bool deltaAlwaysStep = true;
    bool inFixedFlag = true;
    void FixedUpdate() override {
        ++pending;
        deltaAlwaysStep &= Time::deltaTime() == Time::fixedDeltaTime();
        inFixedFlag &= Time::inFixedStep();
    }
    void Update() override {
        perFrame.push_back(pending);
        pending = 0;
        inFixedFlag &= !Time::inFixedStep();
    }
};

}  // namespace

TEST(EngineTime, FixedStepsOverTenSecondsAtCommonFrameRates) {
    struct Case {
        double fps;
        int frames;
        int minPerFrame, maxPerFrame;
    };
    const Case cases[] = {{30, 300, 1, 2}, {60, 600, 0, 1}, {144, 1440, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        HeadlessScope scope;
        auto* counter = GameObject::Create("counter")->AddComponent<StepCounter>();
        scope.RunFrames(c.frames, c.fps);
        int total = 0;
        for (int n : counter->perFrame) total += n;
        EXPECT_EQ(total, 500);
        EXPECT_EQ(Time::fixedStepCount(), 500);
        EXPECT_EQ(*std::min_element(counter->perFrame.begin(), counter->perFrame.end()), c.minPerFrame);
        EXPECT_EQ(*std::max_element(counter->perFrame.begin(), counter->perFrame.end()), c.maxPerFrame);
        EXPECT_TRUE(counter->deltaAlwaysStep);
        EXPECT_TRUE(counter->inFixedFlag);
        EXPECT_EQ(Time::frameCount(), c.frames);
        EXPECT_NEAR(Time::time(), 10.0, 1e-3);
        EXPECT_NEAR(Time::realtimeSinceStartup(), 10.0, 1e-3);
    }
}

TEST(EngineTime, TimeScaleSlowsScaledTimeOnly) {
    HeadlessScope scope;
    Time::SetTimeScale(0.5f);
    scope.RunFrames(60, 60);  // one real second
    EXPECT_NEAR(Time::time(), 0.5, 1e-4);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-4);
    EXPECT_NEAR(Time::deltaTime(), 0.5 / 60, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60, 1e-6);
    EXPECT_EQ(Time::fixedStepCount(), 25);

    Time::SetTimeScale(0);  // paused: no fixed steps, scaled time stands still
    scope.RunFrames(60, 60);
    EXPECT_EQ(Time::fixedStepCount(), 25);
    EXPECT_NEAR(Time::time(), 0.5, 1e-4);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-4);

    Time::SetTimeScale(-1);  // refused
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::SetTimeScale(1);
}

TEST(EngineTime, StallCannotSpiral) {
    HeadlessScope scope;
    auto* counter = GameObject::Create("counter")->AddComponent<StepCounter>();
    scope.RunFrames(1, 60);
    scope.Stall(5.0);  // the machine froze for five seconds
    scope.RunFrames(1, 60);
    // The frame counts as the maximum delta: at most that many steps, not 250.
    const int cap = static_cast<int>(Time::maximumDeltaTime() / Time::fixedDeltaTime()) + 1;
    EXPECT_LE(counter->perFrame.back(), cap);
    EXPECT_GE(counter->perFrame.back(), cap - 1);
    EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime(), 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 5.0 + 1.0 / 60, 1e-4);  // real time is not hidden
}

TEST(EngineTime, TimeStartsAgainWithEachScope) {
    {
        HeadlessScope scope;
        scope.RunFrames(10);
        EXPECT_EQ(Time::frameCount(), 10);
    }
    HeadlessScope scope;
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    scope.RunFrame();
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 60, 1e-6);  // the default virtual frame time
}
