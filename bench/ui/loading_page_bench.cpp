// Drawing one 1280x720 frame of the loading page with a two-button message box over it, on
// SDL's software renderer under the offscreen video driver. Reported: time per drawn frame
// (median of the repetitions); the frames that lay out texts and upload pictures come first
// and are not measured.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "ui/Common/UIKit.h"
#include "ui/Login/UILoginPage.h"
#include "ui/UIAPI.h"
#include "ui/UIManager.h"

namespace {

void BM_LoadingPageWithMessageBox(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::Application app;
    if (!app.Init(Engine::AppOptions{.width = 1280, .height = 720, .fixedFps = 60})) {
        state.SkipWithError("the offscreen window backend did not start");
        return;
    }
    using Tarn::UI::Framework::UIManager;
    Vermio::UI::Common::UIKit::Install();
    Engine::Layout::RegisterComponent<Vermio::UI::Login::UILoginPage>("UILoginPage");
    Engine::GameObject::Create("Main Camera")->AddComponent<Engine::Camera>()->backgroundColor =
        Engine::Color::FromHex(Vermio::UI::Common::Palette::Night);
    UIManager::Instance().Init("ui/");
    UIManager::Instance().OpenPage("Login/UILoginPage");
    Vermio::UIAPI::ShowMsgBox("Vermio", "Quit Vermio?", "OK|Cancel");
    for (int i = 0; i < 10; ++i) app.RunFrame();
    Engine::Backend* backend = app.backend();
    for (auto _ : state) backend->Render();
    UIManager::Instance().CloseAllLoadedPanels();  // the page releases its warm-up arena
    UIManager::Instance().Reset();
    app.Shutdown();
}

BENCHMARK(BM_LoadingPageWithMessageBox)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->MinTime(0.5);

}  // namespace
