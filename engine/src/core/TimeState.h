// The frame loop's clock, written by Application and read through Engine::Time. Private.
#pragma once

#include <functional>

namespace Engine {

struct TimeState {
    static constexpr double kFixedStep = 0.02;
    static constexpr double kMaximumDelta = 1.0 / 3;  // a longer frame counts as this long

    double frameDelta = 0;  // scaled, of the rendered frame
    double unscaledDelta = 0;
    double frameTime = 0;  // scaled time at the start of this frame
    double unscaledTime = 0;
    double fixedTime = 0;
    float scale = 1;
    int frameCount = 0;
    long long fixedSteps = 0;
    double fixedFraction = 0;  // time left over after the fixed steps, in steps (0..1)
    bool inFixedStep = false;
    std::function<double()> realtime;  // seconds since Init on the backend clock

    static TimeState& Get();
    void Reset();
};

}  // namespace Engine
