// Runs the routines: one record per started routine, resumed by the loop's routine passes.
// Private to the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/GameObject.h"
#include "Engine/Routine.h"

namespace Engine {

class RoutineScheduler {
public:
    static RoutineScheduler& Get();

    enum class Pass { AfterUpdate, EndOfFrame };
    void RunPass(Pass pass);  // resumes every routine whose wait is over (hosts active)
    void KillOrphans();       // ends routines whose host is gone
    void Clear();             // ends every routine (shutdown)

    RoutineHandle Start(GameObject* host, Routine routine);
    void Stop(RoutineHandle h);
    void StopAll(const GameObject* host);
    bool IsRunning(RoutineHandle h) const;
    int Count(const GameObject* host) const;

    // From the awaitables and the promise.
    void SetWait(Routine::Handle h, detail::WaitKind kind, double seconds);
    void SetWaitOperation(Routine::Handle h, std::shared_ptr<const AsyncOperation> op);
    void SetWaitUntil(Routine::Handle h, std::function<bool()> condition);
    std::coroutine_handle<> Finished(Routine::Handle h);  // final suspend of any routine in a chain
    void Failed(Routine::Handle h);                       // an exception left the routine

private:
    struct Record {
        Routine::Handle top;   // owns the chain
        Routine::Handle leaf;  // the innermost routine: the one to resume
        Ref<GameObject> host;
        std::uint32_t generation = 1;
        bool live = false, running = false, stop = false, done = false;
        detail::WaitKind kind = detail::WaitKind::None;
        int frame = 0;            // frame in which the wait began
        std::uint64_t stamp = 0;  // order of the wait among all waits
        double wake = 0;          // Seconds: scaled time; SecondsRealtime: real time
        std::shared_ptr<const AsyncOperation> op;
        std::function<bool()> until;
    };
    struct Entry {
        std::uint32_t slot, generation;
    };

    Record* Find(RoutineHandle h);
    const Record* Find(RoutineHandle h) const;
    Record& Wait(Routine::Handle h, detail::WaitKind kind);
    bool Ready(std::uint32_t slot, Pass pass, int frame, std::uint64_t passStamp);
    void Resume(std::uint32_t slot);
    void Kill(std::uint32_t slot);
    void CompactOrder();

    std::vector<Record> m_records = std::vector<Record>(1);  // slot 0: none
    std::vector<std::uint32_t> m_free;
    std::vector<Entry> m_order;  // start order, the order of every pass
    std::uint64_t m_stamp = 0;
    int m_live = 0;
    bool m_orderHoles = false;
};

}  // namespace Engine
