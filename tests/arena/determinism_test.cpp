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
    explicit DrawingViews(GameManager& manager) : gm(manager) {}
    GameManager& gm;
    void CreateView(std::string_view resPath, std::string_view fallback, Entity::Factory::EntityObject& entity,
                    Player::SnakePlayer* parent) override {
        RecordingViews::CreateView(resPath, fallback, entity, parent);
        if (dynamic_cast<NormalFood*>(&entity) != nullptr) {
            gm.ViewRandom().Range(0.3f, 0.4f);
            gm.ViewRandom().Range(0.0f, 360.0f);
        }
    }
};

// Three players steered by a fixed key sequence in a multiplayer arena of a given manager, one
// step at a time (so that several arenas can run interleaved).
class ScriptedArena {
public:
    explicit ScriptedArena(GameManager& manager) : gm(manager) {}

    void Start(int seed) {
        for (std::uint32_t id = 1; id <= 3; ++id) {
            auto data = std::make_shared<Data::PlayerData>();
            data->id = id;
            data->name = "P" + std::to_string(id);
            data->teamId = static_cast<int>(id % 9) + 1;
            data->snakeData.id = static_cast<int>(id) * 5;
            data->snakeData.setCfg(gm.skinCfg.getSkinDataById(data->snakeData.id));
            data->snakeData.m_experience = 62;
            gm.RegPlayerData(data);
        }
        Data::GameParam param;
        param.mode = Data::GameMode::EndlessPVP;
        param.randSeed = seed;
        gm.CreateGame(param, false);
        m_lcg = 12345;
        m_frame = 0;
        for (std::uint32_t id = 1; id <= 3; ++id) gm.InputVKey(Data::GameVKey::CreatePlayer, 0, id);
    }

    void StepOnce() {
        const int f = ++m_frame;
        gm.EnterFrame(f);
        for (std::uint32_t id = 1; id <= 3; ++id) {
            if (Next() % 12 == 0) {
                gm.InputVKey(Data::GameVKey::MoveX, static_cast<float>(Next() % 200) / 100.0f - 1.0f, id);
                gm.InputVKey(Data::GameVKey::MoveY, static_cast<float>(Next() % 200) / 100.0f - 1.0f, id);
            }
            if (Next() % 97 == 0) gm.InputVKey(Data::GameVKey::SpeedUp, Next() % 2 ? 6.0f : 3.0f, id);
            if (f % 200 == 0) gm.InputVKey(Data::GameVKey::CreatePlayer, 0, id);
        }
    }

    int Frame() const { return m_frame; }
    GameManager& gm;

private:
    std::uint32_t Next() {
        m_lcg = m_lcg * 1103515245u + 12345u;
        return (m_lcg >> 8) & 0xFFFF;
    }
    std::uint32_t m_lcg = 12345;
    int m_frame = 0;
};

class Determinism : public ArenaFixture {
protected:
    // The scripted arena for `frames` steps. `render` is called between steps with the step
    // number, to interleave whatever rendering a device does.
    template <typename Render>
    std::uint64_t Run(int seed, int frames, Render&& render) {
        ScriptedArena arena(gm);
        arena.Start(seed);
        while (arena.Frame() < frames) {
            arena.StepOnce();
            render(arena.Frame());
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
    DrawingViews drawing(gm);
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

// A crowded large arena keeps its outcome: long snakes crossing region and grid cells, boosting
// (shedding) and growing, with rendered frames at irregular counts per step (several steps of
// movement between two region upkeeps, or several upkeeps in one step). The engine's source is
// seeded, so the single-player arena repeats itself.
TEST_F(Determinism, GoldenHashOfACrowdedLargeArena) {
    gm.SetMapSizeOverride({Constants::MAP_WIDTH * 2.0f, Constants::MAP_HEIGTH * 2.0f});
    gm.SetFoodMaxOverride(Constants::FOOD_MAX * 4);
    gm.SetStepAllSnakes(true);
    gm.nameCfg.m_currentIndex = 0;
    Engine::Random::InitState(2024);
    Register(1, 1500);
    Data::GameParam param;
    param.mode = Data::GameMode::EndlessPVE;
    gm.CreateGame(param, false);
    gm.CreatePlayerAt(1, gm.Context()->mapSizeHalf);
    for (int i = 0; i < 40; ++i) gm.getMap()->createSnake(-1);
    std::uint32_t r = 7;
    std::uint64_t folded = 0;
    int deaths = 0;
    gm.onPlayerDie.Add([&deaths](std::uint32_t) { ++deaths; });
    for (int f = 1; f <= 1500; ++f) {
        if (SnakePlayer* user = gm.getUserPlayer()) {
            const float a = static_cast<float>(f) * 0.013f;
            user->setDirection({std::cos(a), std::sin(3.0f * a)});
            if (f % 300 == 1) user->DoVKey_Move(Data::GameVKey::SpeedUp, f % 600 == 1 ? 6.0f : 3.0f);
        }
        gm.EnterFrame(f);
        r = r * 1664525u + 1013904223u;
        for (unsigned i = 0; i < (r >> 28) % 3; ++i) gm.RenderFrame(0.02f);
        if (f % 100 == 0) folded = folded * 1099511628211ull ^ HashArena(gm);
        while (gm.GetPlayerList().size() < 41) gm.getMap()->createSnake(-1);
    }
    gm.SetMapSizeOverride({});
    gm.SetFoodMaxOverride(0);
    gm.SetStepAllSnakes(false);
    EXPECT_GT(deaths, 10) << "a busy arena";
    EXPECT_EQ(folded, 17569320756965525817ull) << folded;
}

// Managers of their own, as a server or a test makes them: quiet services, no engine loop.
std::unique_ptr<GameManager> NewManager() {
    auto gm = std::make_unique<GameManager>();
    gm->SetUseEngineLoop(false);
    gm->SetEntityReserve(0, 0, 0);
    EXPECT_TRUE(gm->LoadConfigTables());
    return gm;
}

// Two arenas stepped alternately in one process give, step by step, the hashes each gives alone.
TEST(TwoArenas, SideBySideEachGivesWhatItGivesAlone) {
    constexpr int kFrames = 1500;
    constexpr int kEvery = 50;
    const auto alone = [&](int seed) {
        auto gm = NewManager();
        ScriptedArena arena(*gm);
        arena.Start(seed);
        std::vector<std::uint64_t> hashes;
        while (arena.Frame() < kFrames) {
            arena.StepOnce();
            if (arena.Frame() % kEvery == 0) hashes.push_back(HashArena(*gm));
        }
        gm->ReleaseGame();
        return hashes;
    };
    const std::vector<std::uint64_t> soloA = alone(777), soloB = alone(778);
    ASSERT_NE(soloA.back(), soloB.back());

    auto managerA = NewManager(), managerB = NewManager();
    ScriptedArena a(*managerA), b(*managerB);
    a.Start(777);
    b.Start(778);
    std::vector<std::uint64_t> hashesA, hashesB;
    while (a.Frame() < kFrames) {
        a.StepOnce();
        b.StepOnce();
        if (a.Frame() % kEvery == 0) {
            hashesA.push_back(HashArena(*managerA));
            hashesB.push_back(HashArena(*managerB));
        }
    }
    EXPECT_GT(managerA->FoodCount(), 0);
    EXPECT_GT(managerA->Factory().ListCount(), 0u);
    managerA->ReleaseGame();
    managerB->ReleaseGame();
    EXPECT_EQ(hashesA, soloA);
    EXPECT_EQ(hashesB, soloB);
}

// A manager that played a single-player game before (computer snakes, their records, food
// coloured by the record count) gives a multiplayer arena the hash of a fresh one.
TEST(TwoArenas, AnEarlierSinglePlayerGameLeavesNoTrace) {
    const auto scenario = [](GameManager& gm) {
        ScriptedArena arena(gm);
        arena.Start(4711);
        while (arena.Frame() < 600) arena.StepOnce();
        const std::uint64_t hash = HashArena(gm);
        gm.ReleaseGame();
        return hash;
    };
    auto fresh = NewManager();
    const std::uint64_t expected = scenario(*fresh);

    auto played = NewManager();
    Engine::Random::InitState(99u);
    Data::GameParam single;
    single.mode = Data::GameMode::EndlessPVE;
    played->CreateGame(single, false);
    for (int f = 1; f <= 400; ++f) {
        played->EnterFrame(f);
        played->RenderFrame(0.02f);
    }
    ASSERT_GT(played->PlayerDataCount(), 3) << "the map made computer snakes";
    played->ReleaseGame();
    EXPECT_EQ(scenario(*played), expected);
}

TEST_F(Determinism, GoldenHashOfAFixedScenario) {
    const std::uint64_t hash = Run(20240607, 2000, [](int) {});
    EXPECT_EQ(hash, 12551743524771960514ull) << hash;
}

}  // namespace
