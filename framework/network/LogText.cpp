/*
 * Makes outside text printable on one log line, and counts lines per time window so that a flood
 * is held back and its size reported later.
 */
#include "network/LogText.h"

#include <chrono>

#include "runtime/Debuger.h"

namespace Tarn::Network {

std::string LogText(std::string_view text, std::size_t maxBytes) {
    static const char* digits = "0123456789ABCDEF";
    const std::string_view shown = text.substr(0, maxBytes);
    std::string out;
    out.reserve(shown.size() + 8);
    for (const char c : shown) {
        // Where char is signed, UTF-8 bytes would be negative and fall under the test for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            // High half first: 0x1B becomes \x1B.
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    if (shown.size() < text.size()) out += "...(" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool LogLimiter::Allow(std::uint32_t& held) {
    using namespace std::chrono;
    const auto now =
        static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    std::lock_guard lock(m_lock);
    if (Debuger::EnableLog) {
        // Information lines on: the operator asked for every line (each message logs one anyway).
        held = m_held;
        m_held = 0;
        return true;
    }
    if (now - m_windowStartMS >= m_periodMS) {
        m_windowStartMS = now;
        m_inWindow = 0;
    }
    if (m_inWindow >= m_burst) {
        // The count outlives the window. With a burst of 5, 12 calls in one window let 5 through;
        // the first call of the next window reports 7.
        ++m_held;
        held = 0;
        return false;
    }
    ++m_inWindow;
    held = m_held;
    m_held = 0;
    return true;
}

std::string HeldText(std::uint32_t held) {
    return held == 0 ? std::string() : " (" + std::to_string(held) + " similar lines held back)";
}

}  // namespace Tarn::Network
