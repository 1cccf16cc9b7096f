/*
 * Runs coroutines hosted by game objects. StartRoutine() moves a Routine's frame into a scheduler
 * record, which knows the outermost frame (`top`) and the innermost suspended one (`leaf`). Each
 * await writes its wait into the record; RunPass() tests the waits with Ready() and resumes the
 * leaf of those that are due. Finished() and Failed() only mark a record as done, and Resume()
 * then kills it. Handles pair a slot with a generation, so they go stale once the slot is freed.
 */
#include "Engine/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "Engine/Log.h"
#include "Engine/Time.h"
#include "core/RoutineScheduler.h"
#include "core/TimeState.h"

namespace Engine {

// ---- Routine --------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        // The source is left empty so that exactly one Routine destroys the frame. Start() empties
        // it in the same way through release().
        m_handle = std::exchange(o.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    return RoutineScheduler::Get().Finished(h);
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to learn the exception's type for the log.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Engine::Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Engine::Routine failed");
    }
    // Marks the whole routine as done, even from a nested child: Finished(), which runs next, then
    // does not go back to the caller.
    RoutineScheduler::Get().Failed(Handle::from_promise(*this));
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle caller) noexcept {
    // The child shares its caller's record, so the pair counts as one routine and stops as one.
    // Returning the child's handle starts it at once, without losing a frame.
    child.promise().slot = caller.promise().slot;
    child.promise().parent = caller;
    RoutineScheduler::Get().SetWait(child, detail::WaitKind::None, 0);  // the child is the leaf now
    return child;
}

namespace detail {
void SetWait(Routine::Handle h, WaitKind kind, double seconds) { RoutineScheduler::Get().SetWait(h, kind, seconds); }
void SetWaitOperation(Routine::Handle h, std::shared_ptr<const AsyncOperation> op) {
    RoutineScheduler::Get().SetWaitOperation(h, std::move(op));
}
void SetWaitUntil(Routine::Handle h, std::function<bool()> condition) {
    RoutineScheduler::Get().SetWaitUntil(h, std::move(condition));
}
}  // namespace detail

RoutineHandle StartRoutine(GameObject* host, Routine routine) {
    return RoutineScheduler::Get().Start(host, std::move(routine));
}
void StopRoutine(RoutineHandle handle) { RoutineScheduler::Get().Stop(handle); }
void StopAllRoutines(GameObject* host) { RoutineScheduler::Get().StopAll(host); }
bool IsRoutineRunning(RoutineHandle handle) { return RoutineScheduler::Get().IsRunning(handle); }
int RoutineCount(const GameObject* host) { return RoutineScheduler::Get().Count(host); }

// ---- scheduler ------------------------------------------------------------------------------

namespace {
double RealNow() {  // double precision: runs last for hours
    const TimeState& ts = TimeState::Get();
    return ts.realtime ? ts.realtime() : static_cast<double>(Time::realtimeSinceStartup());
}
}  // namespace

RoutineScheduler& RoutineScheduler::Get() {
    // Never destroyed: objects left at exit stay reachable, and no exit-time destructor runs hooks.
    static RoutineScheduler& scheduler = *new RoutineScheduler;
    return scheduler;
}

RoutineScheduler::Record* RoutineScheduler::Find(RoutineHandle h) {
    // Index 0 is the null handle. A handle {3, 1} stops matching once slot 3 is killed, as its
    // generation is then 2, even if the slot is in use again.
    if (h.index == 0 || h.index >= m_records.size()) return nullptr;
    Record& r = m_records[h.index];
    return r.live && r.generation == h.generation ? &r : nullptr;
}

const RoutineScheduler::Record* RoutineScheduler::Find(RoutineHandle h) const {
    return const_cast<RoutineScheduler*>(this)->Find(h);
}

RoutineHandle RoutineScheduler::Start(GameObject* host, Routine routine) {
    if (!host) {
        Log::Error("Engine::StartRoutine() needs a host object");
        return {};
    }
    // From here the record owns the frame and Kill() destroys it. In the early return above, the
    // parameter's destructor did so.
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_records.size());
        m_records.emplace_back();
    }
    Record& r = m_records[slot];
    r.top = r.leaf = h;
    r.host = Ref<GameObject>(host);
    r.live = true;
    r.running = r.stop = r.done = false;
    // An inactive host starts it on the first routine pass after it becomes active.
    r.kind = detail::WaitKind::NextFrame;
    // Below any real frame number, so the wait is already over at the first pass that finds the
    // host active.
    r.frame = -1;
    h.promise().slot = slot;
    h.promise().parent = {};
    ++m_live;
    // Built before Resume(): a routine that ends without waiting is killed in there, which changes
    // the generation, and the caller must get the old one, now stale.
    const RoutineHandle handle{slot, r.generation};
    m_order.push_back({slot, r.generation});
    if (host->activeInHierarchy()) Resume(slot);  // runs at once up to its first wait
    return handle;
}

void RoutineScheduler::Resume(std::uint32_t slot) {
    Routine::Handle leaf;
    {
        Record& r = m_records[slot];
        // While this is set, RunPass() skips the routine and Stop() only leaves a mark, because a
        // frame must not be destroyed while it is executing.
        r.running = true;
        r.kind = detail::WaitKind::None;
        r.op.reset();
        r.until = nullptr;
        leaf = r.leaf;
    }
    leaf.resume();  // may start, stop or destroy anything: re-read the record afterwards
    Record& r = m_records[slot];
    r.running = false;
    // A foreign awaitable left no wait: treat it as "next frame" so the routine is not lost.
    if (!r.done && !r.stop && r.kind == detail::WaitKind::None) {
        r.kind = detail::WaitKind::NextFrame;
        r.frame = TimeState::Get().frameCount;
    }
    // The coroutine is suspended again, so its frame can be destroyed now.
    if (r.done || r.stop) Kill(slot);
}

void RoutineScheduler::Kill(std::uint32_t slot) {
    Record& r = m_records[slot];
    if (!r.live) return;
    // Copied out because the record is cleared and put on the free list before the frame goes.
    // Destroying the outermost frame takes nested children with it, as each is held by its caller.
    Routine::Handle top = r.top;
    r.live = false;
    if (++r.generation == 0) r.generation = 1;
    r.top = r.leaf = {};
    r.host.Reset();
    r.op.reset();
    r.until = nullptr;
    r.kind = detail::WaitKind::None;
    m_free.push_back(slot);
    --m_live;
    // The entry stays in m_order as a hole, since RunPass() may be walking that list by index;
    // CompactOrder() removes it later.
    m_orderHoles = true;
    // Last: the frame's destructors may run any code, including the scheduler's.
    if (top) top.destroy();
}

RoutineScheduler::Record& RoutineScheduler::Wait(Routine::Handle h, detail::WaitKind kind) {
    Record& r = m_records[h.promise().slot];
    r.leaf = h;
    r.kind = kind;
    r.frame = TimeState::Get().frameCount;
    // Unlike the frame number, the stamp differs for every wait, so Ready() can order waits made
    // within one frame.
    r.stamp = ++m_stamp;
    return r;
}

void RoutineScheduler::SetWait(Routine::Handle h, detail::WaitKind kind, double seconds) {
    Record& r = Wait(h, kind);
    // With frameTime at 2.0, a wait of 0.5 gives wake 2.5. It counts from the frame's own time,
    // while SecondsRealtime counts from the clock at the moment of the call.
    if (kind == detail::WaitKind::Seconds) r.wake = TimeState::Get().frameTime + seconds;
    if (kind == detail::WaitKind::SecondsRealtime) r.wake = RealNow() + seconds;
}

void RoutineScheduler::SetWaitOperation(Routine::Handle h, std::shared_ptr<const AsyncOperation> op) {
    Wait(h, detail::WaitKind::Operation).op = std::move(op);
}

void RoutineScheduler::SetWaitUntil(Routine::Handle h, std::function<bool()> condition) {
    Wait(h, detail::WaitKind::Until).until = std::move(condition);
}

std::coroutine_handle<> RoutineScheduler::Finished(Routine::Handle h) {
    Record& r = m_records[h.promise().slot];
    if (h.promise().parent && !r.done) {
        r.leaf = h.promise().parent;  // back into the caller, which destroys the child frame
        return h.promise().parent;
    }
    // Reached by the outermost routine or after a failure. The no-op handle returns control to
    // Resume(), which sees `done` and kills the record.
    r.done = true;
    return std::noop_coroutine();
}

void RoutineScheduler::Failed(Routine::Handle h) { m_records[h.promise().slot].done = true; }

bool RoutineScheduler::Ready(std::uint32_t slot, Pass pass, int frame, std::uint64_t passStamp) {
    using detail::WaitKind;
    Record& r = m_records[slot];
    if (pass == Pass::EndOfFrame) return r.kind == WaitKind::EndOfFrame && r.stamp <= passStamp;
    // A wait set in frame 10 is not due in frame 10 and can be due in 11.
    const bool later = r.frame < frame;  // every after-Update wait lasts at least into the next frame
    constexpr double kTolerance = 1e-6;  // sums of frame times carry rounding (10 x 0.05 s < 0.5 s)
    switch (r.kind) {
        case WaitKind::NextFrame: return later;
        case WaitKind::Seconds: return later && TimeState::Get().frameTime + kTolerance >= r.wake;
        case WaitKind::SecondsRealtime: return later && RealNow() + kTolerance >= r.wake;
        // Does not ask for a later frame: an operation that is already done, or a null one, lets
        // the routine go on at the next pass.
        case WaitKind::Operation: return !r.op || r.op->isDone();
        case WaitKind::Until:
            if (!later) return false;
            try {
                return !r.until || r.until();  // may start routines: `r` is not used afterwards
            } catch (const std::exception& e) {
                Log::Error(std::string("Engine::WaitUntil condition failed: ") + e.what());
                // Read again through the slot, as the condition may have made m_records grow.
                // RunPass() sees the mark and kills the routine.
                m_records[slot].stop = true;
                return false;
            }
        default: return false;
    }
}

void RoutineScheduler::RunPass(Pass pass) {
    const int frame = TimeState::Get().frameCount;
    // Taken before anything runs: if it is 40, an end-of-frame wait set during this pass gets 41
    // or more and is left for a later pass.
    const std::uint64_t passStamp = m_stamp;
    // Routines started during the pass wait for the next one.
    const std::size_t n = m_order.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy, because resumed routines may start others and make m_order reallocate.
        const Entry e = m_order[i];
        Record& r = m_records[e.slot];
        // Skips holes, slots reused since by another routine, and a routine that is itself running
        // this pass.
        if (!r.live || r.generation != e.generation || r.running) continue;
        GameObject* host = r.host.Get();
        // The Ref reads as null once the host object is destroyed.
        if (!host || r.stop) {
            Kill(e.slot);
            continue;
        }
        if (!host->activeInHierarchy()) continue;  // suspended while its host is inactive
        if (Ready(e.slot, pass, frame, passStamp)) Resume(e.slot);
        else if (m_records[e.slot].stop) Kill(e.slot);
    }
    CompactOrder();
}

void RoutineScheduler::CompactOrder() {
    if (!m_orderHoles) return;
    // Keeps the survivors in the order they were started, which is the order RunPass() resumes
    // them in.
    std::erase_if(m_order, [this](const Entry& e) {
        const Record& r = m_records[e.slot];
        return !r.live || r.generation != e.generation;
    });
    m_orderHoles = false;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    Record* r = Find(h);
    if (!r) return;
    if (r->running) r->stop = true;  // it is on the stack: end it when it next suspends
    else Kill(h.index);
}

void RoutineScheduler::StopAll(const GameObject* host) {
    if (!host || m_live == 0) return;
    // Starts at 1 because index 0 stands for the null handle.
    for (std::uint32_t slot = 1; slot < m_records.size(); ++slot) {
        Record& r = m_records[slot];
        if (!r.live || r.host.Get() != host) continue;
        if (r.running) r.stop = true;
        else Kill(slot);
    }
}

void RoutineScheduler::KillOrphans() {
    if (m_live == 0) return;
    for (std::uint32_t slot = 1; slot < m_records.size(); ++slot) {
        Record& r = m_records[slot];
        // A running routine whose host is gone is left alone here; RunPass() kills it once it has
        // suspended.
        if (r.live && !r.running && !r.host.Get()) Kill(slot);
    }
    CompactOrder();
}

void RoutineScheduler::Clear() {
    for (std::uint32_t slot = 1; slot < m_records.size(); ++slot)
        if (m_records[slot].live) Kill(slot);
    CompactOrder();
}

// True for any live routine, including one that is waiting or held up by an inactive host, not
// just one that is executing.
bool RoutineScheduler::IsRunning(RoutineHandle h) const { return Find(h) != nullptr; }

int RoutineScheduler::Count(const GameObject* host) const {
    // A null host asks for the total over all hosts.
    if (!host) return m_live;
    int n = 0;
    for (const Record& r : m_records)
        if (r.live && r.host.Get() == host) ++n;
    return n;
}

}  // namespace Engine
