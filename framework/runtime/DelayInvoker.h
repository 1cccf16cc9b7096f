// DelayInvoker: calls a function after a delay in scaled or real time, or at the end of the
// frame. Entries are counted down once per rendered frame, in the order they were added.
#pragma once

#include <functional>
#include <vector>

#include "runtime/Args.h"
#include "runtime/MonoSingleton.h"

namespace Tarn {

using DelayFunction = std::function<void(const Args&)>;

struct DelayHelper {
    const void* group = nullptr;  // any key chosen by the caller; compared by identity
    float delay = 0;              // seconds remaining
    DelayFunction func;
    Args args;
};

class DelayInvoker : public MonoSingleton<DelayInvoker> {
public:
    static constexpr const char* LOG_TAG = "DelayInvoker";

    static void DelayInvoke(const void* group, float delay, DelayFunction func, Args args = {});
    static void DelayInvoke(float delay, DelayFunction func, Args args = {});  // group null
    static void UnscaledDelayInvoke(float delay, DelayFunction func, Args args = {});
    // Drops the scaled calls of group (all scaled calls when null); unscaled calls stay.
    static void CancelInvoke(const void* group);
    static void DelayInvokerOnEndOfFrame(DelayFunction func, Args args = {});
    static void FixedTimeInvoke(int hours, int minute);  // does nothing

    std::size_t PendingScaled() const { return m_lstHelper.size(); }
    std::size_t PendingUnscaled() const { return m_lstUnscaledHelper.size(); }

protected:
    void Update() override;
    void OnDisable() override;

private:
    static void Walk(std::vector<DelayHelper>& list, float delta);
    static void Call(DelayHelper& helper);

    std::vector<DelayHelper> m_lstHelper;
    std::vector<DelayHelper> m_lstUnscaledHelper;
};

}  // namespace Tarn
