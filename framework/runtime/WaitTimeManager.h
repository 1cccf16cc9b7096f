// WaitTimeManager: one-shot callbacks after some seconds of game time, run by a component on
// the scene object "#WaitTimeManager#", which survives scene changes.
#pragma once

#include <functional>

#include "Engine/Component.h"
#include "Engine/Ref.h"
#include "Engine/Routine.h"

namespace Vermio {

class WaitTimeManager {
public:
    using Handle = Engine::RoutineHandle;

    // Calls callback once, on a later rendered frame, after seconds of scaled time.
    static Handle WaitTime(float seconds, std::function<void()> callback);
    // Stops a pending wait and clears the handle; a cleared handle is ignored.
    static void CancelWait(Handle& handle);

private:
    class Runner : public Engine::Component {};
    static Runner& Task();
    static inline Engine::Ref<Runner> m_Task;
};

}  // namespace Vermio
