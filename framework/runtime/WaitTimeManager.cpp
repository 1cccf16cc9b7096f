/*
 * Runs delayed callbacks as engine routines on one persistent object, which is made on first use
 * and made again if it has been destroyed.
 */
#include "runtime/WaitTimeManager.h"

#include "Engine/GameObject.h"

namespace Vermio {
namespace {

// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once WaitTime has returned.
Engine::Routine WaitThenCall(float seconds, std::function<void()> callback) {
    co_await Engine::WaitForSeconds{seconds};
    if (callback) callback();
}

}  // namespace

WaitTimeManager::Runner& WaitTimeManager::Task() {
    if (!m_Task.Get()) {
        Engine::GameObject* host = Engine::GameObject::Create("#WaitTimeManager#");
        Engine::GameObject::DontDestroyOnLoad(host);
        m_Task = Engine::Ref<Runner>(host->AddComponent<Runner>());
    }
    return *m_Task.Get();
}

WaitTimeManager::Handle WaitTimeManager::WaitTime(float seconds, std::function<void()> callback) {
    return Engine::StartRoutine(Task().gameObject(), WaitThenCall(seconds, std::move(callback)));
}

void WaitTimeManager::CancelWait(Handle& handle) {
    if (!handle) return;
    Engine::StopRoutine(handle);
    handle = Handle{};
}

}  // namespace Vermio
