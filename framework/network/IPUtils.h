// IPUtils: addresses and endpoints of the networking layer, the device's own LAN address and
// host-name resolution to an endpoint. Depends on the POSIX socket API and Debuger only.
//
// IPAddress and IPEndPoint are plain values; a default-constructed one is "none" (no address),
// which is what the layer uses for an absent endpoint (an in-process call has no sender).
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr;
struct sockaddr_storage;

namespace Tarn::Network {

enum class AddressFamily : std::uint8_t { Unspecified, IPv4, IPv6 };

// An IPv4 or IPv6 address as bytes in network order.
class IPAddress {
public:
    IPAddress() = default;  // none
    static IPAddress IPv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    static IPAddress FromBytes(AddressFamily family, const std::uint8_t* bytes);  // 4 or 16 bytes
    static IPAddress Parse(std::string_view text);  // dotted IPv4 or IPv6 text; none when neither

    AddressFamily Family() const { return m_family; }
    bool IsNone() const { return m_family == AddressFamily::Unspecified; }
    bool IsAny() const;                                           // 0.0.0.0 or ::
    bool IsLoopback() const;                                      // 127.0.0.0/8 or ::1
    const std::uint8_t* Bytes() const { return m_bytes.data(); }  // 4 or 16 bytes by family
    std::string ToString() const;                                 // "" for none

    friend bool operator==(const IPAddress&, const IPAddress&) = default;

private:
    AddressFamily m_family = AddressFamily::Unspecified;
    std::array<std::uint8_t, 16> m_bytes{};
};

// An address and a port (0..65535; 0 = none chosen).
struct IPEndPoint {
    IPAddress address;
    int port = 0;

    IPEndPoint() = default;
    IPEndPoint(IPAddress addr, int p) : address(addr), port(p) {}
    static IPEndPoint Parse(std::string_view address, int port) { return {IPAddress::Parse(address), port}; }

    bool IsNone() const { return address.IsNone(); }
    AddressFamily Family() const { return address.Family(); }
    std::string ToString() const;  // "192.168.1.2:9000", "[::1]:9000", "" for none

    // POSIX form; ToSockAddr returns the length used (0 for none or a port out of range).
    unsigned ToSockAddr(sockaddr_storage& out) const;
    static IPEndPoint FromSockAddr(const sockaddr* addr);

    friend bool operator==(const IPEndPoint&, const IPEndPoint&) = default;
};

// One network interface as the address search sees it (listed by ListInterfaces, or made up by
// a test).
struct NetInterface {
    std::string name;
    bool up = false;       // administratively up
    bool running = false;  // has a carrier
    bool loopback = false;
    bool pointToPoint = false;      // tunnels, modems: not a local-area network
    std::vector<std::string> ipv4;  // unicast IPv4 addresses as text, in the system's order
    std::vector<std::string> ipv6;
};

class IPUtils {
public:
    static constexpr std::string_view LOG_TAG = "IPUtils";
    static inline bool IOS_IPv6_First = true;  // consulted by nothing; kept for callers
    static const IPAddress IP_Broadcast;       // 255.255.255.255
    static const IPEndPoint IPEP_Any;          // 0.0.0.0:0
    static const IPEndPoint IPEP_IPv6Any;      // [::]:0

    // --- the device's LAN address
    static void CheckSelfIPAddress();  // lists the interfaces and stores the choice (start-up)
    // The choice on a given list: the first 192.168.x.x address of an interface that is up;
    // else the first other private IPv4 address (10/8, 172.16/12) of an interface that is up;
    // else "". Logs "ip" + address for every IPv4 address considered.
    static std::string ChooseSelfIPAddress(const std::vector<NetInterface>& interfaces);
    static std::vector<NetInterface> ListInterfaces();  // the system's interfaces, in its order
    static std::string SelfIP();                        // the stored choice; "" until found
    static void SetSelfIP(std::string address);         // overrides the choice (tools, tests)

    // --- broadcast
    // The address raw broadcast datagrams go to: the "broadcastAddress" setting, default
    // 255.255.255.255. Tests and tools set a loopback address instead (127.255.255.255); an
    // interface's own address is replaced by that interface's broadcast address.
    static IPAddress BroadcastAddress();
    static void SetBroadcastAddress(std::string_view address);  // invalid text: a warning, no change
    static void ReloadSettings();                  // drops an override and reads the setting again at next use
    static bool IsBroadcast(const IPAddress& ip);  // 255.255.255.255 or the broadcast address; never IPv6
    // The directed broadcast address of the interface that owns ip (address | ~netmask); none
    // when no interface has ip.
    static IPAddress InterfaceBroadcastOf(const IPAddress& ip);

    // --- endpoints
    static IPEndPoint GetIPEndPointAny(AddressFamily family, int port);  // none for another family
    // A literal address at port, else a DNS look-up: first IPv4 result, else first IPv6, else none.
    static IPEndPoint GetHostEndPoint(std::string_view host, int port);
    static IPEndPoint PickHostEndPoint(const std::vector<IPAddress>& addresses, int port);  // that rule

    static bool IsFatalException(const std::exception& e);  // out of memory
};

}  // namespace Tarn::Network
