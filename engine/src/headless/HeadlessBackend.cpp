/*
 * Sets the headless clock to zero and picks its frame time.
 */
#include <cmath>
#include <string>

#include "Engine/Backend.h"
#include "Engine/Log.h"

namespace Engine {

bool HeadlessBackend::Init(const AppOptions& options) {
    // A positive fixedFps takes precedence: 50 gives 0.02 seconds.
    SetFrameTime(options.fixedFps > 0 ? 1.0 / options.fixedFps : options.headlessFrameTime);
    m_now = 0;
    return true;
}

void HeadlessBackend::SetFrameTime(double seconds) {
    // A rejected value leaves the previous frame time in place.
    if (!std::isfinite(seconds) || seconds <= 0) {
        Log::Error("Engine::HeadlessBackend frame time must be positive, got " + std::to_string(seconds));
        return;
    }
    m_frameTime = seconds;
}

}  // namespace Engine
