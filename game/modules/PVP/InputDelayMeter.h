// InputDelayMeter: how long this player's own keys take from being sent to the lockstep server
// to being applied by the arena (the executed frame that carries them comes back through the
// server and the client's frame buffer). It only watches: nothing it does reaches the arena.
//
// A key is matched by its code and argument: the session sends a key only when its value
// changed, so one code's sent values arrive in order and a value is never sent twice in a row.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Vermio::Module::PVP {

class InputDelayMeter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t MAX_PENDING = 256;  // keys in flight; older ones are forgotten

    void Sent(int vkey, std::int32_t arg, Clock::time_point at);
    // A key of this player applied at `at`: its delay in milliseconds; none when no such key is
    // waiting (sent before the meter ran, or forgotten).
    std::optional<double> Applied(int vkey, std::int32_t arg, Clock::time_point at);

    std::size_t Count() const { return m_delays.size(); }
    // Nearest-rank percentile (0 < p <= 100) of the measured delays, in ms; 0 when none.
    double Percentile(double p) const;
    std::string Summary() const;  // "keys N p50 X ms p99 Y ms max Z ms"

private:
    struct Pending {
        int vkey;
        std::int32_t arg;
        Clock::time_point at;
    };
    std::deque<Pending> m_pending;
    std::vector<double> m_delays;
};

}  // namespace Vermio::Module::PVP
