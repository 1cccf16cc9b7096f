// One rendered frame of a single-player game at 1280x720 with SDL's software renderer under the
// offscreen video driver: the arena (the user and computer snakes, food, views, camera) stepped
// and drawn, with the in-game page (HUD) open or hidden, so the HUD's share is the difference.
// Also the heap allocations per frame: of the whole frame, and of a paused game with the HUD
// open (no number changes: the HUD's steady state, goal 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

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

using Vermio::Module::PVE::PVEModule;
using Vermio::UI::PVE::PVEScreens;
using Vermio::UI::PVE::UIPVEGamePage;

struct GameScene {
    Engine::Application app;
    UIPVEGamePage* page = nullptr;

    bool Start() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!app.Init(Engine::AppOptions{.width = 1280, .height = 720, .fixedFps = 60})) return false;
        Engine::Layout::InstallLoader();
        auto* cam = Engine::GameObject::Create("Main Camera")->AddComponent<Engine::Camera>();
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
    void Frame() {
        if (auto* me = Vermio::Game::GameManager::Instance().getUserPlayer()) me->SetInvincible(true);
        app.RunFrame();
    }
    int Snakes() const { return static_cast<int>(Vermio::Game::GameManager::Instance().GetPlayerList().size()); }
    void Stop() {
        Tarn::Module::Framework::ModuleManager::Instance().ReleaseAll();
        app.Shutdown();
    }
};

void Run(benchmark::State& state, bool hud, bool paused) {
    GameScene scene;
    if (!scene.Start()) {
        state.SkipWithError("the offscreen window backend or the game did not start");
        return;
    }
    if (!hud) scene.page->gameObject()->SetActive(false);
    auto game = PVEModule::CurrentGame();
    if (paused) game->m_pause = true;
    for (int i = 0; i < 30; ++i) scene.Frame();
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
    state.counters["snakes"] = scene.Snakes();
    scene.Stop();
}

void BM_GameFrameWithHud(benchmark::State& state) { Run(state, true, false); }
void BM_GameFrameWithoutHud(benchmark::State& state) { Run(state, false, false); }
void BM_PausedFrameWithHud(benchmark::State& state) { Run(state, true, true); }
void BM_PausedFrameWithoutHud(benchmark::State& state) { Run(state, false, true); }

BENCHMARK(BM_GameFrameWithHud)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(1.0);
BENCHMARK(BM_GameFrameWithoutHud)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->MinTime(1.0);
BENCHMARK(BM_PausedFrameWithHud)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->MinTime(1.0);
BENCHMARK(BM_PausedFrameWithoutHud)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
