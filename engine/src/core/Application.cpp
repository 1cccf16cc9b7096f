/*
 * Owns the life of the program: Init takes over a backend and starts the clock, Run repeats
 * RunFrame until a quit is requested, and Shutdown takes everything down in dependency order. One
 * application can be current at a time, and the static helpers reach it and the quit and pause
 * flags through file-level globals. Each frame measures time first, then runs input, fixed steps,
 * updates, drawing and cleanup, with hooks after the stages. Failures in hooks and guarded steps
 * are logged so that the frame can continue.
 */
#include "Engine/Application.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "Engine/Log.h"
#include "Engine/MainThread.h"
#include "Engine/Paths.h"
#include "Engine/Platform/Services.h"
#include "Engine/Random.h"
#include "Engine/Resources.h"
#include "core/ResourcesState.h"
#include "core/RoutineScheduler.h"
#include "core/Scene.h"
#include "core/SceneState.h"
#include "core/TimeState.h"

namespace Engine {

namespace {

// Set only once the backend has started, so a failed Init leaves it null and can be tried again.
Application* g_current = nullptr;
// Run looks at this between frames, so a frame in progress is finished. Init clears it, and a Quit
// made before Init is lost.
bool g_quit = false;
bool g_paused = false;

// Built on first use, so hooks can be added before any application exists.
std::array<Event<>, static_cast<std::size_t>(FrameStage::Count)>& Hooks() {
    static std::array<Event<>, static_cast<std::size_t>(FrameStage::Count)> hooks;
    return hooks;
}

const char* StageName(FrameStage stage) {
    // Indexed by the enum value, so the names must stay in the order of FrameStage.
    static const char* const names[] = {"FrameStart", "Input", "FixedStep",  "Update",
                                        "LateUpdate", "Draw",  "EndOfFrame", "FrameEnd"};
    return names[static_cast<int>(stage)];
}

// Frame hooks are a dispatch boundary: a failing hook is logged and the frame goes on.
void RunHooks(FrameStage stage) {
    Event<>& hooks = Hooks()[static_cast<std::size_t>(stage)];
    if (!hooks) return;
    try {
        hooks();
    } catch (const std::exception& e) {
        Log::Error(std::string("Engine::Application ") + StageName(stage) + " hook failed: " + e.what());
    } catch (...) {
        Log::Error(std::string("Engine::Application ") + StageName(stage) + " hook failed");
    }
}

// Keeps one failing step from skipping the rest of the frame. It catches std::exception only; a
// thrown value of another type passes through.
template <typename F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("Engine::Application ") + what + " failed: " + e.what());
    }
}

}  // namespace

Application::~Application() { Shutdown(); }

bool Application::Init(const AppOptions& options, std::unique_ptr<Backend> backend) {
    if (g_current) {
        Log::Error("Engine::Application::Init() another application is running");
        return false;
    }
    if (!backend) {
        Log::Error("Engine::Application::Init() no backend");
        return false;
    }
    m_options = options;
    // Thread, paths and seed are set before the backend starts, so its Init already sees them.
    // They stay set if the backend then fails.
    MainThread::BindCurrentThread();
    if (!options.dataDir.empty()) Paths::SetDataDir(options.dataDir);
    if (!options.lang.empty()) Paths::SetLanguage(options.lang);
    if (options.seed) Random::InitState(*options.seed);
    if (!backend->Init(options)) {
        Log::Error("Engine::Application::Init() the backend could not start");
        return false;
    }
    m_backend = std::move(backend);
    g_current = this;
    g_quit = false;
    g_paused = false;
    m_running = true;

    TimeState& ts = TimeState::Get();
    ts.Reset();
    // Both times take the same reading, so the first frame's delta is counted from here.
    m_startTime = m_lastFrameTime = m_backend->Now();
    m_fixedAccumulator = 0;
    // The lambda holds this, which is why Shutdown must clear it.
    ts.realtime = [this] { return m_backend->Now() - m_startTime; };
    return true;
}

void Application::SetFrameTime(double seconds) {
    // The cast gives null for a window backend, or when there is no backend yet, and the call then
    // does nothing.
    if (auto* headless = dynamic_cast<HeadlessBackend*>(m_backend.get())) headless->SetFrameTime(seconds);
}

// Turns uneven frame times into whole steps and carries the rest over. With a 0.02 s step and
// frames of 1/60 s, the first frame runs no step; the second reaches 0.0333, runs one and keeps
// 0.0133, a fixedFraction of about 0.67.
void Application::RunFixedSteps() {
    TimeState& ts = TimeState::Get();
    Scene& scene = Scene::Get();
    m_fixedAccumulator += ts.frameDelta;
    // The tolerance absorbs rounding in the sum of frame times (60 x 1/60 s must be 50 steps).
    constexpr double kTolerance = 1e-9;
    while (m_fixedAccumulator + kTolerance >= TimeState::kFixedStep) {
        m_fixedAccumulator -= TimeState::kFixedStep;
        ts.fixedTime += TimeState::kFixedStep;
        ++ts.fixedSteps;
        // Raised for the phase and its hooks only, so code can tell whether it was called from a
        // fixed step.
        ts.inFixedStep = true;
        scene.RunStarts();
        scene.RunPhase(Scene::FixedList);
        RunHooks(FrameStage::FixedStep);
        ts.inFixedStep = false;
    }
    // A step taken within the tolerance leaves a tiny negative remainder, which would make the
    // fraction negative.
    m_fixedAccumulator = std::max(m_fixedAccumulator, 0.0);
    ts.fixedFraction = std::min(1.0, m_fixedAccumulator / TimeState::kFixedStep);
}

void Application::RunFrame() {
    if (!m_running) return;
    TimeState& ts = TimeState::Get();
    Scene& scene = Scene::Get();

    // Clock. A stall longer than the maximum counts as the maximum, so it cannot spiral.
    m_backend->WaitForNextFrame();
    // Read after the wait, so the time spent waiting belongs to this frame's delta.
    const double now = m_backend->Now();
    const double real = std::max(0.0, now - m_lastFrameTime);
    m_lastFrameTime = now;
    ++ts.frameCount;
    // The unscaled values keep the full stall, while frameDelta is capped and then scaled. If the
    // maximum were 0.1 s, a 2 s stall at scale 0.5 would give 2 here and 0.05 there. A scale of 0
    // stops the fixed steps, but Update still runs.
    ts.unscaledDelta = real;
    ts.unscaledTime = now - m_startTime;
    ts.frameDelta = std::min(real, TimeState::kMaximumDelta) * ts.scale;
    ts.frameTime += ts.frameDelta;

    // Frame start: work posted from other threads, a pending scene switch.
    Guarded("MainThread::Drain", [] { MainThread::Drain(); });
    Guarded("scene load", [] { SceneManager::detail::ProcessPendingLoad(); });
    RunHooks(FrameStage::FrameStart);

    // Input.
    Guarded("input", [this] { m_backend->PollEvents(); });
    RunHooks(FrameStage::Input);

    // Fixed steps, Update, routines, LateUpdate.
    scene.RunStarts();
    RunFixedSteps();
    scene.RunStarts();
    scene.RunPhase(Scene::UpdateList);
    RunHooks(FrameStage::Update);
    Guarded("async loads", [&] { Resources::detail::CompletePendingLoads(ts.frameCount); });
    // Routines resume between Update and LateUpdate, so late code sees what they changed.
    RoutineScheduler::Get().RunPass(RoutineScheduler::Pass::AfterUpdate);
    scene.RunPhase(Scene::LateList);
    RunHooks(FrameStage::LateUpdate);

    // Draw, end of frame, deferred destruction.
    RunHooks(FrameStage::Draw);
    Guarded("render", [this] { m_backend->Render(); });
    RoutineScheduler::Get().RunPass(RoutineScheduler::Pass::EndOfFrame);
    RunHooks(FrameStage::EndOfFrame);
    scene.ProcessDestroyQueues();
    scene.Compact();
    RunHooks(FrameStage::FrameEnd);

    // A negative count means no limit. The counter went up at the start of this frame, so a limit
    // of 3 ends the loop after the third.
    if (m_options.frames >= 0 && ts.frameCount >= m_options.frames) g_quit = true;
}

int Application::Run() {
    if (!m_running) return 1;
    // Needed before the loop, because RunFrame tests the limit only after a whole frame. Run does
    // not shut down; the caller or the destructor does.
    if (m_options.frames == 0) g_quit = true;
    while (m_running && !g_quit) RunFrame();
    return 0;
}

void Application::ReleaseAll() {
    Scene& scene = Scene::Get();
    // Quit is announced while the objects still exist to hear it. Routines, loads and posted work
    // are dropped after the scene, so whatever its destruction adds to them goes too.
    scene.BroadcastQuit();
    scene.DestroyAll(/*keepDontDestroyOnLoad=*/false);
    RoutineScheduler::Get().Clear();
    Resources::detail::DropPendingLoads();
    SceneManager::detail::Reset();
    MainThread::Clear();
    for (auto& hooks : Hooks()) hooks.Clear();
}

void Application::Shutdown() {
    // Makes a second call harmless, such as the destructor's after an explicit Shutdown, and
    // covers an Init that never succeeded.
    if (!m_running) return;
    ReleaseAll();
    // Stops HTTP workers and flushes the analytics log while the data directory is still set.
    Platform::ResetServices();
    // Cached pictures and sounds may hold backend resources: drop them before the backend.
    Resources::ClearCache();
    m_backend->Shutdown();
    m_backend.reset();
    // Cleared only now, so code run during the teardown still finds the application through
    // current().
    m_running = false;
    g_current = nullptr;
    g_paused = false;
    TimeState::Get().realtime = nullptr;
}

// ---- static helpers -------------------------------------------------------------------------

Application* Application::current() { return g_current; }
void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
bool Application::isPaused() { return g_paused; }
// No application counts as headless, and that test also keeps the null pointer from being
// followed.
bool Application::isHeadless() { return !g_current || g_current->m_backend->headless(); }

void Application::NotifyPause(bool paused) {
    if (paused == g_paused) return;
    // Stored before the broadcast, so handlers that ask isPaused() get the new state. The flag
    // does not stop RunFrame.
    g_paused = paused;
    Scene::Get().BroadcastPause(paused);
}

EventHandle Application::AddFrameHook(FrameStage stage, std::function<void()> hook) {
    // A handle of 0 means the hook was refused. Accepted hooks last until removed or until
    // Shutdown, which clears them all.
    if (stage >= FrameStage::Count || !hook) return 0;
    return Hooks()[static_cast<std::size_t>(stage)].Add(std::move(hook));
}

bool Application::RemoveFrameHook(FrameStage stage, EventHandle handle) {
    if (stage >= FrameStage::Count) return false;
    return Hooks()[static_cast<std::size_t>(stage)].Remove(handle);
}

}  // namespace Engine
