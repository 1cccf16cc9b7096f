/*
 * Lets players on a local network find rooms: one class repeats a short text datagram, the other
 * collects such datagrams into a list. Start fixes the text and opens the socket, then Tick sends
 * whenever the interval has passed. On the other side Poll reads the socket, Parse checks each
 * datagram, and the result is merged into m_rooms by address. Neither class reads a clock, so the
 * caller must pass Tick and Poll a steadily rising time in seconds.
 */
#include "modules/PVP/RoomAnnouncer.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "Engine/Log.h"
#include "Engine/Settings.h"
#include "modules/PVP/PVPRoom.h"

namespace Vermio::Module::PVP {

using Tarn::Network::AddressFamily;
using Tarn::Network::IPEndPoint;
using Tarn::Network::IPUtils;
using Tarn::Network::UdpSocket;

int RoomAnnouncer::AnnouncePort() {
    const int port = Engine::Settings::GetInt("roomAnnouncePort", DEFAULT_PORT);
    // A setting outside 1..65535 falls back to the default, so 70000 gives 47047.
    return port > 0 && port <= 65535 ? port : DEFAULT_PORT;
}

RoomAnnouncer::RoomAnnouncer(IPEndPoint target) : m_target(target) {}

RoomAnnouncer::~RoomAnnouncer() { Stop(); }

std::string RoomAnnouncer::Message(std::string_view address, std::string_view name) {
    std::string text(PREFIX);
    text += address;
    text += ' ';
    text += name.substr(0, std::min(name.size(), MAX_NAME));
    return text;
}

void RoomAnnouncer::Start(const std::string& address, const std::string& name) {
    if (m_target.Family() == AddressFamily::Unspecified)
        m_target = IPEndPoint{IPUtils::BroadcastAddress(), AnnouncePort()};
    m_socket = std::make_unique<UdpSocket>(AddressFamily::IPv4, false);
    m_socket->SetEnableBroadcast(true);
    m_text = Message(address, name);
    m_running = true;
    // Makes the first Tick send whatever its clock says.
    m_sentOnce = false;
    Engine::Log::Info(std::string(LOG_TAG) + ": announcing \"" + m_text + "\" to " + m_target.ToString());
}

void RoomAnnouncer::Stop() {
    if (!m_running) return;
    m_running = false;
    m_socket.reset();
    Engine::Log::Info(std::string(LOG_TAG) + ": stopped");
}

void RoomAnnouncer::Tick(double now) {
    if (!m_running) return;
    if (m_sentOnce && now < m_nextAt) return;
    m_sentOnce = true;
    // Counted from now rather than from the missed deadline, so a stall causes no burst: after a
    // send at 10.0, a Tick at 14.3 sends once and sets 15.3.
    m_nextAt = now + ANNOUNCE_INTERVAL;
    Send();
}

void RoomAnnouncer::Send() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_text.data());
    if (m_socket->SendTo(bytes, static_cast<int>(m_text.size()), m_target) < 0) {
        Engine::Log::Warning(std::string(LOG_TAG) + ": could not send to " + m_target.ToString());
    }
}

bool RoomListener::Start(int port) {
    // Gives up the old socket first, so that listening again on the same port can bind. If the
    // bind fails, the listener is left stopped with an empty list.
    Stop();
    auto socket = std::make_unique<UdpSocket>(AddressFamily::IPv4, false);
    // -1 becomes 0, which lets the system choose; 0 becomes the announce port; a positive port is
    // used as given.
    const int bindPort = port == ANY_PORT ? 0 : port > 0 ? port : RoomAnnouncer::AnnouncePort();
    if (socket->Bind(bindPort) == 0) {
        Engine::Log::Warning(std::string(LOG_TAG) + ": cannot listen for rooms on port " + std::to_string(bindPort));
        return false;
    }
    m_socket = std::move(socket);
    return true;
}

void RoomListener::Stop() {
    m_socket.reset();
    m_rooms.clear();
}

int RoomListener::Port() const { return m_socket ? m_socket->SelfPort() : 0; }

bool RoomListener::Parse(std::string_view datagram, const IPEndPoint& sender, FoundRoom& out) {
    if (!datagram.starts_with(RoomAnnouncer::PREFIX)) return false;
    datagram.remove_prefix(RoomAnnouncer::PREFIX.size());
    const std::size_t space = datagram.find(' ');
    // Only the first space separates, so a name may contain spaces. With no space the whole rest
    // is the address and the name is empty.
    std::string address(datagram.substr(0, space));
    std::string name = space == std::string_view::npos ? std::string() : std::string(datagram.substr(space + 1));
    if (name.size() > RoomAnnouncer::MAX_NAME) return false;
    // A host without a LAN address of its own announces ":port"; it is where the datagram came from.
    if (address.starts_with(':')) address = sender.address.ToString() + address;
    std::string ip;
    int port = 0;
    // ParseAddress returns an empty text on success. out is filled only after this check.
    if (!PVPRoom::ParseAddress(address, ip, port).empty()) return false;
    out.address = std::move(address);
    out.name = std::move(name);
    return true;
}

bool RoomListener::Poll(double now) {
    if (!m_socket) return false;
    bool changed = false;
    // The longest valid message is 65 bytes: 11 for the prefix, 21 for the address, a space and 32
    // for the name.
    std::array<std::uint8_t, 512> buffer{};
    // Bounded: a flood on the port cannot hold the frame.
    for (int i = 0; i < 64; ++i) {
        IPEndPoint sender;
        const int n = m_socket->ReceiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
        if (n <= 0) break;
        FoundRoom room;
        if (!Parse(std::string_view(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n)), sender,
                   room))
            continue;
        room.lastHeard = now;
        auto it =
            std::find_if(m_rooms.begin(), m_rooms.end(), [&](const FoundRoom& r) { return r.address == room.address; });
        if (it != m_rooms.end()) {
            // Hearing a known room again only refreshes its time; the list counts as changed only
            // if the name differs.
            changed = changed || it->name != room.name;
            *it = std::move(room);
        } else if (m_rooms.size() < MAX_ROOMS) {
            m_rooms.push_back(std::move(room));
            changed = true;
        }
    }
    const auto before = m_rooms.size();
    // The comparison is strict: at 20.0 a room last heard at 15.0 stays and one from 14.9 goes.
    std::erase_if(m_rooms, [&](const FoundRoom& r) { return now - r.lastHeard > FORGET_AFTER; });
    return changed || m_rooms.size() != before;
}

}  // namespace Vermio::Module::PVP
