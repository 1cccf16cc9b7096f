// RoomAnnouncer and RoomListener: rooms found on the local network without typing an address.
// A host announces its room's address as one small datagram every ANNOUNCE_INTERVAL seconds,
// sent to the broadcast address of the setting "broadcastAddress" (IPUtils::BroadcastAddress)
// on the port of the setting "roomAnnouncePort"; a room finder listens on that port and keeps
// what it hears, forgetting a room that has been silent for FORGET_AFTER seconds.
//
// The datagram is text: "VermioRoom <ip>:<port> <name>". A host without an address of its own
// announces an empty ip; the listener then takes the sender's address. Anything else heard on
// the port is ignored.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "network/IPUtils.h"
#include "network/UdpSocket.h"

namespace Vermio::Module::PVP {

struct FoundRoom {
    std::string address;   // "ip:port", as the room finder joins it
    std::string name;      // the host's player name ("" when it sent none)
    double lastHeard = 0;  // the listener's clock when it was last heard
};

class RoomAnnouncer {
public:
    static constexpr const char* LOG_TAG = "RoomAnnouncer";
    static constexpr double ANNOUNCE_INTERVAL = 1.0;
    static constexpr int DEFAULT_PORT = 47047;
    static constexpr std::string_view PREFIX = "VermioRoom ";
    static constexpr std::size_t MAX_NAME = 32;

    static int AnnouncePort();  // the setting "roomAnnouncePort", else DEFAULT_PORT

    // target: where announcements go; none = the broadcast address of the setting on AnnouncePort().
    explicit RoomAnnouncer(Tarn::Network::IPEndPoint target = {});
    ~RoomAnnouncer();

    void Start(const std::string& address, const std::string& name);  // announces at once, then every interval
    void Stop();
    bool IsRunning() const { return m_running; }
    void Tick(double now);  // sends when the interval has passed (the caller's clock, seconds)

    static std::string Message(std::string_view address, std::string_view name);

private:
    void Send();

    Tarn::Network::IPEndPoint m_target;
    std::unique_ptr<Tarn::Network::UdpSocket> m_socket;
    std::string m_text;
    bool m_running = false;
    double m_nextAt = 0;
    bool m_sentOnce = false;
};

class RoomListener {
public:
    static constexpr const char* LOG_TAG = "RoomListener";
    static constexpr double FORGET_AFTER = 5.0;
    static constexpr std::size_t MAX_ROOMS = 32;

    static constexpr int ANY_PORT = -1;  // a port the system picks; announcers must be told it

    // port: where to listen; 0 = AnnouncePort(). False when the port cannot be bound.
    bool Start(int port = 0);
    void Stop();
    bool IsListening() const { return m_socket != nullptr; }
    int Port() const;

    // Reads every waiting datagram and forgets silent rooms; true when the list changed.
    bool Poll(double now);
    const std::vector<FoundRoom>& Rooms() const { return m_rooms; }

    // One datagram from sender: the room it announces; false for anything that is not an
    // announcement of a valid address.
    static bool Parse(std::string_view datagram, const Tarn::Network::IPEndPoint& sender, FoundRoom& out);

private:
    std::unique_ptr<Tarn::Network::UdpSocket> m_socket;
    std::vector<FoundRoom> m_rooms;
};

}  // namespace Vermio::Module::PVP
