// MainThread: hands work from any thread to the engine's main thread.
// Post() is thread-safe and never blocks on the main thread's work; the frame loop calls
// Drain() at the start of every frame, which runs what was posted before the drain began,
// in posting order. Work posted while draining runs on the next frame, so a task that
// re-posts itself cannot stall a frame. Depends on nothing but the log.
#pragma once

#include <cstddef>
#include <functional>

namespace Engine::MainThread {

void Post(std::function<void()> task);  // any thread; an empty task is ignored
std::size_t Drain();                    // main thread, frame start; returns tasks run
std::size_t Pending();                  // tasks waiting for the next drain

bool IsMainThread();       // true on the thread that called BindCurrentThread (or first Drain)
void BindCurrentThread();  // makes the calling thread the main thread (Application::Init)
void Clear();              // drops waiting tasks without running them (shutdown, tests)

}  // namespace Engine::MainThread
