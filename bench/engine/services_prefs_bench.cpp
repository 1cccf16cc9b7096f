// What a durable preference write costs on this machine (one synced WAL commit), next to a
// read and to the in-memory store: the price of "every set survives a crash".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Engine/PlayerPrefs.h"

namespace {

struct TempStore {
    std::filesystem::path dir;
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vermio-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        Engine::PlayerPrefs::OpenFile(dir / "prefs.db");
    }
    ~TempStore() {
        Engine::PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
};

void BM_PrefsSetIntDurable(benchmark::State& state) {
    TempStore store;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Engine::PlayerPrefs::SetInt("coinsnum", ++i));
}
BENCHMARK(BM_PrefsSetIntDurable);

void BM_PrefsGetInt(benchmark::State& state) {
    TempStore store;
    Engine::PlayerPrefs::SetInt("coinsnum", 500);
    for (auto _ : state) benchmark::DoNotOptimize(Engine::PlayerPrefs::GetInt("coinsnum"));
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsSetIntMemory(benchmark::State& state) {
    Engine::PlayerPrefs::UseMemoryStore();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Engine::PlayerPrefs::SetInt("coinsnum", ++i));
    Engine::PlayerPrefs::Close();
}
BENCHMARK(BM_PrefsSetIntMemory);

}  // namespace
