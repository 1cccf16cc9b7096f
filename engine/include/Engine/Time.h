// Time: the clock of the frame loop, read anywhere on the main thread.
// Values are fixed for the duration of a frame phase: inside a fixed step deltaTime() is the
// fixed step and time() the fixed-step clock; elsewhere they describe the rendered frame.
// With the headless backend every value comes from the virtual clock, so runs repeat exactly.
#pragma once

namespace Engine {

namespace Time {

float deltaTime();               // scaled seconds of this frame (the fixed step inside fixed steps)
float unscaledDeltaTime();       // real seconds of this frame, ignoring timeScale
float time();                    // scaled seconds since start, at the start of this frame (or step)
float unscaledTime();            // real seconds since start, at the start of this frame
float fixedTime();               // scaled seconds of completed fixed steps
float realtimeSinceStartup();    // backend clock now (virtual when headless), seconds since Init
float timeScale();               // 1 by default; 0 pauses scaled time and fixed steps
void SetTimeScale(float scale);  // negative or non-finite: error line, unchanged
int frameCount();                // rendered frames begun since Init; the first frame is 1
float fixedDeltaTime();          // 0.02
float maximumDeltaTime();        // a longer frame counts as this long (stalls cannot spiral)
bool inFixedStep();              // true while FixedUpdate handlers run
long long fixedStepCount();      // fixed steps run since Init
// How far this rendered frame is from the last fixed step toward the next one (0..1): views
// drawn between the last two steps of a simulation blend by it.
float fixedStepFraction();

}  // namespace Time

}  // namespace Engine
