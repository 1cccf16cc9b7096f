// Helpers shared by the lockstep tests: log capture across threads, bounded waiting, hex bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Engine/Log.h"

namespace LockstepTest {

// Captures engine log lines (from every thread) for the duration of a test.
class LogCapture {
public:
    LogCapture() {
        m_previous = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view text) {
            std::lock_guard lock(m_lock);
            m_lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { Engine::Log::SetSink(std::move(m_previous)); }

    bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
    int Count(std::string_view fragment) const {
        std::lock_guard lock(m_lock);
        int n = 0;
        for (const auto& line : m_lines) n += line.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
    int Count(Engine::LogLevel level, std::string_view fragment) const {
        std::lock_guard lock(m_lock);
        int n = 0;
        for (const auto& line : m_lines)
            n += line.level == level && line.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    struct Line {
        Engine::LogLevel level;
        std::string text;
    };
    mutable std::mutex m_lock;
    std::vector<Line> m_lines;
    Engine::Log::Sink m_previous;
};

// Runs step until done() holds; true when done. The limit only catches a hang: loopback takes
// milliseconds, a loaded machine far longer.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

}  // namespace LockstepTest
