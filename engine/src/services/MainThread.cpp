#include "Engine/MainThread.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/Log.h"

namespace Engine::MainThread {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> waiting;
    std::vector<std::function<void()>> running;  // reused by Drain, so draining allocates once
    std::atomic<std::thread::id> owner{};
    std::atomic<bool> bound{false};
    bool draining = false;  // main thread only
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

void Post(std::function<void()> task) {
    if (!task) return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.waiting.push_back(std::move(task));
}

std::size_t Drain() {
    Queue& q = TheQueue();
    if (!q.bound.load()) BindCurrentThread();
    if (q.draining) return 0;  // a task that drains would re-run the batch it is part of
    {
        std::lock_guard lock(q.mutex);
        if (q.waiting.empty()) return 0;
        q.running.swap(q.waiting);
    }
    const std::size_t count = q.running.size();
    q.draining = true;
    for (auto& task : q.running) {
        // A failing completion must not take the frame loop or the other completions down.
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("MainThread: posted task failed: ") + e.what());
        } catch (...) {
            Log::Error("MainThread: posted task failed with an unknown exception");
        }
    }
    q.running.clear();
    q.draining = false;
    return count;
}

std::size_t Pending() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.waiting.size();
}

bool IsMainThread() {
    const Queue& q = TheQueue();
    return q.bound.load() && q.owner.load() == std::this_thread::get_id();
}

void BindCurrentThread() {
    Queue& q = TheQueue();
    q.owner.store(std::this_thread::get_id());
    q.bound.store(true);
}

void Clear() {
    std::vector<std::function<void()>> dropped;
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        dropped.swap(q.waiting);
    }
    // Destroyed outside the lock: a captured object's destructor may post again.
}

}  // namespace Engine::MainThread
