// Guards for log lines that carry what peers sent. Outside text is escaped and cut before it is
// logged, so a peer can neither forge a line (newline, ESC) nor fill the disk with one; lines a
// peer can cause at will go through a LogLimiter, so a flood costs a few lines per second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace Tarn::Network {

// Control characters (below 0x20, 0x7F) and backslashes as \xNN / \\; at most maxBytes of the
// text, then "...(N bytes)". Other bytes, UTF-8 included, stay as they are.
std::string LogText(std::string_view text, std::size_t maxBytes = 96);

// Lets `burst` lines through per `periodMS` (any thread) while information lines are off
// (Debuger::EnableLog false, the server's --quiet); with them on every line goes, as each
// message logs lines of its own then. A line let through after others were held back carries
// their number: Allow returns true and sets `held`.
class LogLimiter {
public:
    explicit LogLimiter(int burst = 5, std::uint32_t periodMS = 1000) : m_burst(burst), m_periodMS(periodMS) {}
    bool Allow(std::uint32_t& held);
    bool Allow() {
        std::uint32_t held = 0;
        return Allow(held);
    }

private:
    std::mutex m_lock;
    int m_burst;
    std::uint32_t m_periodMS;
    std::uint64_t m_windowStartMS = 0;
    int m_inWindow = 0;
    std::uint32_t m_held = 0;
};

// " (N similar lines held back)" when held > 0, else empty: appended to the line let through.
std::string HeldText(std::uint32_t held);

}  // namespace Tarn::Network
