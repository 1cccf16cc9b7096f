// Multiplayer arenas are a pure function of the seed and the per-frame keys: the same state
// hash whatever the rendering does between steps and whether views exist; and a fixed scenario
// keeps its golden hash in every build (debug and release, gcc and clang).
#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "arena/ArenaHash.h"

namespace {

using namespace ArenaTest;

// Views that ask the views' generator for every food picture, as the real food views do.
struct DrawingViews : RecordingViews {
    void CreateView(std::string_view resPath, std::string_view fallback, Entity::Factory::EntityObject& entity,
                    Player::SnakePlayer* parent) override {
        RecordingViews::CreateView(resPath, fallback, entity, parent);
        if (dynamic_cast<NormalFood*>(&entity) != nullptr) {
            GameManager::Instance().ViewRandom().Range(0.3f, 0.4f);
            GameManager::Instance().ViewRandom().Range(0.0f, 360.0f);
        }
    }
};

class Determinism : public ArenaFixture {
protected:
    // Three players steered by a fixed key sequence for `frames` steps. `render` is called
    // between steps with the step number, to interleave whatever rendering a device does.
    template <typename Render>
    std::uint64_t Run(int seed, int frames, Render&& render) {
        gm.ResetProcessState();
        for (std::uint32_t id = 1; id <= 3; ++id) Register(id, 62, 0, static_cast<int>(id) * 5);
        Data::GameParam param;
        param.mode = Data::GameMode::EndlessPVP;
        param.randSeed = seed;
        gm.CreateGame(param, false);
        std::uint32_t lcg = 12345;
        const auto next = [&] {
            lcg = lcg * 1103515245u + 12345u;
            return (lcg >> 8) & 0xFFFF;
        };
        for (std::uint32_t id = 1; id <= 3; ++id) gm.InputVKey(Data::GameVKey::CreatePlayer, 0, id);
        for (int f = 1; f <= frames; ++f) {
            gm.EnterFrame(f);
            for (std::uint32_t id = 1; id <= 3; ++id) {
                if (next() % 12 == 0) {
                    gm.InputVKey(Data::GameVKey::MoveX, static_cast<float>(next() % 200) / 100.0f - 1.0f, id);
                    gm.InputVKey(Data::GameVKey::MoveY, static_cast<float>(next() % 200) / 100.0f - 1.0f, id);
                }
                if (next() % 97 == 0) gm.InputVKey(Data::GameVKey::SpeedUp, next() % 2 ? 6.0f : 3.0f, id);
                if (f % 200 == 0) gm.InputVKey(Data::GameVKey::CreatePlayer, 0, id);
            }
            render(f);
        }
        const std::uint64_t hash = HashArena(gm);
        gm.ReleaseGame();
        return hash;
    }
};

TEST_F(Determinism, RenderingAndViewsDoNotChangeAMultiplayerArena) {
    const std::uint64_t plain = Run(4711, 3000, [](int) {});
    // Rendered frames at irregular times, several per step or none for a while.
    std::uint32_t r = 99;
    const std::uint64_t rendered = Run(4711, 3000, [&](int) {
        r = r * 1664525u + 1013904223u;
        for (unsigned i = 0; i < (r >> 28) % 4; ++i) gm.RenderFrame(0.001f * static_cast<float>((r >> 12) % 50));
    });
    EXPECT_EQ(plain, rendered);
    // With views bound to every entity, drawing from their own generator; their eating
    // animations end whenever they like.
    DrawingViews drawing;
    gm.SetViews(&drawing);
    const std::uint64_t withViews = Run(4711, 3000, [&](int f) {
        gm.RenderFrame(1.0f / 144);
        if (f % 7 == 0) {
            for (std::uint64_t id : drawing.animations) gm.OnEatAnimationEnd(id);
            drawing.animations.clear();
        }
    });
    gm.SetViews(nullptr);
    EXPECT_EQ(plain, withViews);
    EXPECT_GT(drawing.created.size(), 100u);
    // A different seed is a different arena.
    EXPECT_NE(plain, Run(4712, 3000, [](int) {}));
}

TEST_F(Determinism, GoldenHashOfAFixedScenario) {
    const std::uint64_t hash = Run(20240607, 2000, [](int) {});
    EXPECT_EQ(hash, 7579535804406908804ull) << hash;
}

}  // namespace
