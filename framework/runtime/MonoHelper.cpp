/*
 * Routes static subscription calls to two events on the one MonoHelper component, which fires them
 * from its own per-frame and fixed-step callbacks. Instance() finds or makes that component on
 * demand, so a listener can be added before the scene holds one.
 */
#include "runtime/MonoHelper.h"

#include "runtime/GuardedCall.h"

namespace Tarn {

Engine::EventHandle MonoHelper::AddUpdateListener(Listener listener) {
    return Instance().UpdateEvent.Add(std::move(listener));
}

void MonoHelper::RemoveUpdateListener(Engine::EventHandle handle) { Instance().UpdateEvent.Remove(handle); }

Engine::EventHandle MonoHelper::AddFixedUpdateListener(Listener listener) {
    return Instance().FixedUpdateEvent.Add(std::move(listener));
}

void MonoHelper::RemoveFixedUpdateListener(Engine::EventHandle handle) { Instance().FixedUpdateEvent.Remove(handle); }

Engine::RoutineHandle MonoHelper::StartCoroutine(Engine::Routine routine) {
    return Engine::StartRoutine(Instance().gameObject(), std::move(routine));
}

// One guarded block per list: a throw leaves the event's loop, skipping the later listeners.
void MonoHelper::Update() {
    // The whole list runs inside one guarded call, so a listener's error is logged under LOG_TAG.
    if (UpdateEvent) GuardedCall(LOG_TAG, "Update() Error:{0}\n{1}", [this] { UpdateEvent(); });
}

void MonoHelper::FixedUpdate() {
    if (FixedUpdateEvent) GuardedCall(LOG_TAG, "FixedUpdate() Error:{0}\n{1}", [this] { FixedUpdateEvent(); });
}

}  // namespace Tarn
