// One frame of the home page drawn over its lobby arena (two computer snakes on the small map,
// their food and the map), 1280x720, SDL's software renderer under the offscreen video driver.
// The page is opened as vermio --home opens it, in a fresh data folder, and the lobby runs for
// two seconds first so that the snakes have grown and the glyphs are rasterised. Reported: the
// time to draw and present one frame (median of the repetitions).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine/Application.h"
#include "Engine/Backend.h"
#include "arena/GameManager.h"
#include "ui/Home/HomeScreens.h"

namespace {

struct HomeScene {
    Engine::Application app;
    std::filesystem::path dir;

    bool Start() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char pattern[] = "/tmp/vermio-bench-home-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        dir = pattern;
        if (!app.Init(Engine::AppOptions{.dataDir = dir.string(), .width = 1280, .height = 720})) return false;
        if (!Vermio::UI::Home::OpenHomeWithoutLoading()) return false;
        for (int i = 0; i < 120; ++i) app.RunFrame();
        return Vermio::Game::GameManager::Instance().IsRunning();
    }
    ~HomeScene() {
        app.Shutdown();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

void BM_HomePageDrawFrame(benchmark::State& state) {
    HomeScene scene;
    if (!scene.Start()) {
        state.SkipWithError("the home page did not open on the offscreen backend");
        return;
    }
    Engine::Backend* backend = scene.app.backend();
    for (auto _ : state) backend->Render();
}

BENCHMARK(BM_HomePageDrawFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MinTime(0.5);

}  // namespace
