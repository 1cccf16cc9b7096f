// Routines: C++20 coroutines that wait and resume, hosted by a GameObject.
//   Routine Blink(Ref<GameObject> go) {
//       while (go) { go->SetActive(!go->activeSelf()); co_await WaitForSeconds{0.5f}; }
//   }
//   StartRoutine(host, Blink(target));
// A routine runs at once up to its first wait. It is resumed by the loop after Update (next
// frame, seconds, real seconds, async loads, conditions) or after drawing (end of frame), is
// suspended while its host is inactive, and ends when it returns, when it is stopped or when
// its host is destroyed. Awaiting another Routine runs it to completion inside this one.
// Take Ref<T> parameters rather than pointers: a routine outlives the frame it started in.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Engine {

class GameObject;

// ---- handles ------------------------------------------------------------------------------
struct RoutineHandle {  // zero means none; goes stale when the routine ends
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Something a routine can wait for that completes later (a load, a request).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

// ---- the coroutine type -------------------------------------------------------------------
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::uint32_t slot = 0;  // scheduler record this routine (or its caller) runs in
        Handle parent;           // the routine awaiting this one, if nested
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();  // logged; the whole routine chain ends
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();
    bool valid() const { return static_cast<bool>(m_handle); }
    Handle release() { return std::exchange(m_handle, {}); }  // hands ownership to the scheduler

    // co_await Child(): the child runs inside the caller and the caller resumes when it returns.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle caller) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() & noexcept { return {m_handle}; }
    NestedAwaiter operator co_await() && noexcept { return {m_handle}; }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

// ---- awaitables ---------------------------------------------------------------------------
namespace detail {
enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Operation, Until };
void SetWait(Routine::Handle h, WaitKind kind, double seconds = 0);
void SetWaitOperation(Routine::Handle h, std::shared_ptr<const AsyncOperation> op);
void SetWaitUntil(Routine::Handle h, std::function<bool()> condition);
}  // namespace detail

struct NextFrame {  // resumes after Update of the next frame
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};
struct WaitForSeconds {  // scaled time (stops while timeScale is 0); at least one frame
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {  // unscaled time; at least one frame
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::SecondsRealtime, seconds); }
    void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {  // resumes after drawing, in this frame unless already past it
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};
struct WaitUntil {  // checked once per frame after Update, from the next frame on
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) { detail::SetWaitUntil(h, std::move(condition)); }
    void await_resume() const noexcept {}
};
// Waits for any AsyncOperation: co_await WaitFor{operation}.
struct WaitFor {
    std::shared_ptr<const AsyncOperation> operation;
    bool await_ready() const { return !operation || operation->isDone(); }
    void await_suspend(Routine::Handle h) { detail::SetWaitOperation(h, operation); }
    void await_resume() const noexcept {}
};

// ---- hosting ------------------------------------------------------------------------------
RoutineHandle StartRoutine(GameObject* host, Routine routine);  // none (and an error) without host
void StopRoutine(RoutineHandle handle);                         // stale or none: nothing
void StopAllRoutines(GameObject* host);
bool IsRoutineRunning(RoutineHandle handle);
int RoutineCount(const GameObject* host = nullptr);  // live routines (of one host, or all)

}  // namespace Engine
