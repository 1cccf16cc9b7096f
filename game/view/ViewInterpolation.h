// ViewInterpolation: snakes and the camera drawn between the last two arena steps, so motion is
// smooth at any refresh rate although the arena steps 50 times a second. Before each arena step
// (IArenaViews::BeforeStep) every snake node view takes the place it shows as the step's start;
// each rendered frame it draws at start + (end - start) x fraction, the fraction being how far
// the frame is between the last fixed step and the next (Engine::Time::fixedStepFraction).
// The picture is one step (20 ms) behind the arena; the arena itself is never touched.
//
// Off by default (tools and tests see the last step exactly). Single-player sessions and the
// lobby turn it on; arenas stepped by a lockstep clock rather than the fixed steps, and paused
// games, draw the last step.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math.h"

namespace Vermio::Game::View {

class VSnakeNode;

class ViewInterpolation {
public:
    static void SetEnabled(bool on);
    static bool Enabled() { return s_enabled; }
    // The blend of this rendered frame: 1 means the last step as it is.
    static float Alpha();
    // The camera's follow: exponential smoothing toward the interpolated head with this time
    // constant (seconds); 0 follows exactly. Jumps longer than SNAP_DISTANCE are taken at once.
    static inline float cameraSmoothing = 0.05f;
    static constexpr float SNAP_DISTANCE = 400.0f;

    // Node views register while they are bound to a node.
    static void Register(VSnakeNode* view);
    static void Unregister(VSnakeNode* view);
    static std::size_t RegisteredCount() { return s_views.size(); }
    static void BeforeStep();  // every registered view takes its start place

    static Engine::Vector2 Lerp(Engine::Vector2 a, Engine::Vector2 b, float t) { return a + (b - a) * t; }
    static float LerpAngle(float a, float b, float t);  // degrees, the short way round

private:
    static inline bool s_enabled = false;
    static inline long long s_stepFixedStep = -1;  // the fixed step in which the arena last stepped
    static inline std::vector<VSnakeNode*> s_views;
};

}  // namespace Vermio::Game::View
