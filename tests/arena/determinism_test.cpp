// Multiplayer arenas are a pure function of the seed and the per-frame keys: the same state
// hash whatever the rendering does between steps and whether views exist; and a fixed scenario
// keeps its golden hash in every build (debug and release, gcc and clang).
#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "arena/ArenaHash.h"

#include <cmath>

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

// The touch scan visits only the nodes that can matter, found through an index of node places;
// it must give the same arena as the walk over every node of the regions. A busy single-player
// arena (the engine's source seeded alike), on the normal map and on a large one.
TEST_F(Determinism, IndexedTouchScanMatchesTheLiteralWalk) {
    struct Case {
        float scale;
        int snakes;
        int steps;
    };
    for (const Case c : {Case{1.0f, 20, 600}, Case{3.0f, 60, 200}}) {
        std::vector<std::uint64_t> hashes[2];
        int deaths[2] = {0, 0};
        for (int literal = 0; literal < 2; ++literal) {
            gm.ResetProcessState();
            gm.SetLiteralTouchScan(literal == 1);
            gm.SetMapSizeOverride({Constants::MAP_WIDTH * c.scale, Constants::MAP_HEIGTH * c.scale});
            gm.SetStepAllSnakes(c.scale > 1.0f);
            gm.nameCfg.m_currentIndex = 0;
            Engine::Random::InitState(777);
            Register(1, 900);
            Data::GameParam param;
            param.mode = Data::GameMode::EndlessPVE;
            gm.CreateGame(param, false);
            gm.onPlayerDie.Add([&deaths, literal](std::uint32_t) { ++deaths[literal]; });
            gm.CreatePlayerAt(1, gm.Context()->mapSizeHalf);
            for (int i = 0; i < c.snakes; ++i) gm.getMap()->createSnake(-1);
            for (int f = 1; f <= c.steps; ++f) {
                if (SnakePlayer* user = gm.getUserPlayer()) {
                    const float a = static_cast<float>(f) * 0.03f;
                    user->setDirection({std::cos(a), std::sin(a)});
                } else {
                    gm.CreatePlayerAt(1, gm.Context()->mapSizeHalf);
                }
                gm.EnterFrame(f);
                gm.RenderFrame(0.02f);
                if (f % 10 == 0) hashes[literal].push_back(HashArena(gm));
            }
            gm.ReleaseGame();
        }
        gm.SetLiteralTouchScan(false);
        gm.SetMapSizeOverride({});
        gm.SetStepAllSnakes(false);
        EXPECT_GT(deaths[0], 3) << "a busy arena";
        EXPECT_EQ(deaths[0], deaths[1]);
        ASSERT_EQ(hashes[0].size(), hashes[1].size());
        for (std::size_t i = 0; i < hashes[0].size(); ++i)
            ASSERT_EQ(hashes[0][i], hashes[1][i]) << "scale " << c.scale << " differs from step " << (i + 1) * 10;
    }
}

TEST_F(Determinism, GoldenHashOfAFixedScenario) {
    const std::uint64_t hash = Run(20240607, 2000, [](int) {});
    EXPECT_EQ(hash, 7579535804406908804ull) << hash;
}

}  // namespace
