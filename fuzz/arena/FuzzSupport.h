// Shared by the table fuzzers: log lines are dropped (the loaders log every bad line) and a
// broken rule aborts, so that libFuzzer reports it.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "Engine/Log.h"

namespace ArenaFuzz {

inline void QuietLogs() {
    static const bool once = [] {
        Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)once;
}

#define ARENA_FUZZ_CHECK(cond)                                                           \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

}  // namespace ArenaFuzz
