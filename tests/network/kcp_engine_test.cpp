// KCP between two engines in memory on a virtual clock: delivery under loss and reordering,
// fragmentation, clock and sequence wrap-around, retransmission, fast resend, window probing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kcp_link.h"
#include "network/kcp/KCP.h"

namespace Tarn::Network::Test {
namespace {

struct TransferResult {
    std::size_t delivered = 0;
    std::uint32_t elapsed = 0;
    std::size_t datagramsA = 0, datagramsB = 0;
};

// Sends every message a -> b and reads b until all arrived or maxMs passed; each message must
// arrive once, whole and in order. Then runs on for a while to catch late duplicates.
TransferResult Transfer(KcpPair& pair, const std::vector<std::size_t>& sizes, std::uint32_t maxMs = 120000) {
    TransferResult result;
    const std::uint32_t start = pair.Now();
    std::size_t next = 0;
    std::vector<std::uint8_t> buf;
    auto drain = [&] {
        for (int n; (n = pair.b().PeekSize()) >= 0;) {
            buf.assign(static_cast<std::size_t>(n), 0);
            const int got = pair.b().Recv(buf.data(), n);
            ASSERT_EQ(got, n);
            ASSERT_LT(result.delivered, sizes.size()) << "a message arrived twice or out of nowhere";
            const auto expected = MakeMessage(static_cast<std::uint32_t>(result.delivered), sizes[result.delivered]);
            ASSERT_EQ(buf, expected) << "message " << result.delivered << " damaged or out of order";
            ++result.delivered;
        }
    };
    while (result.delivered < sizes.size() && pair.Now() - start < maxMs) {
        while (next < sizes.size() && pair.a().WaitSnd() < 256) {
            const auto m = MakeMessage(static_cast<std::uint32_t>(next), sizes[next]);
            if (pair.a().Send(m.data(), static_cast<int>(m.size())) != 0) {
                ADD_FAILURE() << "message " << next << " refused";
                return result;
            }
            ++next;
        }
        pair.Step();
        drain();
        if (::testing::Test::HasFatalFailure()) return result;
    }
    result.elapsed = pair.Now() - start;
    for (int i = 0; i < 500; ++i) {
        pair.Step();
        drain();
    }
    result.datagramsA = pair.Sent(0);
    result.datagramsB = pair.Sent(1);
    return result;
}

std::vector<std::size_t> MixedSizes(std::size_t count) {
    // One byte, one segment exactly, one byte over, several segments, the largest message.
    const std::size_t pattern[] = {1, 100, 1376, 1377, 5000, 40, 20000, 700};
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < count; ++i) sizes.push_back(pattern[i % std::size(pattern)]);
    sizes.back() = static_cast<std::size_t>(KCP(1, nullptr).MaxMessageSize());
    return sizes;
}

struct LossCase {
    int loss;
    int reorder;
};

class KcpLossyLink : public ::testing::TestWithParam<LossCase> {};

TEST_P(KcpLossyLink, EveryMessageArrivesOnceWholeAndInOrder) {
    const auto sizes = MixedSizes(300);
    KcpPair pair({.lossPercent = GetParam().loss, .reorderPercent = GetParam().reorder});
    const TransferResult r = Transfer(pair, sizes);
    EXPECT_EQ(r.delivered, sizes.size());
    EXPECT_EQ(pair.Refused(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loss, KcpLossyLink, ::testing::Values(LossCase{0, 0}, LossCase{10, 10}, LossCase{30, 20}),
                         [](const auto& info) { return "loss" + std::to_string(info.param.loss); });

// Wrap-safe comparisons make a conversation's behaviour independent of where the clock or the
// sequence numbers start: a run across the wrap is the same run, datagram for datagram.
struct WrapCase {
    const char* name;
    std::uint32_t clockStart;
    std::uint32_t sequenceStart;
};

class KcpWrapAround : public ::testing::TestWithParam<WrapCase> {};

TEST_P(KcpWrapAround, BehavesExactlyAsFarFromTheWrap) {
    const auto sizes = MixedSizes(120);
    const LinkOptions link{.lossPercent = 10, .reorderPercent = 10, .seed = 99};

    KcpPair reference(link, 1000);
    const TransferResult base = Transfer(reference, sizes);
    ASSERT_EQ(base.delivered, sizes.size());

    KcpPair wrapped(link, GetParam().clockStart);
    KCPTestAccess::SetSequence(wrapped.a(), GetParam().sequenceStart);
    KCPTestAccess::SetSequence(wrapped.b(), GetParam().sequenceStart);
    const TransferResult r = Transfer(wrapped, sizes);
    EXPECT_EQ(r.delivered, sizes.size());
    EXPECT_EQ(r.elapsed, base.elapsed);
    EXPECT_EQ(r.datagramsA, base.datagramsA);
    EXPECT_EQ(r.datagramsB, base.datagramsB);
}

INSTANTIATE_TEST_SUITE_P(Wrap, KcpWrapAround,
                         ::testing::Values(WrapCase{"clock", 0xFFFFFFFFu - 700, 0},
                                           WrapCase{"sequence", 1000, 0xFFFFFFFFu - 40},
                                           WrapCase{"both", 0xFFFFFFFFu - 300, 0xFFFFFFFFu - 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pushes a side put on the wire, as (time, sn) pairs.
struct PushLog {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pushes;
    std::vector<std::uint8_t> commands;
    void Record(const std::vector<std::uint8_t>& bytes, std::uint32_t now) {
        for (std::size_t at = 0; at + KCP::OVERHEAD <= bytes.size();) {
            const KCP::SegmentHead h = KCP::DecodeHead(bytes.data() + at);
            commands.push_back(h.cmd);
            if (h.cmd == KCP::CMD_PUSH) pushes.emplace_back(now, h.sn);
            at += KCP::OVERHEAD + h.len;
        }
    }
    int Count(std::uint8_t cmd) const { return static_cast<int>(std::count(commands.begin(), commands.end(), cmd)); }
};

TEST(KcpRetransmission, TimeOutsBackOffUntilTheLinkIsDeclaredDead) {
    KcpPair pair({});
    PushLog log;
    pair.SetTap([&](int from, const std::vector<std::uint8_t>& bytes, std::uint32_t now) {
        if (from == 0) log.Record(bytes, now);
        return from == 0;  // nothing from a ever arrives
    });
    const auto m = MakeMessage(0, 10);
    ASSERT_EQ(pair.a().Send(m.data(), 10), 0);
    while (pair.Now() < 600000 && !pair.a().IsDeadLink()) pair.Step();

    ASSERT_TRUE(pair.a().IsDeadLink());
    ASSERT_EQ(log.pushes.size(), KCP::DEADLINK);
    std::vector<std::uint32_t> gaps;
    for (std::size_t i = 1; i < log.pushes.size(); ++i) gaps.push_back(log.pushes[i].first - log.pushes[i - 1].first);
    // No-delay back-off: each time-out half as long again as the one before, up to the cap.
    for (std::size_t i = 1; i < gaps.size(); ++i) EXPECT_GE(gaps[i], gaps[i - 1]) << "gap " << i;
    EXPECT_GT(gaps[5], gaps[0] * 5);
    EXPECT_LE(gaps.back(), KCP::RTO_MAX + 10);
    EXPECT_EQ(pair.a().WaitSnd(), 1);
}

TEST(KcpRetransmission, FastResendRepairsALossBeforeTheTimeOut) {
    KcpPair pair({});
    PushLog log;
    bool droppedFirst = false;
    pair.SetTap([&](int from, const std::vector<std::uint8_t>& bytes, std::uint32_t now) {
        if (from != 0) return false;
        log.Record(bytes, now);
        if (!droppedFirst && KCP::DecodeHead(bytes.data()).sn == 0) return droppedFirst = true;
        return false;
    });
    // One message every 20 ms, so that each later one is acknowledged in its own datagram.
    for (std::uint32_t i = 0; i < 5; ++i) {
        const auto m = MakeMessage(i, 10);
        ASSERT_EQ(pair.a().Send(m.data(), 10), 0);
        for (int t = 0; t < 20; ++t) pair.Step();
    }
    std::vector<std::uint32_t> sn0;
    for (const auto& [t, sn] : log.pushes)
        if (sn == 0) sn0.push_back(t);
    ASSERT_GE(sn0.size(), 2u);
    // The first time-out would come RTO_DEF (200 ms) after the first send.
    EXPECT_LT(sn0[1] - sn0[0], KCP::RTO_DEF);
    std::vector<std::uint8_t> buf(64);
    for (std::uint32_t i = 0; i < 5; ++i) {
        ASSERT_EQ(pair.b().Recv(buf.data(), 64), 10) << i;
        EXPECT_EQ(buf[0], i);
    }
}

TEST(KcpWindow, AFullReceiverIsProbedAndTrafficResumesWhenItReads) {
    KcpPair pair({});
    PushLog fromA, fromB;
    pair.SetTap([&](int from, const std::vector<std::uint8_t>& bytes, std::uint32_t now) {
        (from == 0 ? fromA : fromB).Record(bytes, now);
        return false;
    });
    constexpr std::uint32_t kCount = 300;  // more than the receive window holds
    for (std::uint32_t i = 0; i < kCount; ++i) {
        const auto m = MakeMessage(i, 50);
        ASSERT_EQ(pair.a().Send(m.data(), 50), 0);
    }
    // b does not read: its queue fills to its window of 128 and a must stop.
    for (int t = 0; t < 10000; ++t) pair.Step();
    std::uint32_t highest = 0;
    for (const auto& p : fromA.pushes) highest = std::max(highest, p.second);
    EXPECT_EQ(highest, 127u);
    EXPECT_GE(fromA.Count(KCP::CMD_WASK), 1) << "a closed window must be probed";
    EXPECT_GE(fromB.Count(KCP::CMD_WINS), 1) << "a probe must be answered";

    std::vector<std::uint8_t> buf(64);
    std::uint32_t read = 0;
    for (int t = 0; t < 20000 && read < kCount; ++t) {
        while (pair.b().PeekSize() >= 0) {
            buf.resize(64);
            ASSERT_EQ(pair.b().Recv(buf.data(), 64), 50);
            buf.resize(50);
            ASSERT_EQ(buf, MakeMessage(read, 50)) << read;
            ++read;
        }
        pair.Step();
    }
    EXPECT_EQ(read, kCount);
}

TEST(KcpCongestion, TheWindowSwitchDecidesHowMuchTheFirstFlushSends) {
    for (const bool nocwnd : {true, false}) {
        KcpPair pair({});
        PushLog log;
        pair.SetTap([&](int from, const std::vector<std::uint8_t>& bytes, std::uint32_t now) {
            if (from == 0) log.Record(bytes, now);
            return false;
        });
        pair.a().NoDelay(1, 10, 2, nocwnd);
        for (std::uint32_t i = 0; i < 10; ++i) {
            const auto m = MakeMessage(i, 20);
            ASSERT_EQ(pair.a().Send(m.data(), 20), 0);
        }
        // Two flushes, before any acknowledgement can come back. The congestion window starts
        // closed and opens to one segment after the first flush.
        for (int t = 0; t < 11; ++t) pair.Step();
        EXPECT_EQ(log.pushes.size(), nocwnd ? 10u : 1u) << "nocwnd " << nocwnd;
    }
}

TEST(KcpMessages, SizeLimitsMtuAndEmptyMessages) {
    KCP kcp(1, nullptr);
    const int max = kcp.MaxMessageSize();
    EXPECT_EQ(max, 127 * 1376);
    std::vector<std::uint8_t> big(static_cast<std::size_t>(max) + 1);
    EXPECT_LT(kcp.Send(big.data(), max + 1), 0) << "more fragments than a receive window holds";
    EXPECT_EQ(kcp.Send(big.data(), max), 0);
    EXPECT_LT(kcp.Send(nullptr, -1), 0);
    EXPECT_LT(kcp.SetMtu(20), 0);

    // A smaller MTU cuts messages finer and keeps every datagram within it.
    KcpPair pair({});
    std::size_t largest = 0;
    pair.SetTap([&](int, const std::vector<std::uint8_t>& bytes, std::uint32_t) {
        largest = std::max(largest, bytes.size());
        return false;
    });
    ASSERT_EQ(pair.a().SetMtu(500), 0);
    const auto m = MakeMessage(3, 1000);
    ASSERT_EQ(pair.a().Send(m.data(), 1000), 0);
    ASSERT_EQ(pair.a().Send(nullptr, 0), 0);  // an empty message is legal on the wire
    const auto m2 = MakeMessage(4, 10);
    ASSERT_EQ(pair.a().Send(m2.data(), 10), 0);
    for (int t = 0; t < 100; ++t) pair.Step();
    EXPECT_LE(largest, 500u);
    std::vector<std::uint8_t> buf(2000);
    ASSERT_EQ(pair.b().PeekSize(), 1000);
    EXPECT_EQ(pair.b().Recv(buf.data(), 999), -3) << "a buffer too small is refused";
    ASSERT_EQ(pair.b().Recv(buf.data(), 2000), 1000);
    EXPECT_TRUE(std::equal(m.begin(), m.end(), buf.begin()));
    EXPECT_EQ(pair.b().PeekSize(), 0);
    EXPECT_EQ(pair.b().Recv(buf.data(), 2000), 0);
    EXPECT_EQ(pair.b().Recv(buf.data(), 2000), 10) << "the empty message must not block the next";
    EXPECT_EQ(pair.b().Recv(buf.data(), 2000), -1);
}

TEST(KcpTimers, CheckTellsWhenTheNextUpdateIsDue) {
    KCP kcp(1, [](const std::uint8_t*, int) {});
    kcp.NoDelay(1, 10, 2, true);
    EXPECT_EQ(kcp.Check(5000), 5000u) << "never updated: now";
    kcp.Update(5000);
    EXPECT_EQ(kcp.Check(5000), 5010u) << "nothing in flight: the next interval";
    const std::uint8_t byte = 1;
    kcp.Send(&byte, 1);
    kcp.Update(5010);
    const std::uint32_t due = kcp.Check(5011);
    EXPECT_GT(due, 5011u);
    EXPECT_LE(due, 5020u);
    // Across the wrap the same distances hold.
    KCP w(1, [](const std::uint8_t*, int) {});
    w.NoDelay(1, 10, 2, true);
    w.Update(0xFFFFFFFAu);
    EXPECT_EQ(w.Check(0xFFFFFFFAu), 4u);
}

}  // namespace
}  // namespace Tarn::Network::Test
