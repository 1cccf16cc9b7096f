// KCPSocket on loopback: messages between two sockets under emulated loss and reordering,
// endpoints and listeners, the raw broadcast path on a loopback broadcast address, disposal;
// KCPProxy's queue draining and SwitchQueue on their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "kcp_link.h"
#include "network/IPUtils.h"
#include "network/KCPProxy.h"
#include "network/KCPSocket.h"
#include "network/SwitchQueue.h"
#include "socket_pump.h"

namespace Tarn::Network {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

using Test::Loopback;
using Test::PumpFor;
using Test::PumpUntil;

// The bytes are copied while the listener runs, so later comparisons do not depend on the buffer
// it was given.
struct Received {
    Bytes bytes;
    IPEndPoint from;
};
// The listener holds a reference to the vector, which must therefore outlive every call of the
// listener.
KCPReceiveListener Collect(std::vector<Received>& into) {
    return [&into](const std::uint8_t* buffer, int size, const IPEndPoint& from) {
        into.push_back({Bytes(buffer, buffer + size), from});
    };
}

struct SocketLossCase {
    int loss;
    int reorder;
};

class KcpSocketLossyLoopback : public ::testing::TestWithParam<SocketLossCase> {};

// SendTo only hands messages over; pumping both sockets is what carries them across, resends
// included. Each message is rebuilt from its index at the end, so a lost, doubled, cut or swapped
// one shows up as a mismatch.
TEST_P(KcpSocketLossyLoopback, EveryMessageArrivesOnceWholeAndInOrder) {
    // Port 0 lets the system choose a free port; both ends use conversation id 1.
    KCPSocket a(0, 1), b(0, 1);
    ASSERT_TRUE(a.IsRunning() && b.IsRunning());
    // The fixed seed gives the emulated link the same random start in every run.
    const LinkConditions link{.sendLossPercent = GetParam().loss, .reorderPercent = GetParam().reorder, .seed = 11};
    a.SetLinkConditions(link);
    b.SetLinkConditions(link);  // acknowledgements are lost and reordered too

    std::vector<Received> got;
    b.AddReceiveListener(Loopback(a.SelfPort()), Collect(got));  // a stray datagram to a reused port is not a's
    // With KCP's default MTU of 1400 bytes and its head of 24, a message of 1376 fills one segment
    // and one of 1377 needs two; the larger sizes need many.
    const std::size_t sizes[] = {1, 100, 1376, 1377, 5000, 40, 20000, 700};
    // Eighty messages over eight sizes send each size ten times; message 9, for example, takes
    // sizes[1] and has 100 bytes.
    constexpr std::uint32_t kCount = 80;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        const Bytes m = Tarn::Network::Test::MakeMessage(i, sizes[i % std::size(sizes)]);
        ASSERT_TRUE(a.SendTo(m.data(), static_cast<int>(m.size()), Loopback(b.SelfPort())));
    }
    // The condition is "at least", so that duplicates also end the wait; the exact count is
    // checked after the extra pumping.
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return got.size() >= kCount; })) << got.size() << " of " << kCount;
    PumpFor({&a, &b}, 150ms);  // late duplicates would show now

    // This one must stop the test, because the loop below indexes got up to kCount.
    ASSERT_EQ(got.size(), kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(got[i].bytes, Tarn::Network::Test::MakeMessage(i, sizes[i % std::size(sizes)])) << "message " << i;
        EXPECT_EQ(got[i].from, Loopback(a.SelfPort()));
    }
}

// The test name is built from the loss alone, so two cases with the same loss would clash even if
// their reordering differed.
INSTANTIATE_TEST_SUITE_P(Loss, KcpSocketLossyLoopback,
                         ::testing::Values(SocketLossCase{0, 0}, SocketLossCase{10, 10}, SocketLossCase{30, 10}),
                         [](const auto& info) { return "loss" + std::to_string(info.param.loss); });

TEST(KcpSocket, RepliesTravelBackToTheSender) {
    KCPSocket client(0, 1), server(0, 1);
    server.AddReceiveListener([&](const std::uint8_t* buffer, int size, const IPEndPoint& from) {
        server.SendTo(buffer, size, from);  // an echo, sent from inside the listener
    });
    // The listener is in place before the first message goes out, so that the echo cannot arrive
    // unheard.
    std::vector<Received> back;
    client.AddReceiveListener(Loopback(server.SelfPort()), Collect(back));
    ASSERT_TRUE(client.SendTo("ping", Loopback(server.SelfPort())));
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return !back.empty(); }));
    EXPECT_EQ(std::string(back[0].bytes.begin(), back[0].bytes.end()), "ping");

    // The traffic counters see every datagram, heads and acknowledgements included: once the
    // last acknowledgement has landed, what one end sent is what the other received.
    PumpFor({&client, &server}, 200ms);
    // These are references to the live counters, not copies: the receive threads go on changing
    // them while settled() compares the two sides.
    const SocketTraffic& c = client.Traffic();
    const SocketTraffic& s = server.Traffic();
    // Nothing is sent without an update: the receive threads only have to catch up.
    const auto settled = [&] {
        return c.bytesSent == s.bytesReceived && s.bytesSent == c.bytesReceived &&
               c.datagramsSent == s.datagramsReceived && s.datagramsSent == c.datagramsReceived;
    };
    // Up to 500 pauses of 10 ms, about five seconds; if the counters have not met by then, the
    // comparisons below fail and show the values.
    for (int i = 0; i < 500 && !settled(); ++i) std::this_thread::sleep_for(10ms);
    // One segment head of 24 bytes plus the four bytes of "ping" is the least that can have been
    // sent.
    EXPECT_GE(c.bytesSent.load(), 24u + 4u);
    EXPECT_GE(c.datagramsSent.load(), 2u);  // the message and the acknowledgement of the echo
    EXPECT_EQ(c.bytesSent.load(), s.bytesReceived.load());
    EXPECT_EQ(c.datagramsSent.load(), s.datagramsReceived.load());
    EXPECT_EQ(s.bytesSent.load(), c.bytesReceived.load());
    EXPECT_EQ(s.datagramsSent.load(), c.datagramsReceived.load());
}

TEST(KcpSocket, InvalidEndpointsAreRefusedWithoutCreatingPeers) {
    KCPSocket s(0, 1);
    const IPEndPoint invalid[] = {
        {},                                   // none
        Loopback(0),                          // port 0
        {IPAddress::IPv4(0, 0, 0, 0), 4000},  // the any-address
        {IPAddress::Parse("::"), 4000},
        Loopback(70000),
    };
    // Each endpoint must be refused in all three ways, and the peer count afterwards shows that
    // none of the attempts left a proxy behind.
    for (const IPEndPoint& ep : invalid) {
        EXPECT_FALSE(KCPSocket::IsValidKcpIPEndPoint(ep)) << ep.ToString();
        EXPECT_FALSE(s.SendTo("x", ep)) << ep.ToString();
        EXPECT_EQ(s.GetKcp(ep), nullptr) << ep.ToString();
    }
    EXPECT_EQ(s.PeerCount(), 0u);
    // Port 1 is the lowest one accepted; it stands right next to the refused port 0.
    EXPECT_TRUE(KCPSocket::IsValidKcpIPEndPoint(Loopback(1)));
}

TEST(KcpSocket, ListenersPerPeerAndForEveryPeer) {
    KCPSocket server(0, 1), alice(0, 1), bob(0, 1);
    std::vector<Received> any, fromAlice, viaInvalid;
    // The handle is kept because it is what names this listener when it is removed further down.
    const auto anyHandle = server.AddReceiveListener(Collect(any));
    server.AddReceiveListener(Loopback(alice.SelfPort()), Collect(fromAlice));
    // An invalid endpoint puts the listener on the any-endpoint list.
    const auto invalidHandle = server.AddReceiveListener(Loopback(0), Collect(viaInvalid));
    EXPECT_EQ(server.PeerCount(), 1u) << "only alice's proxy, made by adding her listener";

    ASSERT_TRUE(alice.SendTo("from alice", Loopback(server.SelfPort())));
    ASSERT_TRUE(bob.SendTo("from bob", Loopback(server.SelfPort())));
    // Two messages are expected on the any-endpoint list, one from each client; the listener tied
    // to alice's endpoint must have seen just hers.
    ASSERT_TRUE(PumpUntil({&server, &alice, &bob}, [&] { return any.size() >= 2; }));
    EXPECT_EQ(fromAlice.size(), 1u);
    EXPECT_EQ(viaInvalid.size(), 2u);
    EXPECT_EQ(server.PeerCount(), 2u) << "bob's first datagram made his proxy";
    // The second argument false asks for a look-up only, so the query itself cannot create the
    // proxy it is meant to find.
    EXPECT_NE(server.GetKcp(Loopback(bob.SelfPort()), false), nullptr);
    EXPECT_EQ(server.GetKcp(Loopback(1), false), nullptr) << "unknown endpoint, no auto-add";
    EXPECT_EQ(server.PeerCount(), 2u);

    server.RemoveReceiveListener(anyHandle);
    // Removal takes the same invalid endpoint as the adding did, and so reaches the same
    // any-endpoint list.
    server.RemoveReceiveListener(Loopback(0), invalidHandle);
    ASSERT_TRUE(bob.SendTo("again", Loopback(server.SelfPort())));
    // Pumped for a fixed time, as there is nothing to wait for: a listener still attached would
    // raise its count from 2 to 3.
    PumpFor({&server, &bob}, 150ms);
    EXPECT_EQ(any.size(), 2u);
    EXPECT_EQ(viaInvalid.size(), 2u);

    // A closed conversation starts afresh: its listeners are gone, the next datagram makes a new one.
    server.CloseKcp(Loopback(alice.SelfPort()));
    // Only alice's proxy is gone; the one left is bob's.
    EXPECT_EQ(server.PeerCount(), 1u);
}

class RawBroadcast : public ::testing::Test {
protected:
    void SetUp() override { IPUtils::SetBroadcastAddress("127.0.0.2"); }
    // The broadcast address is shared by the process, so the configured one is put back for the
    // tests that follow.
    void TearDown() override { IPUtils::ReloadSettings(); }
};

TEST_F(RawBroadcast, DatagramsOfAHeadOrMoreArriveWholeShorterOnesAreDropped) {
    KCPSocket sender(0, 1), listener(0, 1);
    sender.SetEnableBroadcast(true);
    EXPECT_TRUE(sender.EnableBroadcast());
    std::vector<Received> got;
    listener.AddReceiveListener(Collect(got));

    // A broadcast still goes to one port, so the listener's own port has to be named.
    const IPEndPoint broadcast{IPUtils::BroadcastAddress(), listener.SelfPort()};
    ASSERT_TRUE(IPUtils::IsBroadcast(broadcast.address));
    // One byte less than the 24 of a segment head, the largest size that must be dropped.
    const Bytes tooShort(23, 0xA5);
    Bytes head(24, 0xA6), longer(600, 0xA7);
    head[0] = 0x0A;  // not this socket's conversation id (1, little-endian)
    // The bytes change from one to the next, so a shifted or cut datagram would not compare equal.
    // They begin 2, 5, 8, 11, which is not conversation id 1 either.
    for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<std::uint8_t>(i * 3 + 2);
    // Sending succeeds even for the short datagram: it is missing only on the receiving side.
    EXPECT_TRUE(sender.SendTo(tooShort.data(), 23, broadcast));
    EXPECT_TRUE(sender.SendTo(head.data(), 24, broadcast));
    EXPECT_TRUE(sender.SendTo(longer.data(), 600, broadcast));
    ASSERT_TRUE(PumpUntil({&sender, &listener}, [&] { return got.size() >= 2; }));
    // The short datagram was sent first; this extra time gives it a last chance to turn up
    // wrongly.
    PumpFor({&sender, &listener}, 100ms);

    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, head);
    EXPECT_EQ(got[1].bytes, longer);
    EXPECT_EQ(got[0].from.port, sender.SelfPort());
    EXPECT_EQ(sender.PeerCount(), 0u) << "the raw path uses no conversation";
}

TEST(KcpSocket, DisposeStopsEverything) {
    KCPSocket s(0, 1);
    ASSERT_TRUE(s.IsRunning());
    ASSERT_GT(s.SelfPort(), 0);
    // Sending creates the proxy at once, whether or not anything listens on that port, which gives
    // Dispose a peer to clear.
    s.SendTo("x", Loopback(9));
    EXPECT_EQ(s.PeerCount(), 1u);
    s.Dispose();
    EXPECT_FALSE(s.IsRunning());
    EXPECT_EQ(s.SelfPort(), 0);
    EXPECT_EQ(s.PeerCount(), 0u);
    EXPECT_FALSE(s.SendTo("x", Loopback(9)));
    s.Update();  // nothing to do, nothing to crash
    // A second Dispose must do no harm.
    s.Dispose();
}

TEST(KcpSocket, APortInUseGivesASocketThatIsNotRunning) {
    KCPSocket first(0, 1);
    // The first socket still holds the port, so the second cannot bind it. The constructor does
    // not throw; the failure is seen through IsRunning and a port of 0.
    KCPSocket second(first.SelfPort(), 1);
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(second.SelfPort(), 0);
    EXPECT_FALSE(second.SendTo("x", Loopback(first.SelfPort())));
    EXPECT_EQ(second.LogTag(), "KCPSocket");
    // The tag joins the port and the conversation id with a dash: the 1 is the id, not a negative
    // number. A socket without a port has the bare name.
    EXPECT_EQ(first.LogTag(), "KCPSocket[" + std::to_string(first.SelfPort()) + "-1]");
}

TEST(KcpSocket, SelfEndPointFollowsTheLanAddress) {
    KCPSocket s(0, 1);
    // The device's own address is shared by the whole process; it is kept here and put back at the
    // end.
    const std::string saved = IPUtils::SelfIP();
    IPUtils::SetSelfIP("127.0.0.20");
    EXPECT_EQ(s.SelfEndPoint(), IPEndPoint::Parse("127.0.0.20", s.SelfPort()));
    IPUtils::SetSelfIP("127.0.0.5");
    // The same socket gives the new address at once, so the endpoint is worked out at each call
    // and not stored at construction.
    EXPECT_EQ(s.SelfEndPoint().ToString(), "127.0.0.5:" + std::to_string(s.SelfPort()));
    IPUtils::SetSelfIP("");
    EXPECT_TRUE(s.SelfEndPoint().IsNone());
    IPUtils::SetSelfIP(saved);
}

// --- the proxy's queue, without sockets or threads

Bytes Raw(std::uint8_t tag, std::size_t size = 30) {
    // The tag fills the whole datagram and the next line overwrites the first byte, so listeners
    // read the tag from byte 1. The default of 30 bytes is above the 24-byte minimum.
    Bytes b(size, tag);
    b[0] = 0xEE;  // another conversation: handed over raw
    return b;
}

// Calls DoReceiveInThread and Update from one thread to fix the order. The first update delivers 1
// and stops there with 2 waiting; 3, which arrives later, is delivered by the second update, and 2
// only by the third. The 23-byte datagram never shows up as a 9.
TEST(KcpProxy, DatagramsBehindARawOneWaitAndComeAfterLaterArrivals) {
    KCPProxy proxy(1, Loopback(9), -1);
    std::vector<std::uint8_t> order;
    proxy.AddReceiveListener([&](const std::uint8_t* buffer, int, const IPEndPoint&) { order.push_back(buffer[1]); });
    const Bytes r1 = Raw(1), r2 = Raw(2), r3 = Raw(3), shortOne = Raw(9, 23);
    proxy.DoReceiveInThread(shortOne.data(), 23);
    proxy.DoReceiveInThread(r1.data(), 30);
    proxy.DoReceiveInThread(r2.data(), 30);
    proxy.Update(0);
    EXPECT_EQ(order, (std::vector<std::uint8_t>{1}));
    proxy.DoReceiveInThread(r3.data(), 30);
    proxy.Update(1);
    EXPECT_EQ(order, (std::vector<std::uint8_t>{1, 3}));
    proxy.Update(2);
    EXPECT_EQ(order, (std::vector<std::uint8_t>{1, 3, 2}));
}

TEST(KcpProxy, AFullQueueDropsInsteadOfGrowing) {
    KCPProxy proxy(1, Loopback(9), -1);
    int delivered = 0;
    proxy.AddReceiveListener([&](const std::uint8_t*, int, const IPEndPoint&) { ++delivered; });
    const Bytes r = Raw(1);
    // Nothing is updated while these are queued, so the last ten find the queue full and are
    // dropped.
    for (std::size_t i = 0; i < KCPProxy::RECV_QUEUE_LIMIT + 10; ++i) proxy.DoReceiveInThread(r.data(), 30);
    // Each raw datagram ends a drain and the rest wait an update more: two updates each.
    for (std::size_t i = 0; i < 2 * (KCPProxy::RECV_QUEUE_LIMIT + 10); ++i) proxy.Update(static_cast<std::uint32_t>(i));
    // An exact match: fewer would mean that queued datagrams were lost, more that the limit was
    // not kept.
    EXPECT_EQ(delivered, static_cast<int>(KCPProxy::RECV_QUEUE_LIMIT));
}

// One thread only pushes while the other switches and pops. Each value popped must equal the
// running count, so a lost, repeated or swapped one fails at once.
TEST(SwitchQueue, HandsOverInOrderAcrossThreads) {
    SwitchQueue<std::uint32_t> queue;
    constexpr std::uint32_t kCount = 20000;
    std::thread producer([&] {
        for (std::uint32_t i = 0; i < kCount; ++i) queue.Push(i);
    });
    std::uint32_t next = 0;
    // The time limit turns a lost value into a failed test instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (next < kCount && std::chrono::steady_clock::now() < deadline) {
        // Makes what the producer has pushed so far available to Pop. It is called again only
        // after the inner loop has emptied the previous batch.
        queue.Switch();
        while (!queue.Empty()) ASSERT_EQ(queue.Pop(), next++);
    }
    // The producer uses the queue by reference, so it must have ended before the queue goes out of
    // scope.
    producer.join();
    EXPECT_EQ(next, kCount);
}

TEST(SwitchQueue, LimitsAndClear) {
    SwitchQueue<int> queue(2);
    // The callable fills the new element, and the second argument is the length at which a push is
    // refused: two fit, the third returns false.
    EXPECT_TRUE(queue.PushWith([](int& v) { v = 1; }, 2));
    EXPECT_TRUE(queue.PushWith([](int& v) { v = 2; }, 2));
    EXPECT_FALSE(queue.PushWith([](int& v) { v = 3; }, 2));
    queue.Switch();
    EXPECT_EQ(queue.ConsumeCount(), 2u);
    EXPECT_EQ(queue.Pop(), 1);
    queue.Push(4);
    // At this point 2 is still waiting to be popped and 4 has been pushed but not switched. Clear
    // must drop both, or the Switch after it would bring 4 forward.
    queue.Clear();
    queue.Switch();
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace Tarn::Network
