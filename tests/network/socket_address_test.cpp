// Addresses and endpoints, the choice of the device's own LAN address on tables of interface
// lists, reachability, host look-up rules, URL splitting, the broadcast setting, the KCP clock.
#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Settings.h"
#include "network/DnsUtils.h"
#include "network/IPUtils.h"
#include "network/KCPSocket.h"
#include "network/NetCheck.h"
#include "network/UdpSocket.h"
#include "network/UrlUtils.h"

namespace Tarn::Network {
namespace {

// Running follows up and loopback is set just for the exact name "lo"; a test that needs a link
// without carrier or a point-to-point link changes those flags on the result.
NetInterface Nic(std::string name, std::vector<std::string> ipv4, bool up = true) {
    NetInterface n;
    n.name = std::move(name);
    n.up = n.running = up;
    n.loopback = n.name == "lo";
    n.ipv4 = std::move(ipv4);
    return n;
}

// The choice of the device's own address among the interfaces of a network of the test's own:
// a child process makes a network namespace, gives it the case's interfaces (each a veth pair
// whose other end holds no address and hangs on a bridge of the namespace's own) and reports
// what the choice makes of the system's own list there. The namespace, its bridge and its links
// go with the child; no packet is sent. Every address of the cases below exists only there.
struct NicSpec {
    // The other end of the pair gets this name plus "p", so eth0 is paired with eth0p. Linux
    // allows 15 characters in an interface name, which leaves 14 here.
    std::string name;  // "lo": the namespace's loopback, brought up
    // Bare addresses: the prefix length /24 is appended when they are added. The list is not
    // applied to "lo".
    std::vector<std::string> ipv4;
    // False leaves this end down while its peer is still brought up. The addresses are added all
    // the same, so the case tests the state of the link and not a missing address.
    bool up = true;
};

struct ChoiceCase {
    const char* name;
    std::vector<NicSpec> interfaces;
    // Empty when no address qualifies: the child then writes nothing, exits with 0, and the parent
    // compares an empty string.
    const char* expected;
    bool garbageFirst = false;  // a text that is no address before the first interface's own
};

// An exit status apart from 0 (address reported) and 1 (a step failed), so that the parent can
// tell "cannot be run here" from a failure and skip the test.
constexpr int NO_NAMESPACE = 77;

// The result is a wait status and not the command's exit code (an exit code of 2 comes back as 512
// on Linux), so compare it with zero only.
int RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

constexpr const char* TEST_BRIDGE = "vermiotestbr";

// Runs in the forked child and leaves through _exit on every path. A plain exit would flush the
// stdio buffers copied from the parent a second time and run the test program's exit handlers.
[[noreturn]] void ChooseInThisNamespace(const ChoiceCase& c, int out) {
    // This has to come before the first ip command: the shells started by RunQuiet inherit the
    // child's namespace, and without a new one they would change the network of the computer
    // itself.
    if (unshare(CLONE_NEWNET) != 0) _exit(NO_NAMESPACE);
    // The bridge must exist before the loop, which attaches the peer of each veth pair to it.
    if (RunQuiet(std::string("ip link add ") + TEST_BRIDGE + " type bridge") != 0 ||
        RunQuiet(std::string("ip link set ") + TEST_BRIDGE + " up") != 0)
        _exit(NO_NAMESPACE);
    for (const NicSpec& nic : c.interfaces) {
        // A new namespace already has its loopback, but down, so it is brought up and not created.
        if (nic.name == "lo") {
            if (RunQuiet("ip link set lo up") != 0) _exit(1);
            continue;
        }
        // A system without veth support fails here, which counts as "cannot be run". The address
        // and link commands after this exit with 1 instead, because by then the pair exists and a
        // refusal is a real failure.
        if (RunQuiet("ip link add " + nic.name + " type veth peer name " + nic.name + "p") != 0 ||
            RunQuiet("ip link set " + nic.name + "p master " + TEST_BRIDGE) != 0 ||
            RunQuiet("ip link set " + nic.name + "p up") != 0)
            _exit(NO_NAMESPACE);
        for (const std::string& address : nic.ipv4)
            if (RunQuiet("ip addr add " + address + "/24 dev " + nic.name) != 0) _exit(1);
        // Only this end depends on the case; the peer is up already, so the carrier appears once
        // this command has taken effect.
        if (nic.up && RunQuiet("ip link set " + nic.name + " up") != 0) _exit(1);
    }
    // A veth end reports its carrier once both ends are up: wait for it (bounded).
    std::vector<NetInterface> list;
    // At most 200 pauses of 10 ms, about two seconds plus the time for listing. Running out of
    // attempts is no error in itself: the choice is then made on the last list read, and the
    // expected address decides.
    for (int attempt = 0; attempt < 200; ++attempt) {
        list = IPUtils::ListInterfaces();
        bool ready = true;
        for (const NicSpec& nic : c.interfaces)
            for (const NetInterface& seen : list)
                if (seen.name == nic.name && nic.up) ready &= seen.running;
        if (ready) break;
        usleep(10000);
    }
    if (c.garbageFirst)
        for (NetInterface& seen : list)
            if (!seen.loopback && !seen.ipv4.empty()) {
                // The system would not accept such a text as an address, so it is put into the
                // list that was read. In GarbageTextIgnored the interface then holds "not-an-ip"
                // followed by 192.168.2.2.
                seen.ipv4.insert(seen.ipv4.begin(), "not-an-ip");
                break;
            }
    const std::string chosen = IPUtils::ChooseSelfIPAddress(list);
    // Nothing marks the end of the text; the parent reads until the pipe closes, which happens
    // when this process exits. A short write is reported as a failure.
    const ssize_t written = write(out, chosen.data(), chosen.size());
    _exit(written == static_cast<ssize_t>(chosen.size()) ? 0 : 1);
}

class SelfAddressChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The namespace is entered in a child because unshare would move the calling process for good, and
// the tests that run later with it. The parent reads the pipe to its end, then collects the exit
// status, and only then compares the address.
TEST_P(SelfAddressChoice, PicksTheAddressOtherPlayersCanReach) {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The call below does not return. If the child got past this block it would go on as a second
    // copy of the test program.
    if (child == 0) {
        close(fds[0]);
        ChooseInThisNamespace(GetParam(), fds[1]);
    }
    // The parent must give up its own copy of the write end, or the read loop would never see the
    // end of the pipe.
    close(fds[1]);
    std::string chosen;
    char buffer[256];
    // Zero marks the end of the pipe and a negative result an error; both end the loop.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) chosen.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Checked before the status is compared with 0, so that a system without these links gives a
    // skipped test and not a failed one.
    if (WEXITSTATUS(status) == NO_NAMESPACE) GTEST_SKIP() << "no network namespace with veth links here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(chosen, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, SelfAddressChoice,
    ::testing::Values(
        ChoiceCase{"A192168WinsOverAnEarlier10",
                   {{"lo", {}}, {"eth0", {"10.0.0.5"}}, {"wlan0", {"192.168.1.20"}}},
                   "192.168.1.20"},
        ChoiceCase{"Only10", {{"lo", {}}, {"eth0", {"10.0.0.5"}}}, "10.0.0.5"},
        ChoiceCase{"Private172", {{"eth0", {"172.16.4.2"}}}, "172.16.4.2"},
        ChoiceCase{"Private172Upper", {{"eth0", {"172.31.255.1"}}}, "172.31.255.1"},
        ChoiceCase{"Public172IsNotPrivate", {{"eth0", {"172.32.0.1", "172.15.0.1"}}}, ""},
        ChoiceCase{"FirstPrivateInSystemOrder",
                   {{"eth0", {"203.0.113.9", "172.20.0.3"}}, {"eth1", {"10.9.9.9"}}},
                   "172.20.0.3"},
        ChoiceCase{"ADownInterfaceIsSkipped", {{"eth0", {"192.168.7.7"}, false}, {"wlan0", {"10.1.1.1"}}}, "10.1.1.1"},
        ChoiceCase{"NothingButDown", {{"eth0", {"10.1.1.1"}, false}}, ""}, ChoiceCase{"LoopbackOnly", {{"lo", {}}}, ""},
        ChoiceCase{"PublicOnly", {{"eth0", {"203.0.113.5"}}}, ""}, ChoiceCase{"NoInterfaces", {}, ""},
        // "Contains 192.168" is not "is a 192.168 address".
        ChoiceCase{"TextContaining192168", {{"eth0", {"10.192.168.4"}}, {"eth1", {"192.168.0.9"}}}, "192.168.0.9"},
        ChoiceCase{"TextContaining192168Alone", {{"eth0", {"1.192.168.3"}}}, ""},
        ChoiceCase{"GarbageTextIgnored", {{"eth0", {"192.168.2.2"}}}, "192.168.2.2", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetCheck, ReachabilityFromTheInterfaceList) {
    NetInterface tunnel = Nic("ppp0", {"10.64.0.2"});
    tunnel.pointToPoint = true;
    NetInterface noCarrier = Nic("eth0", {"192.168.1.4"});
    // The interface stays up and keeps its address; the running flag is all that sets it apart
    // from the eth0 expected to be available below.
    noCarrier.running = false;
    EXPECT_FALSE(NetCheck::IsAvailable({Nic("lo", {"127.0.0.1"})}));
    EXPECT_FALSE(NetCheck::IsAvailable({noCarrier}));
    EXPECT_FALSE(NetCheck::IsAvailable({Nic("eth0", {})}));
    EXPECT_TRUE(NetCheck::IsAvailable({Nic("eth0", {"192.168.1.4"})}));
    EXPECT_TRUE(NetCheck::IsAvailable({tunnel}));
    EXPECT_FALSE(NetCheck::IsWifi({tunnel}));
    // One wireless interface in the list is enough, even behind a tunnel that does not count as
    // one.
    EXPECT_TRUE(NetCheck::IsWifi({tunnel, Nic("wlan0", {"192.168.1.4"})}));
}

TEST(IPAddress, ParsesPrintsAndClassifies) {
    EXPECT_EQ(IPAddress::Parse("192.168.1.2").ToString(), "192.168.1.2");
    EXPECT_EQ(IPAddress::Parse("::1").ToString(), "::1");
    EXPECT_EQ(IPAddress::Parse("::1").Family(), AddressFamily::IPv6);
    EXPECT_TRUE(IPAddress::Parse("300.1.1.1").IsNone());
    EXPECT_TRUE(IPAddress::Parse("").IsNone());
    EXPECT_TRUE(IPAddress::Parse("example.com").IsNone());
    // Longer than the text of any IPv4 or IPv6 address: it must be refused, not cut to a length
    // that fits.
    EXPECT_TRUE(IPAddress::Parse(std::string(100, '1')).IsNone());
    EXPECT_TRUE(IPAddress::Parse("0.0.0.0").IsAny());
    EXPECT_TRUE(IPAddress::Parse("::").IsAny());
    EXPECT_FALSE(IPAddress().IsAny());
    EXPECT_TRUE(IPAddress::Parse("127.9.9.9").IsLoopback());
    EXPECT_TRUE(IPAddress::Parse("::1").IsLoopback());
    EXPECT_FALSE(IPAddress::Parse("10.0.0.1").IsLoopback());
    EXPECT_EQ(IPEndPoint::Parse("10.0.0.1", 80).ToString(), "10.0.0.1:80");
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    EXPECT_EQ(IPEndPoint::Parse("fe80::2", 9).ToString(), "[fe80::2]:9");
    EXPECT_EQ(IPEndPoint().ToString(), "");
    for (const IPEndPoint ep : {IPEndPoint::Parse("10.0.0.1", 80), IPEndPoint::Parse("fe80::2", 65535)}) {
        sockaddr_storage raw;
        ASSERT_GT(ep.ToSockAddr(raw), 0u);
        EXPECT_EQ(IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&raw)), ep);
    }
    sockaddr_storage raw;
    // Port 65536 does not fit into 16 bits and would wrap to 0; a length of zero reports the
    // refusal.
    EXPECT_EQ(IPEndPoint::Parse("10.0.0.1", 65536).ToSockAddr(raw), 0u);
}

TEST(IPUtils, EndpointsAnyAndHostLookUp) {
    EXPECT_EQ(IPUtils::GetIPEndPointAny(AddressFamily::IPv4, 0), IPUtils::IPEP_Any);
    EXPECT_EQ(IPUtils::GetIPEndPointAny(AddressFamily::IPv6, 7).ToString(), "[::]:7");
    EXPECT_TRUE(IPUtils::GetIPEndPointAny(AddressFamily::Unspecified, 7).IsNone());

    const IPAddress v4 = IPAddress::Parse("127.0.0.1"), v6 = IPAddress::Parse("::1");
    // The IPv6 address is given first on purpose, so that taking the head of the list would fail.
    EXPECT_EQ(IPUtils::PickHostEndPoint({v6, v4}, 5), IPEndPoint(v4, 5)) << "IPv4 first";
    EXPECT_EQ(IPUtils::PickHostEndPoint({v6}, 5), IPEndPoint(v6, 5));
    EXPECT_TRUE(IPUtils::PickHostEndPoint({}, 5).IsNone());

    EXPECT_EQ(IPUtils::GetHostEndPoint("10.1.2.3", 8), IPEndPoint::Parse("10.1.2.3", 8)) << "a literal, no look-up";
    // localhost comes from the hosts file, not from a name server.
    EXPECT_EQ(IPUtils::GetHostEndPoint("localhost", 8), IPEndPoint(v4, 8));
    EXPECT_EQ(DnsUtils::GetHostByName("127.0.0.1"), (std::vector<std::string>{"127.0.0.1"}));
}

// Each change of the file takes effect in two steps: Settings reads the file, then IPUtils takes
// the value over from it.
TEST(IPUtils, BroadcastAddressIsASetting) {
    // The process id keeps test programs that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("vermio-net-kcp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir / "settings.json") << R"({"broadcastAddress": "127.0.0.3"})";
    Engine::Settings::LoadFrom(dir / "settings.json", {});
    IPUtils::ReloadSettings();
    EXPECT_EQ(IPUtils::BroadcastAddress().ToString(), "127.0.0.3");
    EXPECT_TRUE(IPUtils::IsBroadcast(IPAddress::Parse("127.0.0.3")));
    EXPECT_TRUE(IPUtils::IsBroadcast(IPUtils::IP_Broadcast));
    EXPECT_FALSE(IPUtils::IsBroadcast(IPAddress::Parse("127.0.0.1")));
    EXPECT_FALSE(IPUtils::IsBroadcast(IPAddress::Parse("ff02::1")));

    IPUtils::SetBroadcastAddress("no address");  // refused: the setting stays
    EXPECT_EQ(IPUtils::BroadcastAddress().ToString(), "127.0.0.3");

    // An unusable text in the file falls back to IP_Broadcast, whereas SetBroadcastAddress above
    // keeps the address it had.
    std::ofstream(dir / "settings.json") << R"({"broadcastAddress": "nonsense"})";
    Engine::Settings::Reload();
    IPUtils::ReloadSettings();
    EXPECT_EQ(IPUtils::BroadcastAddress(), IPUtils::IP_Broadcast);

    // Loopback's own address as the broadcast address would send every datagram to a host on
    // this computer past the reliable layer: the interface's broadcast address is used instead.
    std::ofstream(dir / "settings.json") << R"({"broadcastAddress": "127.0.0.1"})";
    Engine::Settings::Reload();
    IPUtils::ReloadSettings();
    EXPECT_EQ(IPUtils::BroadcastAddress().ToString(), "127.255.255.255");
    EXPECT_FALSE(IPUtils::IsBroadcast(IPAddress::Parse("127.0.0.1")));

    // The settings are shared by the whole process, so the test's file is let go and IPUtils
    // refreshed before the directory is removed.
    Engine::Settings::LoadFrom({}, {});
    IPUtils::ReloadSettings();
    std::filesystem::remove_all(dir);
}

struct UrlCase {
    const char* url;
    // The head keeps its "://", the port comes without its colon, and a part the URL lacks is an
    // empty string.
    const char *head, *host, *port, *path;
};

class SplitUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SplitUrl, GivesHeadHostPortAndPath) {
    std::string head, host, port, path;
    UrlUtils::SplitUrl(GetParam().url, head, host, port, path);
    EXPECT_EQ(head, GetParam().head);
    EXPECT_EQ(host, GetParam().host);
    EXPECT_EQ(port, GetParam().port);
    EXPECT_EQ(path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, SplitUrl,
    ::testing::Values(UrlCase{"http://game.example.org:8080/a/b", "http://", "game.example.org", "8080", "/a/b"},
                      UrlCase{"game.example.org", "", "game.example.org", "", ""},
                      UrlCase{"https://h/x?y=1", "https://", "h", "", "/x?y=1"}, UrlCase{"h:99", "", "h", "99", ""},
                      UrlCase{"http://[::1]:80/x", "http://", "[::1]", "80", "/x"},
                      UrlCase{"http://[::1]/x", "http://", "[::1]", "", "/x"}, UrlCase{"", "", "", "", ""}));

TEST(DnsUtils, UrlsRebuiltWithAddresses) {
    EXPECT_EQ(DnsUtils::GetUrlWithIP("http://127.0.0.1:8080/a"), (std::vector<std::string>{"http://127.0.0.1:8080/a"}));
    EXPECT_EQ(DnsUtils::GetUrlWithIP("http://[::1]/a"), (std::vector<std::string>{"http://[::1]/a"}));
    // A URL without a host has nothing to resolve and comes back unchanged as the single entry.
    EXPECT_EQ(DnsUtils::GetUrlWithIP("http:///nohost"), (std::vector<std::string>{"http:///nohost"}));
    const auto local = DnsUtils::GetUrlWithIP("http://localhost:81/p");
    // Searched for and not compared as a whole list, since localhost may also resolve to ::1.
    EXPECT_NE(std::find(local.begin(), local.end(), "http://127.0.0.1:81/p"), local.end());
}

// Waits up to five seconds for a datagram; a timeout (0) and an error (-1) both give false.
bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1;
}

TEST(UdpSocket, PlainDatagramsOnLoopback) {
    UdpSocket a(AddressFamily::IPv4, false), b(AddressFamily::IPv4, false);
    // Port 0 lets the system pick a free port, and Bind returns the one it picked.
    const int portB = b.Bind(0);
    ASSERT_GT(portB, 0);
    ASSERT_GT(a.Bind(0), 0);
    std::uint8_t buf[64];
    IPEndPoint from;
    EXPECT_EQ(b.ReceiveFrom(buf, sizeof buf, from), 0) << "non-blocking, nothing pending";
    const std::uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    // Expecting someone else: the pending datagram is refused.
    ASSERT_EQ(a.SendTo(hello, 5, IPEndPoint::Parse("127.0.0.1", portB)), 5);
    ASSERT_TRUE(WaitReadable(b.SystemSocket()));
    // The endpoint is read as well as written: filled in, it names the one sender to accept; none,
    // as in "from", accepts anyone. Port 1 is not the port of a.
    IPEndPoint expected = IPEndPoint::Parse("127.0.0.1", 1);
    EXPECT_EQ(b.ReceiveFrom(buf, sizeof buf, expected), 0);
    EXPECT_EQ(expected, IPEndPoint::Parse("127.0.0.1", 1));
    // From anyone: taken, with the sender.
    ASSERT_EQ(a.SendTo(hello, 5, IPEndPoint::Parse("127.0.0.1", portB)), 5);
    ASSERT_TRUE(WaitReadable(b.SystemSocket()));
    EXPECT_EQ(b.ReceiveFrom(buf, sizeof buf, from), 5);
    EXPECT_EQ(from, IPEndPoint::Parse("127.0.0.1", a.SelfPort()));
    b.Close();
    EXPECT_FALSE(b.IsActive());
    // Close is final: the same object cannot be bound again, and 0 reports that.
    EXPECT_EQ(b.Bind(0), 0);
}

TEST(KcpClock, IsTheUtcMillisecondClockModulo2To32) {
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::uint32_t clock = KCPSocket::GetClockMS();
    // The extra millisecond leaves a margin at the upper end of the interval.
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + 1;
    // TimeDiff is used because a plain comparison fails around the wrap: a clock of 5 read just
    // after 4294967290 is 11 ms later, though the smaller number.
    EXPECT_GE(KCP::TimeDiff(clock, static_cast<std::uint32_t>(before)), 0);
    EXPECT_LE(KCP::TimeDiff(clock, static_cast<std::uint32_t>(after)), 0);
    EXPECT_GT(before, std::int64_t{0xFFFFFFFF}) << "the epoch clock has wrapped many times already";
}

}  // namespace
}  // namespace Tarn::Network
