/*
 * Pairs sent keys with their return and collects the delays. Sent queues a key with its time,
 * Applied finds it, removes it and stores the difference, and Summary reads percentiles from the
 * stored delays.
 */
#include "modules/PVP/InputDelayMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vermio::Module::PVP {

void InputDelayMeter::Sent(int vkey, std::int32_t arg, Clock::time_point at) {
    if (m_pending.size() >= MAX_PENDING) m_pending.pop_front();
    m_pending.push_back({vkey, arg, at});
}

std::optional<double> InputDelayMeter::Applied(int vkey, std::int32_t arg, Clock::time_point at) {
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const Pending& p) { return p.vkey == vkey && p.arg == arg; });
    if (it == m_pending.end()) return std::nullopt;
    const double ms = std::chrono::duration<double, std::milli>(at - it->at).count();
    // Keys of the same code sent before this one can no longer come: the stream keeps their order.
    const auto end = std::next(it);
    // With MoveX 5, MoveY 7 and MoveX 9 waiting, the return of MoveX 9 removes both MoveX entries
    // and keeps MoveY 7. Entries behind the match are not touched.
    m_pending.erase(std::remove_if(m_pending.begin(), end, [&](const Pending& p) { return p.vkey == vkey; }), end);
    m_delays.push_back(ms);
    return ms;
}

double InputDelayMeter::Percentile(double p) const {
    if (m_delays.empty()) return 0;
    std::vector<double> sorted = m_delays;
    std::sort(sorted.begin(), sorted.end());
    // Ten delays at p 99 give ceil(9.9) = 10, the last one; p 0 gives rank 0, which is raised to 1
    // below.
    const auto rank = static_cast<std::size_t>(std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * sorted.size()));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

std::string InputDelayMeter::Summary() const {
    char text[96];
    std::snprintf(text, sizeof text, "keys %zu p50 %.1f ms p99 %.1f ms max %.1f ms", Count(), Percentile(50),
                  Percentile(99), Percentile(100));
    return text;
}

}  // namespace Vermio::Module::PVP
