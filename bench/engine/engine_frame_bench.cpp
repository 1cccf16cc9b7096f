// One headless engine frame with 10,000 active objects, each with a component that runs in
// every phase (FixedUpdate, Update, LateUpdate) and moves its Transform, plus a few routines.
// Reported: time per frame (median of the repetitions) and heap allocations per frame, which
// must stay 0 in steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Routine.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"

namespace {

std::atomic<long long> g_allocations{0};

class Mover : public Engine::Component {
public:
    void FixedUpdate() override { m_speed += 0.001f; }
    void Update() override { transform()->localPosition += Engine::Vector2{m_speed, 0} * Engine::Time::deltaTime(); }
    void LateUpdate() override { m_last = transform()->position(); }

private:
    float m_speed = 1;
    Engine::Vector2 m_last;
};

Engine::Routine Ticker(int* ticks) {
    for (;;) {
        co_await Engine::NextFrame{};
        ++*ticks;
    }
}

void BM_EngineFrame10k(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    Engine::HeadlessScope scope;
    // Some hierarchy, as in the game: 100 parents with 99 children each.
    Engine::GameObject* parent = nullptr;
    for (int i = 0; i < objects; ++i) {
        if (i % 100 == 0) parent = nullptr;
        Engine::GameObject* go = Engine::GameObject::Create("node", parent);
        go->AddComponent<Mover>();
        if (!parent) parent = go;
    }
    int ticks = 0;
    for (int i = 0; i < 100; ++i) Engine::StartRoutine(Engine::GameObject::Find("node"), Ticker(&ticks));
    scope.RunFrames(10);  // warm up: Start has run, lists are built

    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        scope.RunFrame();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
    state.counters["objects"] = objects;
    benchmark::DoNotOptimize(ticks);
}

}  // namespace

BENCHMARK(BM_EngineFrame10k)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Counting allocations: every operator new of the process goes through here. (GCC takes the
// malloc/free pairing of these replacements for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
