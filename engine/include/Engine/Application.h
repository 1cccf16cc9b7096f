// Application: the frame loop and its stages.
// One frame, in this order (FrameStage names the hook points):
//   WaitForNextFrame, clock          backend paces; the headless clock advances one frame time
//   FrameStart                       MainThread::Drain, pending scene load, then FrameStart hooks
//   Input                            backend->PollEvents, then Input hooks (scripted input)
//   fixed steps                      as many 0.02 s steps as the scaled time allows (capped):
//                                    Start, FixedUpdate, then FixedStep hooks, per step
//   Update                           Start, Update, then Update hooks
//   routines                         async loads complete, next-frame/seconds/condition routines
//   LateUpdate                       LateUpdate, then LateUpdate hooks
//   Draw                             Draw hooks, then backend->Render
//   EndOfFrame                       end-of-frame routines, then EndOfFrame hooks
//   deferred destruction             OnDisable/OnDestroy of destroyed objects, then FrameEnd hooks
// Only one Application is initialised at a time; the static helpers act on it.
#pragma once

#include <functional>
#include <memory>

#include "Engine/AppOptions.h"
#include "Engine/Backend.h"
#include "Engine/CommandLine.h"
#include "Engine/Event.h"

namespace Engine {

enum class FrameStage { FrameStart, Input, FixedStep, Update, LateUpdate, Draw, EndOfFrame, FrameEnd, Count };

class Application {
public:
    Application() = default;
    ~Application();  // shuts down if still running
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // ---- life cycle ----
    bool Init(const AppOptions& options);  // headless or window backend as the options say
    bool Init(const AppOptions& options, std::unique_ptr<Backend> backend);  // a given backend
    void RunFrame();                                                         // one frame in the order above
    int Run();        // frames until Quit or options.frames; returns the exit code (0)
    void Shutdown();  // OnApplicationQuit, destroys every object, releases the backend
    bool running() const { return m_running; }

    const AppOptions& options() const { return m_options; }
    Backend* backend() const { return m_backend.get(); }
    void SetFrameTime(double seconds);  // headless frame time (ignored by the window backend)

    // ---- for everyone (act on the current application) ----
    static Application* current();  // nullptr when none is initialised
    static void Quit();             // the loop stops after the current frame
    static bool quitRequested();
    static void NotifyPause(bool paused);  // OnApplicationPause on every active component
    static bool isPaused();
    static bool isHeadless();                                                       // no application counts as headless
    static EventHandle AddFrameHook(FrameStage stage, std::function<void()> hook);  // in order added
    static bool RemoveFrameHook(FrameStage stage, EventHandle handle);

private:
    void RunFixedSteps();
    void ReleaseAll();

    AppOptions m_options;
    std::unique_ptr<Backend> m_backend;
    bool m_running = false;
    double m_startTime = 0;
    double m_lastFrameTime = 0;
    double m_fixedAccumulator = 0;
};

}  // namespace Engine
