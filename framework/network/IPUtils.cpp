/*
 * Converts addresses between text, raw bytes and socket structures, and works out which addresses
 * this computer should use for itself and for broadcasts. IPAddress and IPEndPoint report bad
 * input as an empty value instead of throwing, so callers test IsNone() or the family. The self
 * address and the broadcast address live in one shared state behind a mutex. The broadcast address
 * is read from the settings on first use and kept until ReloadSettings or SetBroadcastAddress
 * changes it.
 */
#include "network/IPUtils.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "Engine/Settings.h"
#include "network/DnsUtils.h"
#include "runtime/Debuger.h"

namespace Tarn::Network {

// --- IPAddress

IPAddress IPAddress::IPv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const std::uint8_t bytes[4] = {a, b, c, d};
    return FromBytes(AddressFamily::IPv4, bytes);
}

// Reads 4 bytes for IPv4 and 16 for IPv6, in network order; the caller must supply that many. A
// null pointer or another family gives an empty address.
IPAddress IPAddress::FromBytes(AddressFamily family, const std::uint8_t* bytes) {
    IPAddress ip;
    if (bytes == nullptr) return ip;
    if (family == AddressFamily::IPv4) {
        std::memcpy(ip.m_bytes.data(), bytes, 4);
    } else if (family == AddressFamily::IPv6) {
        std::memcpy(ip.m_bytes.data(), bytes, 16);
    } else {
        return ip;
    }
    // Set last, so the early returns leave the address without a family.
    ip.m_family = family;
    return ip;
}

IPAddress IPAddress::Parse(std::string_view text) {
    // The limit fits the buffer below, which has one byte more than the longest accepted text.
    // That last byte stays zero and ends the string for inet_pton, which a string_view does not do
    // by itself.
    if (text.empty() || text.size() > INET6_ADDRSTRLEN) return {};
    char buf[INET6_ADDRSTRLEN + 1] = {};
    std::memcpy(buf, text.data(), text.size());
    std::uint8_t bytes[16];
    if (inet_pton(AF_INET, buf, bytes) == 1) return FromBytes(AddressFamily::IPv4, bytes);
    if (inet_pton(AF_INET6, buf, bytes) == 1) return FromBytes(AddressFamily::IPv6, bytes);
    return {};
}

bool IPAddress::IsAny() const {
    if (IsNone()) return false;
    // Only the bytes that belong to the family are compared.
    const std::size_t n = m_family == AddressFamily::IPv4 ? 4 : 16;
    for (std::size_t i = 0; i < n; ++i)
        if (m_bytes[i] != 0) return false;
    return true;
}

bool IPAddress::IsLoopback() const {
    // The whole 127.x.x.x block is loopback in IPv4, while IPv6 has the single address ::1:
    // fifteen zero bytes, then 1.
    if (m_family == AddressFamily::IPv4) return m_bytes[0] == 127;
    if (m_family != AddressFamily::IPv6) return false;
    for (int i = 0; i < 15; ++i)
        if (m_bytes[i] != 0) return false;
    return m_bytes[15] == 1;
}

std::string IPAddress::ToString() const {
    // The buffer starts zeroed, so an address without a family gives an empty string.
    char buf[INET6_ADDRSTRLEN] = {};
    if (m_family == AddressFamily::IPv4) {
        inet_ntop(AF_INET, m_bytes.data(), buf, sizeof buf);
    } else if (m_family == AddressFamily::IPv6) {
        inet_ntop(AF_INET6, m_bytes.data(), buf, sizeof buf);
    }
    return buf;
}

// --- IPEndPoint

std::string IPEndPoint::ToString() const {
    if (IsNone()) return {};
    // The brackets keep the port apart from the colons of the address, as in [::1]:80.
    if (Family() == AddressFamily::IPv6) return "[" + address.ToString() + "]:" + std::to_string(port);
    return address.ToString() + ":" + std::to_string(port);
}

// Returns the length to pass to a socket call, or 0 when the port is out of range or the address
// has no family. Port 0 is accepted. The structure is zeroed first, so fields not set here, such
// as the IPv6 scope, are 0.
unsigned IPEndPoint::ToSockAddr(sockaddr_storage& out) const {
    std::memset(&out, 0, sizeof out);
    if (port < 0 || port > 65535) return 0;
    if (Family() == AddressFamily::IPv4) {
        auto& in = reinterpret_cast<sockaddr_in&>(out);
        in.sin_family = AF_INET;
        // Socket structures hold the port in network order; FromSockAddr turns it back with ntohs.
        in.sin_port = htons(static_cast<std::uint16_t>(port));
        std::memcpy(&in.sin_addr, address.Bytes(), 4);
        return sizeof(sockaddr_in);
    }
    if (Family() == AddressFamily::IPv6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(out);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(static_cast<std::uint16_t>(port));
        std::memcpy(&in6.sin6_addr, address.Bytes(), 16);
        return sizeof(sockaddr_in6);
    }
    return 0;
}

IPEndPoint IPEndPoint::FromSockAddr(const sockaddr* addr) {
    if (addr == nullptr) return {};
    if (addr->sa_family == AF_INET) {
        sockaddr_in in;
        // Copying into a local of the right type avoids reading through a cast pointer that may
        // not be suitably aligned. The caller must supply a structure as long as its family says.
        std::memcpy(&in, addr, sizeof in);
        return {IPAddress::FromBytes(AddressFamily::IPv4, reinterpret_cast<const std::uint8_t*>(&in.sin_addr)),
                ntohs(in.sin_port)};
    }
    if (addr->sa_family == AF_INET6) {
        sockaddr_in6 in6;
        std::memcpy(&in6, addr, sizeof in6);
        return {IPAddress::FromBytes(AddressFamily::IPv6, reinterpret_cast<const std::uint8_t*>(&in6.sin6_addr)),
                ntohs(in6.sin6_port)};
    }
    return {};
}

// --- IPUtils

const IPAddress IPUtils::IP_Broadcast = IPAddress::IPv4(255, 255, 255, 255);
const IPEndPoint IPUtils::IPEP_Any{IPAddress::IPv4(0, 0, 0, 0), 0};
const IPEndPoint IPUtils::IPEP_IPv6Any{IPAddress::Parse("::"), 0};

namespace {

// The mutex guards every other field, and it is not recursive: code that holds it must not call a
// method that locks it again.
struct SharedState {
    std::mutex mutex;
    std::string selfIp;
    IPAddress broadcast = IPAddress::IPv4(255, 255, 255, 255);
    bool broadcastKnown = false;  // read from the settings on first use
};

SharedState& Shared() {
    static SharedState state;
    return state;
}

bool IsPrivateIPv4(const IPAddress& ip) {
    if (ip.Family() != AddressFamily::IPv4) return false;
    const std::uint8_t* b = ip.Bytes();
    return b[0] == 10 || (b[0] == 172 && b[1] >= 16 && b[1] <= 31) || (b[0] == 192 && b[1] == 168);
}

}  // namespace

std::string IPUtils::ChooseSelfIPAddress(const std::vector<NetInterface>& interfaces) {
    std::string fallback;
    for (const NetInterface& nic : interfaces) {
        for (const std::string& text : nic.ipv4) {
            Debuger::Log(LOG_TAG, "ip" + text);
            const IPAddress ip = IPAddress::Parse(text);
            // An address on a link that is down cannot be reached by the other players.
            if (!nic.up || nic.loopback || ip.Family() != AddressFamily::IPv4) continue;
            if (ip.Bytes()[0] == 192 && ip.Bytes()[1] == 168) return text;
            // Only remembered, since a later interface may still offer a 192.168.x.x address.
            if (fallback.empty() && IsPrivateIPv4(ip)) fallback = text;
        }
    }
    return fallback;
}

std::vector<NetInterface> IPUtils::ListInterfaces() {
    std::vector<NetInterface> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Debuger::LogWarning(LOG_TAG, "ListInterfaces() getifaddrs failed: {0}", std::strerror(errno));
        return result;
    }
    // getifaddrs gives an entry per address, so one interface can appear several times; entries
    // are merged by name, and the flags come from the first.
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_name == nullptr) continue;
        auto nic =
            std::find_if(result.begin(), result.end(), [&](const NetInterface& n) { return n.name == it->ifa_name; });
        if (nic == result.end()) {
            NetInterface added;
            added.name = it->ifa_name;
            added.up = (it->ifa_flags & IFF_UP) != 0;
            added.running = (it->ifa_flags & IFF_RUNNING) != 0;
            added.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
            added.pointToPoint = (it->ifa_flags & IFF_POINTOPOINT) != 0;
            result.push_back(std::move(added));
            // push_back may move the elements, so the iterator has to be taken again.
            nic = std::prev(result.end());
        }
        // Checked after the interface was added, so one without an address is still listed.
        if (it->ifa_addr == nullptr) continue;
        const IPEndPoint ep = IPEndPoint::FromSockAddr(it->ifa_addr);
        if (ep.Family() == AddressFamily::IPv4) nic->ipv4.push_back(ep.address.ToString());
        if (ep.Family() == AddressFamily::IPv6) nic->ipv6.push_back(ep.address.ToString());
    }
    freeifaddrs(list);
    return result;
}

// Stores the outcome even when it is empty, which replaces an earlier self address.
void IPUtils::CheckSelfIPAddress() {
    std::string chosen = ChooseSelfIPAddress(ListInterfaces());
    if (chosen.empty()) Debuger::LogWarning(LOG_TAG, "CheckSelfIPAddress() no private IPv4 address found");
    SetSelfIP(std::move(chosen));
}

std::string IPUtils::SelfIP() {
    // Returns a copy made under the lock, so a later SetSelfIP cannot change what the caller
    // holds.
    std::lock_guard lock(Shared().mutex);
    return Shared().selfIp;
}

void IPUtils::SetSelfIP(std::string address) {
    std::lock_guard lock(Shared().mutex);
    Shared().selfIp = std::move(address);
}

// Gives the directed broadcast address of the interface that owns ip. The result is empty when ip
// belongs to no interface here, which is how BroadcastAddress tells an own address from others.
IPAddress IPUtils::InterfaceBroadcastOf(const IPAddress& ip) {
    if (ip.Family() != AddressFamily::IPv4) return {};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    IPAddress result;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // An entry may lack an address or a netmask, and both are dereferenced below.
        if (it->ifa_addr == nullptr || it->ifa_netmask == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
        const IPEndPoint own = IPEndPoint::FromSockAddr(it->ifa_addr);
        if (!(own.address == ip)) continue;
        const auto addr = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
        const auto mask = reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr;
        const std::uint32_t directed = addr | ~mask;  // network order on both sides
        result = IPAddress::FromBytes(AddressFamily::IPv4, reinterpret_cast<const std::uint8_t*>(&directed));
        break;
    }
    freeifaddrs(list);
    return result;
}

IPAddress IPUtils::BroadcastAddress() {
    SharedState& shared = Shared();
    // Held through the settings read and the interface scan, so concurrent first callers do the
    // work once. InterfaceBroadcastOf takes no lock and may be called here.
    std::lock_guard lock(shared.mutex);
    if (!shared.broadcastKnown) {
        const std::string text =
            Engine::Settings::GetString("broadcastAddress", Engine::Settings::DEFAULT_BROADCAST_ADDRESS);
        const IPAddress ip = IPAddress::Parse(text);
        if (ip.Family() != AddressFamily::IPv4) {
            Debuger::LogWarning(LOG_TAG, "broadcastAddress \"{0}\" is not an IPv4 address; using 255.255.255.255",
                                text);
            shared.broadcast = IP_Broadcast;
        } else if (const IPAddress directed = InterfaceBroadcastOf(ip); !directed.IsNone() && !(directed == ip)) {
            // Sends to the broadcast address skip the reliable layer, so an interface's own address
            // here would cut every game hosted at it (127.0.0.1 on one computer).
            Debuger::LogWarning(LOG_TAG, "broadcastAddress \"{0}\" is this computer's own address; using {1}", text,
                                directed.ToString());
            shared.broadcast = directed;
        } else {
            // Reached for an address that is not this computer's, and also when the mask leaves no
            // host bits, so that the directed address equals ip.
            shared.broadcast = ip;
        }
        shared.broadcastKnown = true;
    }
    return shared.broadcast;
}

void IPUtils::ReloadSettings() {
    std::lock_guard lock(Shared().mutex);
    // The next BroadcastAddress() call does the reading. An address given through
    // SetBroadcastAddress is dropped as well.
    Shared().broadcastKnown = false;
}

void IPUtils::SetBroadcastAddress(std::string_view address) {
    const IPAddress ip = IPAddress::Parse(address);
    if (ip.Family() != AddressFamily::IPv4) {
        Debuger::LogWarning(LOG_TAG, "SetBroadcastAddress() not an IPv4 address: {0}", address);
        return;
    }
    std::lock_guard lock(Shared().mutex);
    Shared().broadcast = ip;
    // Marks the value as known, or the next BroadcastAddress() would overwrite it from the
    // settings.
    Shared().broadcastKnown = true;
}

bool IPUtils::IsBroadcast(const IPAddress& ip) {
    if (ip.Family() != AddressFamily::IPv4) return false;
    // The fixed address is compared first, which spares the lock. The second comparison may
    // trigger the first settings read.
    return ip == IP_Broadcast || ip == BroadcastAddress();
}

// Binding to port 0 lets the system pick a free port. A family other than these two gives an empty
// end point.
IPEndPoint IPUtils::GetIPEndPointAny(AddressFamily family, int port) {
    if (family == AddressFamily::IPv4) return port == 0 ? IPEP_Any : IPEndPoint{IPEP_Any.address, port};
    if (family == AddressFamily::IPv6) return port == 0 ? IPEP_IPv6Any : IPEndPoint{IPEP_IPv6Any.address, port};
    return {};
}

IPEndPoint IPUtils::PickHostEndPoint(const std::vector<IPAddress>& addresses, int port) {
    for (const IPAddress& ip : addresses)
        if (ip.Family() == AddressFamily::IPv4) return {ip, port};
    for (const IPAddress& ip : addresses)
        if (ip.Family() == AddressFamily::IPv6) return {ip, port};
    return {};
}

// A literal keeps its own family and needs no look-up; a name may block in the resolver. When
// nothing is found the end point is empty and the port is lost too.
IPEndPoint IPUtils::GetHostEndPoint(std::string_view host, int port) {
    const IPAddress literal = IPAddress::Parse(host);
    if (!literal.IsNone()) return {literal, port};
    const std::vector<IPAddress> addresses = DnsUtils::GetHostAddresses(host);
    // Skips building the address texts when logging is off.
    if (Debuger::EnableLog) {
        Debuger::Log(LOG_TAG, "UdpSocket.GetHostEndPoint() Dns GetHostAddresses:");
        for (const IPAddress& ip : addresses) Debuger::Log(LOG_TAG, ip.ToString());
    }
    return PickHostEndPoint(addresses, port);
}

// The pointer form of dynamic_cast gives null for other types instead of throwing. Types derived
// from std::bad_alloc match too.
bool IPUtils::IsFatalException(const std::exception& e) { return dynamic_cast<const std::bad_alloc*>(&e) != nullptr; }

}  // namespace Tarn::Network
