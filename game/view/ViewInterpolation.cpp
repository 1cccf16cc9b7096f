/*
 * Keeps the list of bound snake node views and decides how far a frame blends. BeforeStep stamps
 * the current fixed step and lets the views save their start; Alpha blends only while that stamp
 * matches the current count. Each view holds its own list index, so removal swaps in the last view
 * and corrects that view's index.
 */
#include "view/ViewInterpolation.h"

#include <algorithm>
#include <cmath>

#include "Engine/Time.h"
#include "arena/GameManager.h"
#include "view/VSnakeNode.h"

namespace Vermio::Game::View {

void ViewInterpolation::SetEnabled(bool on) {
    s_enabled = on;
    // Dropping the stamp keeps Alpha at 1 until the next BeforeStep, so no frame blends from a
    // start saved before the switch.
    s_stepFixedStep = -1;
}

float ViewInterpolation::Alpha() {
    if (!s_enabled) return 1.0f;
    GameManager& gm = GameManager::Instance();
    if (!gm.IsRunning() || gm.StepDrivesFrames()) return 1.0f;
    // The arena did not step in the last fixed step (paused, or stepped by hand): hold still.
    if (s_stepFixedStep != Engine::Time::fixedStepCount()) return 1.0f;
    return std::clamp(Engine::Time::fixedStepFraction(), 0.0f, 1.0f);
}

void ViewInterpolation::Register(VSnakeNode* view) {
    if (view->m_interpIndex >= 0) return;
    view->m_interpIndex = static_cast<int>(s_views.size());
    s_views.push_back(view);
}

void ViewInterpolation::Unregister(VSnakeNode* view) {
    const int i = view->m_interpIndex;
    if (i < 0 || static_cast<std::size_t>(i) >= s_views.size() || s_views[static_cast<std::size_t>(i)] != view) return;
    VSnakeNode* last = s_views.back();
    s_views[static_cast<std::size_t>(i)] = last;
    last->m_interpIndex = i;
    s_views.pop_back();
    view->m_interpIndex = -1;
}

void ViewInterpolation::BeforeStep() {
    if (!s_enabled) return;
    s_stepFixedStep = Engine::Time::inFixedStep() ? Engine::Time::fixedStepCount() : -1;
    for (VSnakeNode* v : s_views) v->TakeStepStart();
}

// From 350 to 10 the difference -340 becomes 20, so t = 0.5 gives 360; the result is not wrapped
// back below 360.
float ViewInterpolation::LerpAngle(float a, float b, float t) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return a + d * t;
}

}  // namespace Vermio::Game::View
