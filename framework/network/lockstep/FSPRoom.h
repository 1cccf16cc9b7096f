// FSPRoom: the lobby of the lockstep server, an RPC service on its own socket. Players join
// with their user id, name and the game's player record, declare themselves ready or not, and
// leave; every change is broadcast to all players. When more than one player is in the room
// and all are ready, the room starts a game on its server and sends each player its own start
// record (session id = player id, and a fresh unpredictable authId). All handlers run on the
// server thread, inside the server's frame.
//
// A player's ready, cancel and exit calls count only from the endpoint it joined from (a new
// join from elsewhere moves it), so no peer can act for another. Player ids are the smallest
// free id from 1 to 31; a 32nd player is refused.
//
// A start clears every ready flag (the start record still shows them set) and no start happens
// while a game runs: a ready or exit during a game would otherwise replace it. The room's
// state goes to the players when the game ends; a ready during a game counts for the next.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "network/IPUtils.h"
#include "network/rpc/RPCService.h"
#include "proto/fsp.pb.h"

namespace Tarn::Network::FSPLite::Server {

class FSPServer;

class FSPRoom : public RPCLite::RPCService {
public:
    static constexpr const char* RPC_UpdateRoomInfo = "_RPC_UpdateRoomInfo";
    static constexpr const char* RPC_NotifyGameStart = "_RPC_NotifyGameStart";
    static constexpr const char* RPC_NotifyGameResult = "_RPC_NotifyGameResult";
    static constexpr const char* RPC_JoinRoom = "_RPC_JoinRoom";
    static constexpr const char* RPC_OnJoinRoom = "_RPC_OnJoinRoom";
    static constexpr const char* RPC_ExitRoom = "_RPC_ExitRoom";
    static constexpr const char* RPC_OnExitRoom = "_RPC_OnExitRoom";
    static constexpr const char* RPC_RoomReady = "_RPC_RoomReady";
    static constexpr const char* RPC_CancelReady = "_RPC_CancelReady";
    static constexpr const char* RPC_Ping = "_RPC_Ping";
    static constexpr const char* RPC_OnPing = "_RPC_OnPing";
    static constexpr std::uint32_t MaxPlayerId = 31;  // the game's flag words hold 31 players
    // Bounds on a join: a full room's broadcast (31 records) stays far below the largest call
    // a player takes (MAX_RPC_MESSAGE_BYTES); one endpoint holds one seat.
    static constexpr std::size_t MaxNameBytes = 64;
    static constexpr std::size_t MaxCustomPlayerDataBytes = 1024;
    static constexpr int MaxSeatsPerEndPoint = 1;
    // A seat whose endpoint has left something we sent unacknowledged this long is free for a
    // join of its userId from elsewhere (the player came back on a new port).
    static constexpr std::uint32_t SeatAnswerMS = 3000;

    FSPRoom(FSPServer& server, const IPEndPoint& bindPoint);  // port 0: chosen by the system
    void Create();                                            // room id 1
    std::uint32_t Id() const { return m_data.id(); }
    void SetCustomGameParam(Bytes custom);  // any thread (the host sets it after Start)

    // --- players
    // Adds (smallest free id, sid = id) or updates the player; null when the room is full.
    FSPPlayerData* AddPlayer(std::uint32_t userId, const std::string& name, const Bytes& customPlayerData,
                             const IPEndPoint& address);
    void RemovePlayerByUserId(std::uint32_t userId);
    void RemovePlayerById(std::uint32_t playerId);
    int GetPlayerIndexByUserId(std::uint32_t userId) const;
    FSPPlayerData* GetPlayerInfoByUserId(std::uint32_t userId);
    std::vector<IPEndPoint> GetAllAddress() const;  // in player order; none for a player without one
    const FSPRoomData& Data() const { return m_data; }
    bool IsAllReady() const;
    // Enough players (at least two, or the minimum set), all ready, and no game running.
    bool CanStartGame() const;
    // Players a start waits for (a dedicated server's party size); below 2 counts as 2.
    void SetMinPlayers(int count) { m_MinPlayers = count; }
    void SetReady(std::uint32_t userId, bool value);

    // --- calls from players (the sender's endpoint last)
    void _RPC_JoinRoom(std::uint32_t userId, const std::string& name, const Bytes& customData,
                       const IPEndPoint& target);
    void _RPC_ExitRoom(std::uint32_t userId, const IPEndPoint& target);
    void _RPC_RoomReady(std::uint32_t userId, const IPEndPoint& target);
    void _RPC_CancelReady(std::uint32_t userId, const IPEndPoint& target);
    void _RPC_Ping(std::int32_t pingArg, const IPEndPoint& target);

    // --- calls to players and game events
    void _Call_UpdateRoomInfo();
    void _Call_NotifyGameStart();
    void OnGameExit(std::uint32_t playerId);
    void OnGameEnd(std::int32_t reason);

    // A fresh authId from the system's cryptographic source (never 0).
    static std::int32_t NewAuthId();

protected:
    const RPCLite::RPCHandlerTable& Handlers() const override;

private:
    // False (and a warning) when the user joined from another endpoint than target.
    bool IsFromPlayer(std::uint32_t userId, const IPEndPoint& target, const char* call) const;
    // Why a join from target may not take a seat, or null.
    const char* RefuseJoin(std::uint32_t userId, const std::string& name, const Bytes& customData,
                           const IPEndPoint& target);
    void SetAddress(std::uint32_t userId, const IPEndPoint& address);  // keeps the seats' peers pinned

    FSPServer& m_Server;
    FSPRoomData m_data;
    std::atomic<int> m_MinPlayers{2};  // set by the owner after Start, read on the server thread
    std::mutex m_customLock;           // the host writes from the main thread, a start reads on the server's
    Bytes m_customGameParam;
    std::map<std::uint32_t, IPEndPoint> m_mapUserId2Address;
};

}  // namespace Tarn::Network::FSPLite::Server
