/*
 * Holds delayed callbacks in two lists on the singleton, one counted down in scaled and one in
 * real time, and runs those that are due from Update. End-of-frame calls bypass the lists: they
 * wait in a routine on the singleton's game object, so CancelInvoke does not reach them, but
 * OnDisable drops them along with both lists.
 */
#include "runtime/DelayInvoker.h"

#include "Engine/Routine.h"
#include "Engine/Time.h"
#include "runtime/GuardedCall.h"

namespace Tarn {
namespace {

// Parameters are taken by value because the routine outlives the call that starts it; references
// could dangle after the wait.
Engine::Routine CallAtEndOfFrame(DelayFunction func, Args args) {
    co_await Engine::WaitForEndOfFrame{};
    if (func) {
        GuardedCall(DelayInvoker::LOG_TAG, "DelayInvokerOnEndOfFrame() Error:{0}\n{1}", [&] { func(args); });
    }
}

}  // namespace

void DelayInvoker::DelayInvoke(const void* group, float delay, DelayFunction func, Args args) {
    Instance().m_lstHelper.push_back({group, delay, std::move(func), std::move(args)});
}

void DelayInvoker::DelayInvoke(float delay, DelayFunction func, Args args) {
    DelayInvoke(nullptr, delay, std::move(func), std::move(args));
}

void DelayInvoker::UnscaledDelayInvoke(float delay, DelayFunction func, Args args) {
    Instance().m_lstUnscaledHelper.push_back({nullptr, delay, std::move(func), std::move(args)});
}

void DelayInvoker::CancelInvoke(const void* group) {
    if (!HasInstance()) return;
    auto& list = Instance().m_lstHelper;
    if (group == nullptr) {
        list.clear();
        return;
    }
    std::erase_if(list, [group](const DelayHelper& h) { return h.group == group; });
}

void DelayInvoker::DelayInvokerOnEndOfFrame(DelayFunction func, Args args) {
    DelayInvoker& self = Instance();
    Engine::StartRoutine(self.gameObject(), CallAtEndOfFrame(std::move(func), std::move(args)));
}

void DelayInvoker::FixedTimeInvoke(int, int) {}

void DelayInvoker::Update() {
    Walk(m_lstHelper, Engine::Time::deltaTime());
    Walk(m_lstUnscaledHelper, Engine::Time::unscaledDeltaTime());
}

void DelayInvoker::OnDisable() {
    m_lstHelper.clear();
    Engine::StopAllRoutines(gameObject());
}

// The length is re-read every iteration: a call added by a callback is visited in the same
// walk, its delay already reduced by this frame's delta.
void DelayInvoker::Walk(std::vector<DelayHelper>& list, float delta) {
    for (std::size_t i = 0; i < list.size();) {
        // A delay of 0.5 with frames of 0.2 goes to 0.3, 0.1, then -0.1 and fires on the third
        // walk.
        list[i].delay -= delta;
        if (list[i].delay > 0) {
            ++i;
            continue;
        }
        // The entry is moved out and erased before the call because the callback may add to or
        // clear this list. i stays put, since the next entry slides into its place.
        DelayHelper due = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        Call(due);
    }
}

void DelayInvoker::Call(DelayHelper& helper) {
    if (!helper.func) return;
    GuardedCall(LOG_TAG, "Invoke() Error:{0}\n{1}", [&] { helper.func(helper.args); });
}

}  // namespace Tarn
