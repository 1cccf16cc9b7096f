/*
 * Seats players, tracks who is ready and starts games for them. The join, exit, ready and cancel
 * handlers check the caller first, then change m_data, then broadcast it; exit and ready also try
 * a start afterwards. Two stores run side by side: m_data lists the players in order of joining,
 * and m_mapUserId2Address gives the endpoint for a userId. A start takes a new game from the
 * server and hooks two callbacks into it; through these the game removes players and reports its
 * end, which can lead straight to the next start.
 */
#include "network/lockstep/FSPRoom.h"

#include <sys/random.h>

#include <algorithm>
#include <random>

#include "network/LogText.h"
#include "network/PBSerializer.h"
#include "network/lockstep/FSPGame.h"
#include "network/lockstep/FSPRecords.h"
#include "network/lockstep/FSPServer.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Server {

FSPRoom::FSPRoom(FSPServer& server, const IPEndPoint& bindPoint) : RPCService(bindPoint), m_Server(server) {}

void FSPRoom::Create() { m_data.set_id(1); }

void FSPRoom::SetCustomGameParam(Bytes custom) {
    // The lock covers just the swap of the bytes. A start copies them into its own record, so a
    // value set later reaches the next start and not a game already announced.
    std::lock_guard lock(m_customLock);
    m_customGameParam = std::move(custom);
}

const RPCLite::RPCHandlerTable& FSPRoom::Handlers() const {
    // Built once, on the first call, from a copy of the base table, so the base service's calls
    // stay reachable. The entries are member pointers tied to no object, which lets one table
    // serve any room.
    static const RPCLite::RPCHandlerTable table = RPCLite::RPCHandlerTable(RPCService::Handlers())
                                                      .Add(RPC_JoinRoom, &FSPRoom::_RPC_JoinRoom)
                                                      .Add(RPC_ExitRoom, &FSPRoom::_RPC_ExitRoom)
                                                      .Add(RPC_RoomReady, &FSPRoom::_RPC_RoomReady)
                                                      .Add(RPC_CancelReady, &FSPRoom::_RPC_CancelReady)
                                                      .Add(RPC_Ping, &FSPRoom::_RPC_Ping);
    return table;
}

std::int32_t FSPRoom::NewAuthId() {
    std::int32_t value = 0;
    // Zero is drawn again, so a caller can rely on a nonzero id. All 32 bits are random, so
    // negative values are normal.
    while (value == 0) {
        if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
            std::random_device device;  // the same kernel source, through the library
            value = static_cast<std::int32_t>(device());
        }
    }
    return value;
}

// --- players

FSPPlayerData* FSPRoom::AddPlayer(std::uint32_t userId, const std::string& name, const Bytes& customPlayerData,
                                  const IPEndPoint& address) {
    // A userId that is already seated keeps its row, id and sid; the rest of the record is
    // overwritten by the new join.
    FSPPlayerData* player = GetPlayerInfoByUserId(userId);
    if (player == nullptr) {
        std::uint32_t id = 0;
        // Looks for the smallest id no row uses. With 1, 2 and 4 taken, candidates 1 and 2 are
        // used, 3 is free, and the id == 0 condition ends the loop there. With all 31 taken, id
        // stays 0 and the join fails.
        for (std::uint32_t candidate = 1; candidate <= MaxPlayerId && id == 0; ++candidate) {
            bool used = false;
            for (const FSPPlayerData& other : m_data.players()) used = used || other.id() == candidate;
            if (!used) id = candidate;
        }
        if (id == 0) {
            Debuger::LogError(LOG_TAG, "AddPlayer() 房间已满! MaxPlayerNum = {0}, userId = {1}", MaxPlayerId, userId);
            return nullptr;
        }
        player = m_data.add_players();
        player->set_id(id);
        player->set_sid(id);
    }
    if (customPlayerData.empty()) {
        player->clear_customplayerdata();
    } else {
        player->set_customplayerdata(customPlayerData.data(), customPlayerData.size());
    }
    // A repeated join also drops the ready flag, so the player has to declare itself ready again.
    player->clear_isready();
    if (userId == 0) {
        player->clear_userid();
    } else {
        player->set_userid(userId);
    }
    if (name.empty()) {
        player->clear_name();
    } else {
        player->set_name(name);
    }
    SetAddress(userId, address);
    return player;
}

void FSPRoom::SetAddress(std::uint32_t userId, const IPEndPoint& address) {
    const auto it = m_mapUserId2Address.find(userId);
    if (it != m_mapUserId2Address.end()) {
        // An unchanged endpoint needs no work. Otherwise the old one is unpinned before the new
        // one is pinned, so a player who moves does not leave a pin behind.
        if (it->second == address) return;
        if (!it->second.IsNone()) Socket().SetPinned(it->second, false);
    }
    // An empty endpoint means the seat is given up: the entry goes and nothing is pinned in its
    // place.
    if (address.IsNone()) {
        if (it != m_mapUserId2Address.end()) m_mapUserId2Address.erase(it);
        return;
    }
    Socket().SetPinned(address, true);  // a seated player's conversation is never pushed out
    m_mapUserId2Address[userId] = address;
}

void FSPRoom::RemovePlayerByUserId(std::uint32_t userId) {
    const int index = GetPlayerIndexByUserId(userId);
    if (index >= 0) m_data.mutable_players()->erase(m_data.mutable_players()->begin() + index);
    // Runs even when no row was found, so an address cannot outlive its player.
    SetAddress(userId, IPEndPoint());
}

void FSPRoom::RemovePlayerById(std::uint32_t playerId) {
    auto* players = m_data.mutable_players();
    for (auto it = players->begin(); it != players->end(); ++it) {
        if (it->id() != playerId) continue;
        // The userId is read from the row, so the address has to go before the row is erased.
        SetAddress(it->userid(), IPEndPoint());
        players->erase(it);
        // Erasing invalidates the iterator, and ids are unique, so the search ends here.
        return;
    }
}

int FSPRoom::GetPlayerIndexByUserId(std::uint32_t userId) const {
    for (int i = 0; i < m_data.players_size(); ++i) {
        if (m_data.players(i).userid() == userId) return i;
    }
    return -1;
}

FSPPlayerData* FSPRoom::GetPlayerInfoByUserId(std::uint32_t userId) {
    const int index = GetPlayerIndexByUserId(userId);
    // Points into m_data: use it before players are removed, and do not keep it.
    return index >= 0 ? m_data.mutable_players(index) : nullptr;
}

std::vector<IPEndPoint> FSPRoom::GetAllAddress() const {
    std::vector<IPEndPoint> list;
    list.reserve(static_cast<std::size_t>(m_data.players_size()));
    for (const FSPPlayerData& player : m_data.players()) {
        const auto it = m_mapUserId2Address.find(player.userid());
        // A player without an address still takes a place in the list, as an empty endpoint.
        // Position i must match players(i), because the start sends its records by index.
        list.push_back(it != m_mapUserId2Address.end() ? it->second : IPEndPoint());
    }
    return list;
}

bool FSPRoom::IsAllReady() const {
    for (const FSPPlayerData& player : m_data.players()) {
        if (!player.isready()) return false;
    }
    // An empty room counts as all ready; CanStartGame rules that case out by its player count.
    return true;
}

bool FSPRoom::CanStartGame() const {
    // A minimum of 0 or 1 is raised to 2. With a minimum of 4, three ready players still wait. The
    // running game is tested last, so the warning appears only when the players themselves would
    // allow a start.
    if (m_data.players_size() < std::max(2, m_MinPlayers.load()) || !IsAllReady()) return false;
    if (m_Server.Game() != nullptr) {
        static LogLimiter limiter;  // players can call ready at will
        std::uint32_t held = 0;
        if (limiter.Allow(held))
            Debuger::LogWarning(LOG_TAG, "CanStartGame() 游戏进行中，不能开始新游戏! players = {0}{1}",
                                m_data.players_size(), HeldText(held));
        return false;
    }
    return true;
}

void FSPRoom::SetReady(std::uint32_t userId, bool value) {
    FSPPlayerData* player = GetPlayerInfoByUserId(userId);
    if (player == nullptr) return;
    if (value) {
        player->set_isready(true);
    } else {
        player->clear_isready();
    }
}

bool FSPRoom::IsFromPlayer(std::uint32_t userId, const IPEndPoint& target, const char* call) const {
    const auto it = m_mapUserId2Address.find(userId);
    // A userId with no recorded address passes too, as there is no endpoint to compare the caller
    // with.
    if (it == m_mapUserId2Address.end() || it->second == target) return true;
    Debuger::LogWarning(LOG_TAG, "{0}() 拒绝来自其他地址的调用! userId = {1}, target = {2}, 玩家地址 = {3}", call,
                        userId, target.ToString(), it->second.ToString());
    return false;
}

// --- calls from players

const char* FSPRoom::RefuseJoin(std::uint32_t userId, const std::string& name, const Bytes& customData,
                                const IPEndPoint& target) {
    if (name.size() > MaxNameBytes) return "name too long";
    if (customData.size() > MaxCustomPlayerDataBytes) return "player record too large";
    // Counts seats other users hold from this endpoint. If user 7 sits at it, a join for user 8
    // from there finds one seat and is refused, while user 7 joining again finds none and goes on.
    int seats = 0;
    for (const auto& [user, address] : m_mapUserId2Address) {
        if (user != userId && address == target) ++seats;
    }
    if (seats >= MaxSeatsPerEndPoint) return "this endpoint holds a seat already";
    const auto seated = m_mapUserId2Address.find(userId);
    if (seated != m_mapUserId2Address.end() && !seated->second.IsNone() && !(seated->second == target)) {
        // The userId is seated from another endpoint: a join from here is a takeover unless
        // nobody answers there any more. The room's state goes to the seat, so that a seat left
        // behind shows itself by not acknowledging it and a later join succeeds.
        if (Socket().IsResponsive(seated->second, SeatAnswerMS)) {
            RPC(seated->second, RPC_UpdateRoomInfo, PBSerializer::NSerialize(m_data));
            return "the userId is seated from another endpoint";
        }
    }
    return nullptr;
}

void FSPRoom::_RPC_JoinRoom(std::uint32_t userId, const std::string& name, const Bytes& customData,
                            const IPEndPoint& target) {
    // A refused caller gets no reply; the reason goes to the log alone.
    if (const char* why = RefuseJoin(userId, name, customData, target)) {
        static LogLimiter limiter;
        std::uint32_t held = 0;
        if (limiter.Allow(held))
            Debuger::LogWarning(LOG_TAG, "_RPC_JoinRoom() 拒绝加入: {0}! userId = {1}, target = {2}{3}", why, userId,
                                target.ToString(), HeldText(held));
        return;
    }
    if (AddPlayer(userId, name, customData, target) == nullptr) return;  // full: not joined
    RPC(target, RPC_OnJoinRoom);
    _Call_UpdateRoomInfo();
}

void FSPRoom::_RPC_ExitRoom(std::uint32_t userId, const IPEndPoint& target) {
    if (!IsFromPlayer(userId, target, "_RPC_ExitRoom")) return;
    RemovePlayerByUserId(userId);
    // The leaver is no longer in the list the broadcast uses, so its answer is sent to target
    // directly.
    RPC(target, RPC_OnExitRoom);
    _Call_UpdateRoomInfo();
    // A departure can complete the room: with three players of whom two are ready, the third one
    // leaving starts the game.
    if (CanStartGame()) _Call_NotifyGameStart();
}

void FSPRoom::_RPC_RoomReady(std::uint32_t userId, const IPEndPoint& target) {
    if (!IsFromPlayer(userId, target, "_RPC_RoomReady")) return;
    SetReady(userId, true);
    // Broadcast before the start, which clears the flags: the players see this ready in the room's
    // state first.
    _Call_UpdateRoomInfo();
    if (CanStartGame()) _Call_NotifyGameStart();
}

void FSPRoom::_RPC_CancelReady(std::uint32_t userId, const IPEndPoint& target) {
    if (!IsFromPlayer(userId, target, "_RPC_CancelReady")) return;
    SetReady(userId, false);
    // No start is tried here, since a cancel can only reduce the number of ready players.
    _Call_UpdateRoomInfo();
}

void FSPRoom::_RPC_Ping(std::int32_t pingArg, const IPEndPoint& target) { RPC(target, RPC_OnPing, pingArg); }

// --- calls to players

void FSPRoom::_Call_UpdateRoomInfo() {
    if (!RPC(GetAllAddress(), RPC_UpdateRoomInfo, PBSerializer::NSerialize(m_data)))
        Debuger::LogError(LOG_TAG, "_Call_UpdateRoomInfo() 房间信息未能发给每个玩家! players = {0}",
                          m_data.players_size());
}

void FSPRoom::_Call_NotifyGameStart() {
    // The record takes its copy of the players before the flags are cleared below; swapping the
    // two would send everyone as not ready.
    FSPGameStartParam param;
    *param.mutable_fspparam() = m_Server.GetParam();
    *param.mutable_players() = m_data.players();
    {
        std::lock_guard lock(m_customLock);
        if (!m_customGameParam.empty()) param.set_customgameparam(m_customGameParam.data(), m_customGameParam.size());
    }

    // Everyone plays this game; a ready for the next one is a new call after it.
    for (FSPPlayerData& player : *m_data.mutable_players()) player.clear_isready();

    FSPGame* game = m_Server.StartGame();
    // The callbacks hold a pointer to this room, so the game has to be disposed before the room;
    // the server's Close keeps that order.
    game->onGameExit = [this](std::uint32_t playerId) { OnGameExit(playerId); };
    game->onGameEnd = [this](std::int32_t reason) { OnGameEnd(reason); };

    // Taken once, in player order, so index i below names the same player in both lists.
    const std::vector<IPEndPoint> addresses = GetAllAddress();
    for (int i = 0; i < m_data.players_size(); ++i) {
        const FSPPlayerData& player = m_data.players(i);
        const std::int32_t authId = NewAuthId();
        // One record is reused for all players. Its sid and authId are overwritten on each pass
        // and it is serialized again, so no player receives another's authId.
        FSPParam* fsp = param.mutable_fspparam();
        fsp->set_sid(player.sid());
        fsp->set_authid(authId);
        // The game knows the sid and authId before the player is told them.
        game->AddPlayer(player.id(), player.sid(), authId);
        // A failed send is logged and the loop goes on: the player stays in the game and the
        // others still get their records.
        if (!RPC(addresses[static_cast<std::size_t>(i)], RPC_NotifyGameStart, PBSerializer::NSerialize(param)))
            Debuger::LogError(LOG_TAG, "_Call_NotifyGameStart() 开始信息未能发出! playerId = {0}", player.id());
    }
}

void FSPRoom::OnGameExit(std::uint32_t playerId) {
    // No start is tried after this removal, because the game that reports the exit is still the
    // current one.
    RemovePlayerById(playerId);
    _Call_UpdateRoomInfo();
}

void FSPRoom::OnGameEnd(std::int32_t reason) {
    // Comes first, because CanStartGame below refuses while the server has a current game. The
    // stopped game stays in memory until the frame ends, which matters since this call arrives
    // through its own callback.
    m_Server.StopGame();
    RPC(GetAllAddress(), RPC_NotifyGameResult, reason);
    // Only those who said so during the game are ready now; when that is everyone, the next
    // game starts as it would on their last ready.
    _Call_UpdateRoomInfo();
    if (CanStartGame()) _Call_NotifyGameStart();
}

}  // namespace Tarn::Network::FSPLite::Server
