/*
 * Serves the clock values in the shared TimeState as floats, picking the fixed-step or the frame
 * clock according to inFixedStep.
 */
#include "Engine/Time.h"

#include <chrono>
#include <cmath>
#include <string>

#include "Engine/Log.h"
#include "core/TimeState.h"

namespace Engine {

TimeState& TimeState::Get() {
    static TimeState state;
    return state;
}

void TimeState::Reset() {
    // Assigning a fresh TimeState would also drop the clock function, so it is carried across the
    // reset.
    auto keep = std::move(realtime);
    *this = TimeState{};
    realtime = std::move(keep);
}

namespace Time {

namespace {
const TimeState& S() { return TimeState::Get(); }
}  // namespace

// The same call gives 0.02 inside a fixed step and the scaled frame delta elsewhere, so movement
// code works in both.
float deltaTime() { return static_cast<float>(S().inFixedStep ? TimeState::kFixedStep : S().frameDelta); }
float unscaledDeltaTime() { return static_cast<float>(S().unscaledDelta); }
float time() { return static_cast<float>(S().inFixedStep ? S().fixedTime : S().frameTime); }
float unscaledTime() { return static_cast<float>(S().unscaledTime); }
float fixedTime() { return static_cast<float>(S().fixedTime); }
float timeScale() { return S().scale; }
int frameCount() { return S().frameCount; }
float fixedDeltaTime() { return static_cast<float>(TimeState::kFixedStep); }
float maximumDeltaTime() { return static_cast<float>(TimeState::kMaximumDelta); }
bool inFixedStep() { return S().inFixedStep; }
long long fixedStepCount() { return S().fixedSteps; }
float fixedStepFraction() { return static_cast<float>(S().fixedFraction); }

float realtimeSinceStartup() {
    if (S().realtime) return static_cast<float>(S().realtime());
    // No application: the process clock, so tools without a loop still measure something.
    static const auto start = std::chrono::steady_clock::now();
    // The start point is set by the first call, which therefore returns about zero.
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

void SetTimeScale(float scale) {
    // Zero is accepted; NaN and infinity fail isfinite, and the old scale stays in force.
    if (!std::isfinite(scale) || scale < 0) {
        Log::Error("Engine::Time::SetTimeScale() needs a finite value >= 0, got " + std::to_string(scale));
        return;
    }
    TimeState::Get().scale = scale;
}

}  // namespace Time
}  // namespace Engine
