// Engine log: the one place every layer's log lines end up.
// Lines go to standard error (warnings, errors) or standard output (information); a test or
// tool can install its own sink to capture them. Thread-safe: the network threads log too.
#pragma once

#include <functional>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {

using Sink = std::function<void(LogLevel, std::string_view)>;

void Write(LogLevel level, std::string_view line);  // one complete line, without newline
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }

// Replaces the sink (an empty one restores the default); returns the previous sink.
Sink SetSink(Sink sink);

}  // namespace Log
}  // namespace Engine
