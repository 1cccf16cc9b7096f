// FSPFrameClock: the server's frame grid. Frames start just after each boundary of a fixed grid
// of the interval; a late poll runs one frame and skips the missed slots, never catches up.
// The first frame comes one full interval after the start. Ticks are 100 ns.
#pragma once

#include <cstdint>

namespace Tarn::Network::FSPLite::Server {

class FSPFrameClock {
public:
    static constexpr std::int64_t TICKS_PER_MS = 10000;

    void Reset(std::int64_t nowTicks) { m_LogicLastTicks = nowTicks; }
    void SetInterval(std::int64_t ticks) { m_Interval = ticks > 0 ? ticks : 1; }
    std::int64_t Interval() const { return m_Interval; }
    std::int64_t LastTicks() const { return m_LogicLastTicks; }

    // True when a frame is due at nowTicks; the slot start moves to the boundary just passed.
    bool Poll(std::int64_t nowTicks) {
        if (nowTicks - m_LogicLastTicks <= m_Interval) return false;
        m_LogicLastTicks = nowTicks / m_Interval * m_Interval;
        return true;
    }
    // The first tick at which Poll will answer true: how long the server thread may sleep.
    std::int64_t NextDueTicks() const { return m_LogicLastTicks + m_Interval + 1; }

private:
    std::int64_t m_Interval = 666666;  // 66.6666 ms: 15 frames per second
    std::int64_t m_LogicLastTicks = 0;
};

}  // namespace Tarn::Network::FSPLite::Server
