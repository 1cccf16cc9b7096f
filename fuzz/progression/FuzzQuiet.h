// Log lines are expected by the thousand while fuzzing; they are dropped.
#pragma once

#include "Engine/Log.h"
#include "runtime/Debuger.h"

inline void FuzzQuiet() {
    static const bool once = [] {
        Tarn::Debuger::EnableLog = false;
        Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)once;
}
