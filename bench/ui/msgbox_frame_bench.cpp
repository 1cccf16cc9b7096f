// One 1280x720 frame with the message box over a page, drawn by SDL's software renderer under
// the offscreen video driver: the UI framework's demonstration page (cards, kit pieces, a
// 30-row recycling list) with the two-button pause box over it, and the page alone for the
// ratio. Reported: the median time to draw and present the frame (the loop's own frame waits
// at 60 per second, so whole frames would measure the pacing). The first frames upload the
// generated textures and rasterise the glyphs and are not measured.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Engine/Application.h"
#include "Engine/Backend.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "ui/Common/UIKit.h"
#include "ui/Demo/UIDemoPage.h"
#include "ui/UIAPI.h"
#include "ui/UIManager.h"

namespace {

using Tarn::UI::Framework::UIManager;

struct MsgBoxScene {
    Engine::Application app;

    bool Start(bool withBox) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!app.Init(Engine::AppOptions{.width = 1280, .height = 720})) return false;
        Vermio::UI::Common::UIKit::Install();
        Vermio::UI::Demo::UIDemoPage::Register();
        Engine::GameObject::Create("Main Camera")->AddComponent<Engine::Camera>()->backgroundColor =
            Engine::Color::FromHex(Vermio::UI::Common::Palette::Night);
        UIManager::Instance().Reset();
        UIManager::Instance().Init("ui/");
        UIManager::Instance().OpenPage("Demo/UIDemoPage");
        if (!UIManager::Instance().currentPage()) return false;
        if (withBox && !Vermio::UIAPI::ShowMsgBox("暂停", "是否退出这一局游戏？", "确定退出|继续游戏")) return false;
        for (int i = 0; i < 5; ++i) app.RunFrame();
        return true;
    }
};

void Draw(benchmark::State& state, bool withBox) {
    MsgBoxScene scene;
    if (!scene.Start(withBox)) {
        state.SkipWithError("the offscreen window backend or the demo page did not start");
        return;
    }
    Engine::Backend* backend = scene.app.backend();
    for (auto _ : state) backend->Render();
    scene.app.Shutdown();
}

void BM_DrawMsgBoxOverPage(benchmark::State& state) { Draw(state, true); }
void BM_DrawPageAlone(benchmark::State& state) { Draw(state, false); }

BENCHMARK(BM_DrawMsgBoxOverPage)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MinTime(0.5);
BENCHMARK(BM_DrawPageAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.5);

}  // namespace
