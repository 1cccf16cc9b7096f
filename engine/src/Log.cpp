/*
 * Sends each log line to one process-wide sink, or to stdout and stderr while none is set.
 */
#include "Engine/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace Engine::Log {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

Sink& CurrentSink() {
    static Sink sink;
    return sink;
}

}  // namespace

void Write(LogLevel level, std::string_view line) {
    // Held through the sink call too, so lines from several threads stay whole; a sink must not
    // log or call SetSink itself, as the mutex is not recursive.
    std::lock_guard lock(SinkMutex());
    if (auto& sink = CurrentSink()) {
        sink(level, line);
        return;
    }
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    if (level != LogLevel::Info) std::fflush(out);
}

Sink SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

}  // namespace Engine::Log
