// Arena frame benchmarks. Each times the whole arena frame (manual timing): the frame step
// (EnterFrame) and the rendered-frame parts (RenderFrame: region upkeep, growth, map routines),
// one of each per iteration. In multiplayer arenas the rendered-frame parts run inside the step
// and RenderFrame does nothing. What a tool does between frames to hold a scene (keeping the user
// alive, topping up the snakes) is not timed.
//
// Run from a release build with --benchmark_repetitions=N to get medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "Engine/Random.h"
#include "arena/ArenaHash.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/entity/NormalFood.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"

// ---- heap allocations: every operator new of the process passes here -------------------------
namespace {
std::atomic<std::uint64_t> g_allocations{0};
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Vermio::Game;
using Player::SnakePlayer;

GameManager& Setup() {
    Tarn::Debuger::EnableLog = false;
    static GameManager manager;  // the benchmarks' own, not the screens' instance
    GameManager& gm = manager;
    if (gm.IsRunning()) gm.ReleaseGame();
    gm.SetUseEngineLoop(false);
    gm.SetStepAllSnakes(false);
    gm.SetMapSizeOverride({});
    // The arena's own tables from the assets: the built-in fallback tables make another arena
    // (every node a key node), and its figures would be taken for this one's.
    static const bool tables = gm.LoadConfigTables();
    if (!tables) {
        std::fprintf(stderr,
                     "bench_arena: the arena's tables did not load from the assets folder "
                     "(run it from its build tree, or set VERMIO_ASSETS)\n");
        std::exit(1);
    }
    Engine::Random::InitState(31337);
    return gm;
}

std::shared_ptr<Data::PlayerData> User(GameManager& gm, int exp) {
    auto data = std::make_shared<Data::PlayerData>();
    data->id = 1;
    data->name = "You";
    data->snakeData.id = 3;
    data->snakeData.setCfg(gm.skinCfg.getSkinDataById(3));
    data->snakeData.m_experience = exp;
    gm.RegPlayerData(data);
    return data;
}

// The user circles around the map's centre and stays alive (reborn when it died).
void KeepUser(GameManager& gm, int frame) {
    SnakePlayer* user = gm.getUserPlayer();
    if (user == nullptr) {
        gm.getUserPlayerData()->snakeData.m_experience = 62;
        gm.getUserPlayerData()->snakeData.nodesNum = 0;
        user = gm.CreatePlayerAt(1, gm.Context()->mapSizeHalf);
    }
    const float a = static_cast<float>(frame) * 0.02f;
    user->setDirection({std::cos(a), std::sin(a)});
    user->SetInvincible(true);
    user->SnakeData().invincibleSeconds = 2;
}

// A full single-player arena: the user and 9 computer snakes, 120 food, warmed up.
void FullArena(GameManager& gm, int warmSteps) {
    Constants::loadingInit = false;
    User(gm, 62);
    Data::GameParam param;
    param.mode = Data::GameMode::EndlessPVE;
    gm.CreateGame(param, false);
    gm.CreatePlayerAt(1, gm.Context()->mapSizeHalf);
    for (int f = 1; f <= warmSteps; ++f) {
        KeepUser(gm, f);
        gm.EnterFrame(f);
        gm.RenderFrame(0.02f);
    }
}

template <typename Fn>
double Seconds(Fn&& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Frame times of one run, for the median frame beside the mean: on a shared machine the mean
// takes every frame another process slowed down, the median far fewer.
class FrameTimes {
public:
    explicit FrameTimes(benchmark::State& state) : m_state(state) {
        m_times.reserve(static_cast<std::size_t>(state.max_iterations));
    }
    template <typename Fn>
    void Time(Fn&& fn) {
        const double t = Seconds(fn);
        m_times.push_back(t);
        m_state.SetIterationTime(t);
    }
    // Counters in microseconds: the median and the fastest tenth's upper bound.
    void Report() {
        if (m_times.empty()) return;
        std::sort(m_times.begin(), m_times.end());
        m_state.counters["median_us"] = m_times[m_times.size() / 2] * 1e6;
        m_state.counters["p10_us"] = m_times[m_times.size() / 10] * 1e6;
    }

private:
    benchmark::State& m_state;
    std::vector<double> m_times;
};

void BM_FullSinglePlayerArenaFrame(benchmark::State& state) {
    GameManager& gm = Setup();
    FullArena(gm, 3000);
    int f = gm.Context()->currentFrameIndex;
    double snakes = 0, food = 0;
    FrameTimes times(state);
    for (auto _ : state) {
        ++f;
        KeepUser(gm, f);
        times.Time([&] {
            gm.EnterFrame(f);
            gm.RenderFrame(0.02f);
        });
        snakes += static_cast<double>(gm.GetPlayerList().size());
        food += gm.FoodCount();
    }
    state.counters["snakes"] = snakes / static_cast<double>(state.iterations());
    state.counters["food"] = food / static_cast<double>(state.iterations());
    times.Report();
    gm.ReleaseGame();
}
BENCHMARK(BM_FullSinglePlayerArenaFrame)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

// One snake at speed 9 circling alone, the whole frame timed, in a single-player and in a
// multiplayer arena. The map is kept from adding computer snakes and random food.
void SingleSnake(benchmark::State& state, Data::GameMode mode) {
    GameManager& gm = Setup();
    Constants::loadingInit = true;  // the body is built at once
    const int exp = static_cast<int>(state.range(0));
    User(gm, exp);
    Data::GameParam param;
    param.mode = mode;
    param.randSeed = 5;
    gm.CreateGame(param, false);
    SnakePlayer* s = gm.CreatePlayerAt(1, gm.Context()->mapSizeHalf);
    s->DoVKey_Move(Data::GameVKey::SpeedUp, 6);
    s->hasEatFood(*gm.AddFood({5, 5}, 1, Entity::Food::NormalFood::TYPE_SPEEDUP_FOOD));
    int f = 0;
    const auto between = [&] {
        const float a = static_cast<float>(f) * 0.035f;  // about 2 degrees a step: a circle of radius 257
        s->setDirection({std::cos(a), std::sin(a)});
        s->SetInvincible(true);
        s->SnakeData().invincibleSeconds = 2;
        gm.getMap()->m_lastActionFrame = f;  // no computer snakes from the step, no random food
        while (gm.GetPlayerList().size() > 1)
            gm.ReleasePlayer(gm.GetPlayerList().back()->Id());  // nor from the map's start
    };
    const auto frame = [&] {
        gm.EnterFrame(f);
        gm.RenderFrame(0.02f);
    };
    for (int i = 0; i < 600; ++i) {
        ++f;
        between();
        frame();
    }
    FrameTimes times(state);
    for (auto _ : state) {
        ++f;
        between();
        times.Time(frame);
    }
    times.Report();
    state.counters["speed"] = s->MoveSpeed();
    state.counters["nodes"] = s->SnakeData().length;
    state.counters["snakes"] = static_cast<double>(gm.GetPlayerList().size());
    gm.ReleaseGame();
}
void BM_SingleSnakeAtSpeed9(benchmark::State& state) { SingleSnake(state, Data::GameMode::EndlessPVE); }
void BM_SingleSnakeAtSpeed9_Multiplayer(benchmark::State& state) { SingleSnake(state, Data::GameMode::EndlessPVP); }
BENCHMARK(BM_SingleSnakeAtSpeed9)
    ->Arg(62)
    ->Arg(5000)
    ->UseManualTime()
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleSnakeAtSpeed9_Multiplayer)
    ->Arg(62)
    ->Arg(5000)
    ->UseManualTime()
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

// Heap allocations per step (frame step and rendered-frame parts) once the arena is warm: its
// pools and lists have grown to what the arena needs (snakes keep their storage in the pool).
void BM_AllocationsPerWarmStep(benchmark::State& state) {
    GameManager& gm = Setup();
    FullArena(gm, 30000);
    int f = gm.Context()->currentFrameIndex;
    std::uint64_t allocations = 0, steps = 0;
    for (auto _ : state) {
        ++f;
        KeepUser(gm, f);
        const std::uint64_t before = g_allocations.load();
        gm.EnterFrame(f);
        gm.RenderFrame(0.02f);
        allocations += g_allocations.load() - before;
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["allocs_total"] = static_cast<double>(allocations);
    gm.ReleaseGame();
}
BENCHMARK(BM_AllocationsPerWarmStep)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// N computer snakes, every one stepped, on a map of N / 50 times the normal area (500 snakes: ten
// times) with random food scaled to the area, in the steady state after 3,000 warm-up frames.
// The snakes that died are replaced between frames (untimed).
class ScaledArena {
public:
    ScaledArena(GameManager& gm, int snakes) : m_gm(gm), m_snakes(snakes) {
        Constants::loadingInit = true;
        const float area = static_cast<float>(snakes) / 50.0f;
        const float k = std::sqrt(area);
        gm.SetMapSizeOverride({Constants::MAP_WIDTH * k, Constants::MAP_HEIGTH * k});
        gm.SetFoodMaxOverride(static_cast<int>(static_cast<float>(Constants::FOOD_MAX) * area));
        gm.SetStepAllSnakes(true);
        // Pools for an arena of this size (the defaults suit the normal one of ten snakes): about a
        // thousand nodes a snake at the peak, food for the map and for the snakes that die.
        gm.SetEntityReserve(static_cast<std::size_t>(snakes) * 1000, static_cast<std::size_t>(snakes) * 8,
                            static_cast<std::size_t>(snakes) * 2);
        Data::GameParam param;
        param.mode = Data::GameMode::EndlessPVE;
        gm.CreateGame(param, false);
        TopUp();
        for (int i = 0; i < 3000; ++i) {
            Frame();
            TopUp();
        }
    }
    ~ScaledArena() {
        m_gm.ReleaseGame();
        m_gm.SetStepAllSnakes(false);
        m_gm.SetMapSizeOverride({});
        m_gm.SetFoodMaxOverride(0);
        m_gm.SetEntityReserve(16384, 2048, 512);
    }
    ScaledArena(const ScaledArena&) = delete;
    ScaledArena& operator=(const ScaledArena&) = delete;
    void Frame() {
        m_gm.EnterFrame(++m_frame);
        m_gm.RenderFrame(0.02f);
    }
    void TopUp() {
        while (static_cast<int>(m_gm.GetPlayerList().size()) < m_snakes) m_gm.getMap()->createSnake(-1);
    }

private:
    GameManager& m_gm;
    int m_snakes;
    int m_frame = 0;
};

void BM_ArenaFrameAtScale(benchmark::State& state) {
    GameManager& gm = Setup();
    ScaledArena arena(gm, static_cast<int>(state.range(0)));
    double stepped = 0, nodes = 0, food = 0;
    std::uint64_t allocations = 0;
    FrameTimes times(state);
    for (auto _ : state) {
        const std::uint64_t before = g_allocations.load();
        times.Time([&] { arena.Frame(); });
        allocations += g_allocations.load() - before;
        stepped += static_cast<double>(gm.LastUpdateSet().size());
        food += gm.FoodCount();
        for (const SnakePlayer* s : gm.GetPlayerList()) nodes += s->SnakeData().length;
        arena.TopUp();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["stepped"] = stepped / n;
    state.counters["nodes_per_snake"] = nodes / stepped;
    state.counters["food"] = food / n;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    times.Report();
}
BENCHMARK(BM_ArenaFrameAtScale)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

// The arena's hash, which a multiplayer game reports every 60 frames: the full single-player
// arena (0) and N snakes at scale, one frame between hashes (untimed), so that every hash reads
// regions that changed since the last one.
void BM_ArenaHash(benchmark::State& state) {
    GameManager& gm = Setup();
    const int snakes = static_cast<int>(state.range(0));
    std::unique_ptr<ScaledArena> scaled;
    int f = 0;
    if (snakes > 0) {
        scaled = std::make_unique<ScaledArena>(gm, snakes);
    } else {
        FullArena(gm, 3000);
        f = 3000;
    }
    FrameTimes times(state);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        if (scaled) {
            scaled->Frame();
            scaled->TopUp();
        } else {
            KeepUser(gm, ++f);
            gm.EnterFrame(f);
            gm.RenderFrame(0.02f);
        }
        times.Time([&] { sum += HashArena(gm); });
    }
    benchmark::DoNotOptimize(sum);
    times.Report();
    if (!scaled) gm.ReleaseGame();
}
BENCHMARK(BM_ArenaHash)->Arg(0)->Arg(500)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
