// A simulated datagram link between two KCP engines on a virtual clock: fixed latency, seeded
// loss, and reordering by random extra delay. Deterministic for a given seed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/kcp/KCP.h"

namespace Tarn::Network {

// Tests reach the sequence counters to start a conversation just below the 32-bit wrap.
struct KCPTestAccess {
    static void SetSequence(KCP& kcp, std::uint32_t sn) { kcp.m_sndUna = kcp.m_sndNxt = kcp.m_rcvNxt = sn; }
};

namespace Test {

inline std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The nth test message: its index in the first four bytes, then a pattern that depends on it.
inline std::vector<std::uint8_t> MakeMessage(std::uint32_t index, std::size_t size) {
    std::vector<std::uint8_t> m(size);
    for (std::size_t j = 0; j < size; ++j) m[j] = static_cast<std::uint8_t>(index * 131 + j * 7 + 3);
    for (std::size_t j = 0; j < 4 && j < size; ++j) m[j] = static_cast<std::uint8_t>(index >> (8 * j));
    return m;
}

struct LinkOptions {
    int lossPercent = 0;
    int reorderPercent = 0;     // share of datagrams delayed by up to maxExtraDelay
    std::uint32_t latency = 5;  // ms each way
    std::uint32_t maxExtraDelay = 30;
    std::uint64_t seed = 7;
};

class KcpPair {
public:
    struct Datagram {
        std::uint32_t deliverAt;
        std::uint64_t order;
        int to;  // 0 = a, 1 = b
        std::vector<std::uint8_t> bytes;
    };
    // Sees every datagram put on the wire (before loss); returning true drops it.
    using Tap = std::function<bool(int from, const std::vector<std::uint8_t>& bytes, std::uint32_t now)>;

    KcpPair(LinkOptions options, std::uint32_t start = 0, std::uint32_t conv = 1)
        : m_options(options), m_rng(options.seed), m_now(start) {
        for (int side = 0; side < 2; ++side) {
            m_kcp[side] = std::make_unique<KCP>(conv, [this, side](const std::uint8_t* data, int size) {
                Emit(side, std::vector<std::uint8_t>(data, data + size));
            });
            m_kcp[side]->NoDelay(1, 10, 2, true);
            m_kcp[side]->WndSize(128, 128);
        }
    }

    KCP& a() { return *m_kcp[0]; }
    KCP& b() { return *m_kcp[1]; }
    std::uint32_t Now() const { return m_now; }
    std::size_t Sent(int side) const { return m_sent[side]; }
    void SetTap(Tap tap) { m_tap = std::move(tap); }

    // One millisecond: deliver what is due, then update both engines.
    void Step() {
        ++m_now;
        std::vector<Datagram> due;
        auto it = std::partition(m_inFlight.begin(), m_inFlight.end(),
                                 [&](const Datagram& d) { return KCP::TimeDiff(d.deliverAt, m_now) > 0; });
        due.assign(std::make_move_iterator(it), std::make_move_iterator(m_inFlight.end()));
        m_inFlight.erase(it, m_inFlight.end());
        std::sort(due.begin(), due.end(), [](const Datagram& x, const Datagram& y) {
            return x.deliverAt != y.deliverAt ? KCP::TimeDiff(x.deliverAt, y.deliverAt) < 0 : x.order < y.order;
        });
        for (Datagram& d : due) {
            const int rc = m_kcp[d.to]->Input(d.bytes.data(), static_cast<int>(d.bytes.size()));
            if (rc < 0) ++m_refused;
        }
        m_kcp[0]->Update(m_now);
        m_kcp[1]->Update(m_now);
    }

    int Refused() const { return m_refused; }

private:
    void Emit(int from, std::vector<std::uint8_t> bytes) {
        ++m_sent[from];
        if (m_tap && m_tap(from, bytes, m_now)) return;
        if (Chance(m_options.lossPercent)) return;
        std::uint32_t delay = m_options.latency;
        if (Chance(m_options.reorderPercent))
            delay += 1 + static_cast<std::uint32_t>(SplitMix(m_rng) % m_options.maxExtraDelay);
        m_inFlight.push_back({m_now + delay, m_order++, 1 - from, std::move(bytes)});
    }
    bool Chance(int percent) { return percent > 0 && static_cast<int>(SplitMix(m_rng) % 100) < percent; }

    LinkOptions m_options;
    std::uint64_t m_rng;
    std::uint32_t m_now;
    std::uint64_t m_order = 0;
    std::unique_ptr<KCP> m_kcp[2];
    std::vector<Datagram> m_inFlight;
    std::size_t m_sent[2] = {0, 0};
    int m_refused = 0;
    Tap m_tap;
};

}  // namespace Test
}  // namespace Tarn::Network
