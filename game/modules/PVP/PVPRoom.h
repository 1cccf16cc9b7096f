// PVPRoom: this computer's view of a room and its client. It sends the room's requests (join,
// ready, cancel, exit) as remote calls and turns the room's calls back (joined, room state,
// game start, game result, left) into flags, the player list and events.
//
// Only the room this computer joined is listened to: a room state or start record from any
// other endpoint is dropped with a warning, so a stranger on the network cannot start a game
// here. The lockstep address of the start record is replaced by the address the room was
// reached at (the room and its game socket live in one server; the announced address may be
// empty or on another network).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "modules/PVP/PVPRecords.h"
#include "network/IPUtils.h"
#include "network/rpc/RPCService.h"

namespace Vermio::Module::PVP {

class PVPRoom : public Tarn::Network::RPCLite::RPCService {
public:
    static constexpr const char* LOG_TAG = "PVPRoom";
    using IPEndPoint = Tarn::Network::IPEndPoint;

    // bindAddress: the local address of the room client's socket (port chosen by the system).
    explicit PVPRoom(const std::string& bindAddress = "0.0.0.0");
    ~PVPRoom() override;

    void Create();   // takes this computer's user and starts ticking once per rendered frame
    void Release();  // stops ticking and leaves the room
    void Reset();    // not in a room, not ready, no players

    // ---- requests ---------------------------------------------------------------------
    // False (and a warning) for an address that is not an IPv4 address or a port outside 1..65535.
    bool JoinRoom(const std::string& ip, int port);
    void RoomReady();
    void CancelReady();
    void ExitRoom();

    // Parses "host:port" as the room finder and the command line take it; an error text
    // (empty on success) says what is wrong: in English (command line, log lines), or in the
    // screen's language (the room finder).
    static std::string ParseAddress(const std::string& text, std::string& ip, int& port);
    static std::string ParseAddressLocalized(const std::string& text, std::string& ip, int& port);

    // ---- state ------------------------------------------------------------------------
    bool IsReady() const { return m_isReady; }
    bool IsInRoom() const { return m_isInRoom; }
    int PingValue() const { return m_pingValue; }
    const std::vector<Tarn::Network::FSPLite::FSPPlayerData>& players() const { return m_listPlayerInfo; }
    const IPEndPoint& RoomEndPoint() const { return m_roomAddress; }
    std::uint32_t MainUserId() const { return m_mainUserId; }
    // The custom record sent with a join (this user's name and skin).
    Bytes CustomPlayerData() const;

    Engine::Event<> onJoin, onExit;
    Engine::Event<const Tarn::Network::FSPLite::FSPRoomData&> OnUpdateRoomInfo;
    Engine::Event<const PVPStartParam&> onNotifyGameStart;
    Engine::Event<> onNotifyGameResult;

    // ---- the room's calls (bound as remote calls; named as the room calls them) --------
    // NOLINTBEGIN(bugprone-reserved-identifier)
    void _RPC_OnJoinRoom(const IPEndPoint& target);
    void _RPC_UpdateRoomInfo(const Bytes& buff, const IPEndPoint& target);
    void _RPC_NotifyGameStart(const Bytes& buff, const IPEndPoint& target);
    void _RPC_NotifyGameResult(std::int32_t reason, const IPEndPoint& target);
    void _RPC_OnExitRoom(const IPEndPoint& target);
    // NOLINTEND(bugprone-reserved-identifier)

private:
    // What is wrong with an address: the language tables' key, the English text, the quoted part.
    struct AddressError {
        const char* key = nullptr;  // null: a valid address
        const char* english = "";
        std::string quoted;
    };
    static AddressError CheckAddress(const std::string& text, std::string& ip, int& port);

    bool FromJoinedRoom(const IPEndPoint& target, const char* call) const;

    IPEndPoint m_roomAddress;
    std::uint32_t m_mainUserId = 0;
    std::string m_mainUserName;
    std::vector<Tarn::Network::FSPLite::FSPPlayerData> m_listPlayerInfo;
    bool m_isInRoom = false;
    bool m_isReady = false;
    int m_pingValue = 0;
    bool m_created = false;
    Engine::EventHandle m_hUpdate = 0;
};

}  // namespace Vermio::Module::PVP
