// One rendered frame of a single-player game at 1280x720 with SDL's software renderer under the
// offscreen video driver: the arena (the user and computer snakes, food, views, camera) stepped
// and drawn, with the in-game page (HUD) open or hidden, so the HUD's share is the difference.
// Also the heap allocations per frame, counted at malloc (so SDL's, FreeType's and HarfBuzz's
// count as well as ours): of the whole frame, and of a paused game with the HUD open, where no
// number on it changes: the HUD's steady state, whose allocations (goal 0) are the difference
// between the paused frames with and without the HUD.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/player/SnakePlayer.h"
#include "module/ModuleManager.h"
#include "modules/PVE/PVEModule.h"
#include "progression/UserManager.h"
#include "services/ArenaServicesImpl.h"
#include "ui/PVE/PVEScreens.h"
#include "ui/PVE/UIPVEGamePage.h"
#include "ui/UIManager.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"

namespace {

std::atomic<long long> g_allocations{0};

// VERMIO_BENCH_TRACE_ALLOCS=1: the call stacks of the measured frames' allocations, printed
// after each run as module+offset lines (resolve them with addr2line -f -C -e MODULE).
constexpr int kTraceDepth = 40;
constexpr std::size_t kTraceMax = 32768;
struct Trace {
    void* frames[kTraceDepth];
    int depth;
    long long frame;  // of the measured frames
};
Trace g_traces[kTraceMax];
std::atomic<std::size_t> g_traceCount{0};
std::atomic<bool> g_tracing{false};
std::atomic<long long> g_frame{0};
thread_local bool t_inTrace = false;

void CountAllocation() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
    t_inTrace = true;  // the unwinder may allocate on its own
    const std::size_t i = g_traceCount.fetch_add(1, std::memory_order_relaxed);
    if (i < kTraceMax) {
        g_traces[i].depth = backtrace(g_traces[i].frames, kTraceDepth);
        g_traces[i].frame = g_frame.load(std::memory_order_relaxed);
    }
    t_inTrace = false;
}

bool TraceWanted() {
    const char* v = std::getenv("VERMIO_BENCH_TRACE_ALLOCS");
    return v && *v && *v != '0';
}

void PrintTraces(const char* name) {
    const std::size_t n = std::min(g_traceCount.load(), kTraceMax);
    struct Seen {
        int count = 0;
        long long first = -1, last = -1;
    };
    std::map<std::vector<void*>, Seen> stacks;
    for (std::size_t i = 0; i < n; ++i) {
        Seen& seen = stacks[std::vector<void*>(g_traces[i].frames, g_traces[i].frames + g_traces[i].depth)];
        ++seen.count;
        if (seen.first < 0) seen.first = g_traces[i].frame;
        seen.last = g_traces[i].frame;
    }
    std::fprintf(stderr, "== %s: %zu allocations traced\n", name, n);
    for (const auto& [frames, seen] : stacks) {
        std::fprintf(stderr, "-- %d x in frames %lld-%lld\n", seen.count, seen.first, seen.last);
        for (void* f : frames) {
            Dl_info info{};
            if (dladdr(f, &info) && info.dli_fname)
                std::fprintf(
                    stderr, "   %s+0x%lx\n", info.dli_fname,
                    static_cast<unsigned long>(static_cast<char*>(f) - static_cast<char*>(info.dli_fbase) - 1));
        }
    }
    g_traceCount = 0;
}

using Vermio::Module::PVE::PVEModule;
using Vermio::UI::PVE::PVEScreens;
using Vermio::UI::PVE::UIPVEGamePage;

struct GameScene {
    Engine::Application app;
    UIPVEGamePage* page = nullptr;
    Engine::Camera* cam = nullptr;

    bool Start() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!app.Init(Engine::AppOptions{.seed = 7, .width = 1280, .height = 720, .fixedFps = 60})) return false;
        Engine::Layout::InstallLoader();
        cam = Engine::GameObject::Create("Main Camera")->AddComponent<Engine::Camera>();
        cam->orthographicSize = Vermio::Game::View::GameCamera::DEFAULT_SIZE;
        Vermio::Game::Constants::loadingInit = false;
        Vermio::UserManager::Instance().Login();
        Vermio::ArenaServicesImpl::Install();
        Vermio::Game::View::ArenaViews::Install();
        PVEScreens::Register();
        Tarn::UI::Framework::UIManager::Instance().Init("ui/");
        auto& modules = Tarn::Module::Framework::ModuleManager::Instance();
        modules.Init("Vermio.Module");
        PVEModule::Register();
        modules.CreateModule(PVEModule::NAME);
        modules.ShowModule(PVEModule::NAME, 0);
        page = Tarn::UI::Framework::UIManager::Instance().Load<UIPVEGamePage>(PVEScreens::UIPVEGamePage);
        // The arena fills with computer snakes over its first seconds; the user is kept alive.
        for (int i = 0; i < 600; ++i) Frame();
        return page != nullptr;
    }
    // The user is kept alive: a death would open the reborn window, then the settlement, and
    // the frames measured would be those of other screens.
    void Frame() {
        if (const auto game = PVEModule::CurrentGame()) game->KeepUserAlive();
        app.RunFrame();
    }
    bool UserAlive() const { return Vermio::Game::GameManager::Instance().getUserPlayer() != nullptr; }
    int Snakes() const { return static_cast<int>(Vermio::Game::GameManager::Instance().GetPlayerList().size()); }
    void Stop() {
        Tarn::Module::Framework::ModuleManager::Instance().ReleaseAll();
        app.Shutdown();
    }
};

void Run(benchmark::State& state, bool hud, bool paused, bool world = true) {
    GameScene scene;
    if (!scene.Start()) {
        state.SkipWithError("the offscreen window backend or the game did not start");
        return;
    }
    if (!hud) scene.page->gameObject()->SetActive(false);
    if (!world) scene.cam->SetEnabled(false);
    auto game = PVEModule::CurrentGame();
    if (paused) game->m_pause = true;
    // Growth jobs, kill-feed fades and the like that were running end before the count starts.
    for (int i = 0; i < 180; ++i) scene.Frame();
    if (!scene.UserAlive() || scene.page->m_reborenCurrentTime > 0) {
        state.SkipWithError("the user's snake died before the measured frames");
        scene.Stop();
        return;
    }
    const bool trace = TraceWanted();
    g_traceCount = 0;
    g_frame = 0;
    const long long before = g_allocations.load();
    g_tracing = trace;
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame();
        g_frame = ++frames;
    }
    g_tracing = false;
    if (!scene.UserAlive() || scene.page->m_reborenCurrentTime > 0)
        state.SkipWithError("the user's snake died while measured");
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
    if (trace)
        PrintTraces(!world   ? (hud ? "paused, HUD only" : "paused, nothing drawn")
                    : paused ? (hud ? "paused, HUD" : "paused, no HUD")
                             : (hud ? "running, HUD" : "running, no HUD"));
    state.counters["snakes"] = scene.Snakes();
    scene.Stop();
}

void BM_GameFrameWithHud(benchmark::State& state) { Run(state, true, false); }
void BM_GameFrameWithoutHud(benchmark::State& state) { Run(state, false, false); }
void BM_PausedFrameWithHud(benchmark::State& state) { Run(state, true, true); }
void BM_PausedFrameWithoutHud(benchmark::State& state) { Run(state, false, true); }
// The arena not drawn: what is left of a paused frame is the HUD (and the frame's own work,
// which the frame with neither shows).
void BM_PausedHudOnly(benchmark::State& state) { Run(state, true, true, false); }
void BM_PausedNeitherHudNorArena(benchmark::State& state) { Run(state, false, true, false); }

BENCHMARK(BM_GameFrameWithHud)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(1.0);
BENCHMARK(BM_GameFrameWithoutHud)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MinTime(1.0);
BENCHMARK(BM_PausedFrameWithHud)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MinTime(1.0);
BENCHMARK(BM_PausedFrameWithoutHud)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MinTime(1.0);
BENCHMARK(BM_PausedHudOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(1.0);
BENCHMARK(BM_PausedNeitherHudNorArena)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

// Every heap allocation of the process goes through these (glibc's own entry points behind them).
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    CountAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    CountAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    CountAllocation();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    CountAllocation();
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    CountAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    CountAllocation();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
