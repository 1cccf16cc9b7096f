// KCPSocket's peer table under traffic from strangers: who becomes a peer, a new conversation on
// a port an earlier program used, the table's cap, and the bounds on a peer's queues.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/IPUtils.h"
#include "network/KCPProxy.h"
#include "network/KCPSocket.h"
#include "network/kcp/KCP.h"
#include "socket_pump.h"

namespace Tarn::Network {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

using Test::Loopback;
using Test::PumpUntil;

// One datagram from a fresh port of 127.0.0.1.
void SendFromFreshPort(int port, const Bytes& data) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
}

Bytes FirstSegment(std::uint32_t conv) {
    KCP::SegmentHead head;
    head.conv = conv;
    head.cmd = KCP::CMD_PUSH;
    head.wnd = 128;
    head.ts = KCPSocket::GetClockMS();
    head.len = 1;
    Bytes out(KCP::OVERHEAD + 1, 'x');
    KCP::EncodeHead(head, out.data());
    return out;
}

TEST(KcpSocketPeers, OnlyWellFormedSegmentsOfTheConversationMakeAPeer) {
    KCPSocket server(0, 1);
    int raw = 0;
    server.AddReceiveListener([&raw](const std::uint8_t*, int, const IPEndPoint&) { ++raw; });
    struct Case {
        const char* what;
        Bytes datagram;
        bool peer;
    };
    Bytes cut = FirstSegment(1);
    cut.pop_back();  // its length passes the end
    const std::vector<Case> cases = {
        {"one byte", Bytes{1}, false},
        {"a large datagram of junk", Bytes(3000, 0xEE), false},
        {"a segment of another conversation", FirstSegment(2), false},
        {"a cut segment", cut, false},
        {"a first segment", FirstSegment(1), true},
    };
    for (const Case& c : cases) {
        const std::size_t before = server.PeerCount();
        SendFromFreshPort(server.SelfPort(), c.datagram);
        std::this_thread::sleep_for(20ms);
        server.Update();
        EXPECT_EQ(server.PeerCount(), before + (c.peer ? 1 : 0)) << c.what;
    }
    // The three of 24 bytes and more that are not ours reach the listeners without a peer, and
    // so does the first segment's message.
    EXPECT_EQ(raw, 4);
}

TEST(KcpSocketPeers, ANewConversationOnAReusedPortIsTakenAsNew) {
    KCPSocket server(0, 1);
    server.AddReceiveListener([&server](const std::uint8_t* buffer, int size, const IPEndPoint& from) {
        server.SendTo(buffer, size, from);  // an echo
    });
    int port = 0;
    for (int run = 0; run < 5; ++run) {
        KCPSocket client(Loopback(port), 1);
        ASSERT_TRUE(client.IsRunning());
        port = client.SelfPort();
        std::string echoed;
        client.AddReceiveListener([&echoed](const std::uint8_t* buffer, int size, const IPEndPoint&) {
            echoed.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
        });
        const std::string message = "run " + std::to_string(run);
        ASSERT_TRUE(client.SendTo(message, Loopback(server.SelfPort())));
        ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return !echoed.empty(); })) << "run " << run;
        EXPECT_EQ(echoed, message);
        // The program ends once its conversation is done: the echo acknowledged. Ended earlier,
        // the server's resend of the echo would be the next program's first message.
        ASSERT_TRUE(
            PumpUntil({&server, &client}, [&] { return server.GetKcp(Loopback(port), false)->Kcp().WaitSnd() == 0; }));
    }
    EXPECT_EQ(server.PeerCount(), 1u);
    EXPECT_EQ(server.GetKcp(Loopback(port), false)->ConversationResets(), 4u);
}

// One-way traffic: the peer never acknowledges anything of ours, so only the first segment's
// bytes tell a resend of it (its acknowledgement lost) from a new program's first segment.
TEST(KcpSocketPeers, AResentFirstSegmentIsNotANewConversation) {
    KCPSocket server(0, 1);
    std::vector<std::string> got;
    server.AddReceiveListener([&got](const std::uint8_t* buffer, int size, const IPEndPoint&) {
        got.emplace_back(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    });
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(server.SelfPort()));
    const std::uint32_t t0 = KCPSocket::GetClockMS();
    const auto send = [&](std::uint32_t sn, std::uint32_t ts, char c) {
        KCP::SegmentHead head;
        head.conv = 1;
        head.cmd = KCP::CMD_PUSH;
        head.wnd = 128;
        head.ts = ts;
        head.sn = sn;
        head.len = 1;
        Bytes out(KCP::OVERHEAD + 1, static_cast<std::uint8_t>(c));
        KCP::EncodeHead(head, out.data());
        ::sendto(fd, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    send(0, t0, 'a');
    send(1, t0 + 10, 'b');
    ASSERT_TRUE(PumpUntil({&server}, [&] { return got.size() == 2; })) << got.size();
    send(0, t0 + 300, 'a');  // the resend, stamped later
    send(0, t0 + 600, 'c');  // a new program on the same port: another first message
    ASSERT_TRUE(PumpUntil({&server}, [&] { return got.size() >= 3; })) << got.size();
    sockaddr_in self{};
    socklen_t selfLen = sizeof self;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLen), 0);
    ::close(fd);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    const auto peer = server.GetKcp(Loopback(ntohs(self.sin_port)), false);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->ConversationResets(), 1u);
}

TEST(KcpSocketPeers, AFullTableMakesRoomForNewPeersButKeepsPinnedOnes) {
    KCPSocket server(0, 1);
    const IPEndPoint player = Loopback(1);
    server.SetPinned(player, true);
    for (std::size_t i = 0; i < KCPSocket::MAX_PEERS + 200; ++i) {
        SendFromFreshPort(server.SelfPort(), FirstSegment(1));
        if (i % 32 == 31) std::this_thread::sleep_for(5ms);  // within what the socket buffer holds
    }
    ASSERT_TRUE(PumpUntil({&server}, [&] { return server.PeerCount() == KCPSocket::MAX_PEERS; })) << server.PeerCount();
    EXPECT_NE(server.GetKcp(player, false), nullptr) << "the pinned peer was pushed out";

    // A newcomer still gets in.
    KCPSocket late(0, 1);
    std::vector<std::uint8_t> got;
    server.AddReceiveListener(
        [&server](const std::uint8_t* buffer, int size, const IPEndPoint& from) { server.SendTo(buffer, size, from); });
    late.AddReceiveListener(
        [&got](const std::uint8_t* buffer, int size, const IPEndPoint&) { got.assign(buffer, buffer + size); });
    late.SendTo("hello", Loopback(server.SelfPort()));
    EXPECT_TRUE(PumpUntil({&server, &late}, [&] { return !got.empty(); }));
    EXPECT_EQ(server.PeerCount(), KCPSocket::MAX_PEERS);
}

TEST(KcpProxyBounds, APeerThatNeverAcknowledgesGetsNoMoreThanTheLimit) {
    KCPProxy proxy(1, Loopback(9), -1);  // nothing ever comes back
    const Bytes frame(120, 1);
    int taken = 0;
    for (int i = 0; i < KCPProxy::SEND_QUEUE_LIMIT + 100; ++i)
        taken += proxy.DoSend(frame.data(), static_cast<int>(frame.size())) ? 1 : 0;
    EXPECT_EQ(taken, KCPProxy::SEND_QUEUE_LIMIT);
    EXPECT_FALSE(proxy.IsResponsive(KCPSocket::GetClockMS() + 60'000, 3000));
}

TEST(KcpProxyBounds, QueuedDatagramsStayWithinTheSocketsBudget) {
    auto budget = std::make_shared<RecvBudget>(10'000);
    KCPProxy a(1, Loopback(9), -1, budget), b(1, Loopback(10), -1, budget);
    const Bytes datagram(4000, 0xEE);
    for (int i = 0; i < 3; ++i) {
        a.DoReceiveInThread(datagram.data(), static_cast<int>(datagram.size()));
        b.DoReceiveInThread(datagram.data(), static_cast<int>(datagram.size()));
    }
    EXPECT_EQ(budget->bytes.load(), 8000u);  // two fit, the rest was dropped
    a.Update(KCPSocket::GetClockMS());
    EXPECT_EQ(budget->bytes.load(), 4000u);  // a's was taken
    b.Dispose();
    EXPECT_EQ(budget->bytes.load(), 0u);
}

}  // namespace
}  // namespace Tarn::Network
