// The KCP segment on the wire (against hand-built bytes) and the refusal of malformed
// datagrams: each is refused whole, with a log line, and leaves the conversation unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Log.h"
#include "network/kcp/KCP.h"

namespace Tarn::Network {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Head(std::uint32_t conv, std::uint8_t cmd, std::uint8_t frg, std::uint16_t wnd, std::uint32_t ts,
           std::uint32_t sn, std::uint32_t una, std::uint32_t len) {
    Bytes b(KCP::OVERHEAD);
    KCP::EncodeHead({conv, cmd, frg, wnd, ts, sn, una, len}, b.data());
    return b;
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(KcpSegment, HeadIsLittleEndianInProtocolOrder) {
    const Bytes wire = {0x44, 0x33, 0x22, 0x11,   // conv
                        0x51,                     // cmd push
                        0x02,                     // frg
                        0x80, 0x00,               // wnd 128
                        0xE8, 0x03, 0x00, 0x00,   // ts 1000
                        0x05, 0x00, 0x00, 0x00,   // sn 5
                        0x04, 0x00, 0x00, 0x00,   // una 4
                        0x02, 0x00, 0x00, 0x00};  // len 2
    const KCP::SegmentHead head{0x11223344u, KCP::CMD_PUSH, 2, 128, 1000, 5, 4, 2};
    EXPECT_EQ(KCP::DecodeHead(wire.data()), head);
    Bytes encoded(KCP::OVERHEAD);
    KCP::EncodeHead(head, encoded.data());
    EXPECT_EQ(encoded, wire);
}

TEST(KcpSegment, FirstDatagramOfAMessageIsExactlyItsSegment) {
    Bytes out;
    KCP kcp(0x11223344u, [&](const std::uint8_t* d, int n) { out.assign(d, d + n); });
    const std::string hi = "hi";
    ASSERT_EQ(kcp.Send(reinterpret_cast<const std::uint8_t*>(hi.data()), 2), 0);
    // With the congestion window on, the window opens to one segment after the first flush.
    kcp.Update(900);
    EXPECT_TRUE(out.empty());
    kcp.Update(1000);
    const Bytes expected = {0x44, 0x33, 0x22, 0x11, 0x51, 0x00, 0x80, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'h',  'i'};
    EXPECT_EQ(out, expected);
}

TEST(KcpSegment, AHandBuiltPushIsDeliveredAndAcknowledged) {
    Bytes out;
    KCP kcp(1, [&](const std::uint8_t* d, int n) { out.assign(d, d + n); });
    kcp.Update(50);
    const Bytes push = Head(1, KCP::CMD_PUSH, 0, 32, 0x01020304u, 0, 0, 3) + Bytes{'a', 'b', 'c'};
    ASSERT_EQ(kcp.Input(push.data(), static_cast<int>(push.size())), KCP::INPUT_OK);
    std::uint8_t buf[8];
    ASSERT_EQ(kcp.Recv(buf, sizeof buf), 3);
    EXPECT_EQ(std::string(buf, buf + 3), "abc");
    kcp.Update(150);  // the default interval is 100 ms
    // The acknowledgement echoes the push's time stamp and names the next expected sn.
    EXPECT_EQ(out, Head(1, KCP::CMD_ACK, 0, 128, 0x01020304u, 0, 1, 0));
}

TEST(KcpSegment, FragmentsAreReassembledByCountdown) {
    KCP kcp(1, nullptr);
    kcp.Update(0);
    // Three fragments of one message, arriving last first, in one datagram.
    const Bytes d = Head(1, KCP::CMD_PUSH, 0, 32, 0, 2, 0, 1) + Bytes{'z'} + Head(1, KCP::CMD_PUSH, 1, 32, 0, 1, 0, 2) +
                    Bytes{'x', 'y'} + Head(1, KCP::CMD_PUSH, 2, 32, 0, 0, 0, 1) + Bytes{'w'};
    ASSERT_EQ(kcp.Input(d.data(), static_cast<int>(d.size())), KCP::INPUT_OK);
    ASSERT_EQ(kcp.PeekSize(), 4);
    std::uint8_t buf[8];
    ASSERT_EQ(kcp.Recv(buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, buf + 4), "wxyz");
}

// Two receivers that see the same traffic; one also gets a malformed datagram. Afterwards
// both must behave identically: same messages, same datagrams out.
struct Twin {
    Bytes outA, outB;
    KCP a{1, [this](const std::uint8_t* d, int n) { outA.insert(outA.end(), d, d + n); }};
    KCP b{1, [this](const std::uint8_t* d, int n) { outB.insert(outB.end(), d, d + n); }};

    Twin() {
        for (KCP* k : {&a, &b}) {
            k->NoDelay(1, 10, 2, true);
            const std::uint8_t msg[3] = {9, 8, 7};
            k->Send(msg, 3);  // in flight, unacknowledged: an ack or una would change this
            k->Update(100);
        }
        Both(Head(1, KCP::CMD_PUSH, 0, 128, 90, 0, 0, 2) + Bytes{'o', 'k'});
        outA.clear();
        outB.clear();
    }
    void Both(const Bytes& d) {
        ASSERT_EQ(a.Input(d.data(), static_cast<int>(d.size())), KCP::INPUT_OK);
        ASSERT_EQ(b.Input(d.data(), static_cast<int>(d.size())), KCP::INPUT_OK);
    }
};

struct MalformedCase {
    const char* name;
    Bytes datagram;
    int expected;
};

class KcpMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(KcpMalformed, IsRefusedWholeAndChangesNothing) {
    Twin t;
    const Bytes& bad = GetParam().datagram;
    std::vector<std::string> lines;
    const auto previous =
        Engine::Log::SetSink([&](Engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(t.a.Input(bad.data(), static_cast<int>(bad.size())), GetParam().expected);
    Engine::Log::SetSink(previous);
    // Another conversation's datagram is the socket's ordinary raw path and is not logged.
    const bool foreign = GetParam().expected == KCP::INPUT_CONV && bad.size() >= KCP::OVERHEAD;
    EXPECT_EQ(lines.size(), foreign ? 0u : 1u);
    if (!lines.empty()) {
        EXPECT_NE(lines[0].find("KCP::Input()"), std::string::npos) << lines[0];
    }

    EXPECT_EQ(t.a.WaitSnd(), t.b.WaitSnd());
    EXPECT_EQ(t.a.PeekSize(), t.b.PeekSize());
    // A following good datagram is handled the same by both.
    t.Both(Head(1, KCP::CMD_PUSH, 0, 128, 95, 1, 0, 1) + Bytes{'!'});
    for (std::uint32_t now = 110; now < 400; now += 10) {
        t.a.Update(now);
        t.b.Update(now);
    }
    EXPECT_EQ(t.outA, t.outB);
    std::uint8_t bufA[64], bufB[64];
    for (;;) {
        const int na = t.a.Recv(bufA, sizeof bufA);
        const int nb = t.b.Recv(bufB, sizeof bufB);
        ASSERT_EQ(na, nb);
        if (na < 0) break;
        EXPECT_EQ(Bytes(bufA, bufA + na), Bytes(bufB, bufB + nb));
    }
}

const Bytes kFullPush = Head(1, KCP::CMD_PUSH, 0, 128, 95, 1, 0, 2) + Bytes{'h', 'i'};

INSTANTIATE_TEST_SUITE_P(
    Datagrams, KcpMalformed,
    ::testing::Values(
        MalformedCase{"ShortHead", Bytes(kFullPush.begin(), kFullPush.begin() + 23), KCP::INPUT_CONV},
        MalformedCase{"Empty", Bytes{}, KCP::INPUT_CONV},
        MalformedCase{"LengthBeyondDatagram", Head(1, KCP::CMD_PUSH, 0, 128, 95, 1, 0, 100) + Bytes(10, 0x55),
                      KCP::INPUT_LENGTH},
        MalformedCase{"HugeLength", Head(1, KCP::CMD_PUSH, 0, 128, 95, 1, 0, 0xFFFFFFF0u), KCP::INPUT_LENGTH},
        MalformedCase{"AbsurdFragmentCount", Head(1, KCP::CMD_PUSH, 200, 128, 95, 1, 0, 2) + Bytes{'h', 'i'},
                      KCP::INPUT_FRAGMENT},
        MalformedCase{"FragmentCountOfAWholeWindow", Head(1, KCP::CMD_PUSH, 128, 128, 95, 1, 0, 2) + Bytes{1, 2},
                      KCP::INPUT_FRAGMENT},
        MalformedCase{"UnknownCommand", Head(1, 99, 0, 128, 95, 1, 0, 0), KCP::INPUT_COMMAND},
        MalformedCase{"OtherConversation", Head(2, KCP::CMD_PUSH, 0, 128, 95, 1, 0, 2) + Bytes{'h', 'i'},
                      KCP::INPUT_CONV},
        // A good push and an acknowledgement of everything, then a broken segment: none of it counts.
        MalformedCase{"GoodSegmentsThenABadOne",
                      kFullPush + Head(1, KCP::CMD_ACK, 0, 0, 100, 0, 1, 0) +
                          Head(1, KCP::CMD_PUSH, 0, 128, 95, 2, 0, 1000) + Bytes{1, 2},
                      KCP::INPUT_LENGTH},
        MalformedCase{"GoodSegmentThenOtherConversation", kFullPush + Head(7, KCP::CMD_ACK, 0, 0, 100, 0, 1, 0),
                      KCP::INPUT_CONV}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KcpMalformedSanity, TheTwinsDoDivergeOnAGoodDatagram) {
    // Guards the test above: a datagram that is applied must show up in the comparison.
    Twin t;
    const Bytes good = kFullPush + Head(1, KCP::CMD_ACK, 0, 0, 100, 0, 1, 0);
    ASSERT_EQ(t.a.Input(good.data(), static_cast<int>(good.size())), KCP::INPUT_OK);
    EXPECT_NE(t.a.WaitSnd(), t.b.WaitSnd());
}

// The segments of a run of datagrams, as (command, sn) pairs.
std::vector<std::pair<std::uint8_t, std::uint32_t>> Segments(const Bytes& out) {
    std::vector<std::pair<std::uint8_t, std::uint32_t>> segs;
    for (std::size_t i = 0; i + KCP::OVERHEAD <= out.size();) {
        const KCP::SegmentHead head = KCP::DecodeHead(out.data() + i);
        segs.emplace_back(head.cmd, head.sn);
        i += KCP::OVERHEAD + head.len;
    }
    return segs;
}
bool Has(const Bytes& out, std::uint8_t cmd, std::uint32_t sn) {
    for (const auto& s : Segments(out))
        if (s == std::make_pair(cmd, sn)) return true;
    return false;
}

// The receive window is [rcv_nxt, rcv_nxt + rcv_wnd): a push at its last place is kept and
// acknowledged; one at rcv_nxt + rcv_wnd is outside, and acknowledging it would make the
// sender forget data the receiver never kept.
TEST(KcpReceiveWindow, OnlyPushesInsideTheWindowAreAcknowledgedAndKept) {
    for (const std::uint32_t beyond : {KCP::WND_RCV - 1, KCP::WND_RCV}) {
        SCOPED_TRACE(beyond);
        const bool inside = beyond < KCP::WND_RCV;
        Twin t;  // both have received sn 0: the window starts at 1
        const std::uint32_t edge = 1 + beyond;
        const Bytes push = Head(1, KCP::CMD_PUSH, 0, 128, 95, edge, 0, 1) + Bytes{0xE0};
        ASSERT_EQ(t.a.Input(push.data(), static_cast<int>(push.size())), KCP::INPUT_OK);
        t.a.Flush();
        t.b.Flush();
        EXPECT_EQ(Has(t.outA, KCP::CMD_ACK, edge), inside);
        if (!inside) {
            EXPECT_EQ(t.outA, t.outB);  // nothing changed at all
        }

        // The gap before it filled: the edge push is delivered after them only if it was kept.
        std::uint8_t buf[8];
        while (t.a.Recv(buf, sizeof buf) >= 0) {
        }
        int delivered = 0;
        bool edgeArrived = false;
        for (std::uint32_t sn = 1; sn < edge; ++sn) {
            const Bytes fill = Head(1, KCP::CMD_PUSH, 0, 128, 95, sn, 0, 1) + Bytes{0x11};
            ASSERT_EQ(t.a.Input(fill.data(), static_cast<int>(fill.size())), KCP::INPUT_OK);
            for (int n; (n = t.a.Recv(buf, sizeof buf)) >= 0;) {
                ++delivered;
                edgeArrived |= n == 1 && buf[0] == 0xE0;
            }
        }
        EXPECT_EQ(delivered, static_cast<int>(edge - 1) + (inside ? 1 : 0));
        EXPECT_EQ(edgeArrived, inside);
    }
}

// With fast resend set to N, a segment is sent again in the first flush after N later
// segments were acknowledged, long before its time-out.
TEST(KcpFastResend, ComesInTheFlushRightAfterTheConfiguredNumberOfLaterAcks) {
    for (const int resend : {1, 2, 3}) {
        SCOPED_TRACE(resend);
        Bytes out;
        KCP kcp(1, [&](const std::uint8_t* d, int n) { out.insert(out.end(), d, d + n); });
        kcp.NoDelay(1, 10, resend, true);
        for (std::uint8_t i = 0; i < 5; ++i) ASSERT_EQ(kcp.Send(&i, 1), 0);
        kcp.Update(100);
        kcp.Flush();
        ASSERT_EQ(Segments(out).size(), 5u);  // sn 0..4 sent once
        for (std::uint32_t later = 1; later <= 4; ++later) {
            out.clear();
            // The peer acknowledges sn `later` alone (sn 0 was lost), a datagram each.
            const Bytes ack = Head(1, KCP::CMD_ACK, 0, 128, 100, later, 0, 0);
            ASSERT_EQ(kcp.Input(ack.data(), static_cast<int>(ack.size())), KCP::INPUT_OK);
            kcp.Update(100 + later);  // far inside the time-out
            kcp.Flush();
            EXPECT_EQ(Has(out, KCP::CMD_PUSH, 0), static_cast<int>(later) == resend)
                << "after " << later << " later acks";
            if (static_cast<int>(later) == resend) break;
        }
    }
}

}  // namespace
}  // namespace Tarn::Network
