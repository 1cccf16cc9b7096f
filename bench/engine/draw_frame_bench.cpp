// Drawing one 1280x720 frame with SDL's software renderer under the offscreen video driver
// (what CI and screenshots use): 5,000 sprites in the world, turned and scaled like food on
// the arena, and 200 texts on an overlay canvas in several scripts. Reported: time per frame
// (median of the repetitions). The text variant measures the texts alone; the first frames
// rasterise glyphs and are not measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/SpriteFactory.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Text.h"
#include "Engine/Transform.h"

namespace {

using namespace Engine;

struct DrawScene {
    Application app;
    std::vector<std::shared_ptr<Sprite>> sprites;

    bool Start(int spriteCount, int textCount) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!app.Init(AppOptions{.width = 1280, .height = 720})) return false;
        auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->orthographicSize = 300;  // the arena's zoom: 1.2 pixels per unit
        for (int i = 0; i < 12; ++i) {
            SpriteCanvas c(48, 48);
            const Color col =
                Color::FromRGBA8(static_cast<std::uint8_t>(60 + i * 15), static_cast<std::uint8_t>(200 - i * 10), 120);
            c.RadialGradient({24, 24}, 23, col, Color{col.r, col.g, col.b, 0});
            c.FillCircle({24, 24}, 12, col);
            sprites.push_back(c.ToSprite(1));
        }
        std::uint32_t rng = 12345;
        auto next = [&] {
            rng = rng * 1664525u + 1013904223u;
            return static_cast<float>(rng >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < spriteCount; ++i) {
            auto* r = GameObject::Create("Food")->AddComponent<SpriteRenderer>(
                sprites[static_cast<std::size_t>(i) % sprites.size()].get());
            r->transform()->localPosition = {(next() - 0.5f) * 1060, (next() - 0.5f) * 590};
            r->transform()->localRotation = next() * 360;
            r->transform()->localScale = Vector2::one() * (0.3f + next() * 0.4f);
            r->sortingOrder = i % 7;
        }
        static const char* const kTexts[] = {"Viper 3000",  "小青龙 2913", "งูเขียว 2826",
                                             "ニョロ 2739", "Slinky 2652", "金蛇 2565"};
        GameObject* ui = GameObject::Create("Canvas");
        ui->AddComponent<Canvas>();
        for (int i = 0; i < textCount; ++i) {
            auto* t = GameObject::Create("Label", ui)->AddComponent<Text>();
            t->SetText(std::string(kTexts[i % 6]) + " #" + std::to_string(i));
            t->fontSize = 16 + i % 4 * 2;
            t->color = Color::FromRGBA8(255, static_cast<std::uint8_t>(200 + i % 50), 255);
            t->rectTransform()->SetSizeDelta({220, 30});
            t->rectTransform()->SetAnchoredPosition(
                {static_cast<float>(i % 5 * 240 - 480), static_cast<float>(i / 5 % 40 * 17 - 340)});
        }
        for (int i = 0; i < 3; ++i) app.RunFrame();  // uploads, glyph rasterisation, cached copies
        return true;
    }
};

void Run(benchmark::State& state, int sprites, int texts) {
    DrawScene scene;
    if (!scene.Start(sprites, texts)) {
        state.SkipWithError("the offscreen window backend did not start");
        return;
    }
    Backend* backend = scene.app.backend();
    for (auto _ : state) backend->Render();
    state.counters["sprites"] = sprites;
    state.counters["texts"] = texts;
    scene.app.Shutdown();
}

void BM_Draw5000Sprites200Texts(benchmark::State& state) { Run(state, 5000, 200); }
void BM_Draw200Texts(benchmark::State& state) { Run(state, 0, 200); }

BENCHMARK(BM_Draw5000Sprites200Texts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MinTime(0.5);
BENCHMARK(BM_Draw200Texts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.5);

}  // namespace
