// FSPGame: the server side of one lockstep game. It walks all players together through game
// begin, rounds, control and game end (a transition fires when every player has asked for it),
// collects the players' commands into the current frame and sends each finished frame to every
// player. Runs on the server thread: commands arrive during the socket update that precedes
// EnterFrame, players are added during the room's tick.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPPlayer.h"
#include "network/lockstep/FSPSession.h"
#include "proto/fsp.pb.h"

namespace Tarn::Network::FSPLite::Server {

// What a game needs from its server (FSPServer implements it; tests give their own).
class IFSPGameHost {
public:
    virtual ~IFSPGameHost() = default;
    virtual std::shared_ptr<FSPSession> AddSession(std::uint32_t sid) = 0;
    virtual void DelSession(std::uint32_t sid) = 0;
    virtual std::int32_t RealtimeSinceStartupMS() const = 0;
};

class FSPGame {
public:
    static constexpr const char* LOG_TAG = "FSPGame";
    static constexpr std::int32_t MaxPlayerNum = 31;
    static inline bool UseDelayGC = false;  // keep every frame until Dispose (diagnostics)

    explicit FSPGame(IFSPGameHost& host) : m_Host(host) {}
    virtual ~FSPGame();
    FSPGame(const FSPGame&) = delete;
    FSPGame& operator=(const FSPGame&) = delete;

    // --- lifecycle
    // Keeps a copy of the server's parameters (its time-out is read when players are added); a
    // copy, because the server's record may be changed from the main thread meanwhile.
    void Create(const FSPParam& param);
    // Only in state Create. authId is the value the player's AUTH must carry.
    bool AddPlayer(std::uint32_t playerId, std::uint32_t sid, std::int32_t authId);
    void EnterFrame();  // one server frame
    bool IsGameEnd() const { return m_State == FSPGameState::GameEnd; }
    void Dispose();

    // --- players
    FSPPlayer* GetPlayer(std::uint32_t playerId);
    int GetPlayerCount() const { return static_cast<int>(m_ListPlayer.size()); }
    const std::vector<std::unique_ptr<FSPPlayer>>& GetPlayerList() const { return m_ListPlayer; }
    void OnPlayerReceive(FSPPlayer& player, const FSPVKey& cmd) { HandleClientCmd(player, cmd); }

    // --- state
    FSPGameState State() const { return m_State; }
    std::int32_t StateParam1() const { return m_StateParam1; }
    std::int32_t StateParam2() const { return m_StateParam2; }
    std::int32_t CurrentRoundId() const { return m_CurRoundId; }
    std::int32_t CurrentFrameId() const { return m_CurFrameId; }
    const FSPFrame& LockedFrame() const { return *m_LockedFrame; }

    std::function<void(std::uint32_t playerId)> onGameExit;  // a player sent GAME_EXIT
    std::function<void(std::int32_t reason)> onGameEnd;      // once, when the game has ended

    // --- flags: bit ((player id - 1) mod 32) of a flag word per request
    void SetFlag(std::uint32_t playerId, std::int32_t& flag, const char* flagname);
    void ClsFlag(std::uint32_t playerId, std::int32_t& flag, const char* flagname);
    static bool IsAnyFlagSet(std::int32_t flag) { return flag != 0; }
    bool IsFlagFull(std::int32_t flag) const;  // at least two players, every player's bit set
    void ResetRoundFlag();
    void IncRoundId() { ++m_CurRoundId; }

    // --- the frame being collected
    void AddCmdToCurrentFrame(std::uint32_t playerId, const FSPVKey& cmd);  // as the player's
    void AddCmdToCurrentFrame(std::int32_t vkey, std::int32_t arg = 0);     // a server command

protected:
    virtual void HandleClientCmd(FSPPlayer& player, const FSPVKey& cmd);
    virtual int OnState_Create();
    virtual int OnState_GameBegin();
    virtual int OnState_RoundBegin();
    virtual int OnState_ControlStart();
    virtual int OnState_RoundEnd();
    virtual int OnState_GameEnd();

    void SetGameState(FSPGameState state, std::int32_t param1 = 0, std::int32_t param2 = 0);
    bool CheckGameAbnormalEnd();
    void ClearRound();

private:
    std::shared_ptr<FSPFrame> NewFrame(std::int32_t frameId);
    void RemovePlayerAt(std::size_t index);  // deletes its session and disposes it

    IFSPGameHost& m_Host;
    FSPParam m_FSPParam;
    FSPGameState m_State = FSPGameState::None;
    std::int32_t m_StateParam1 = 0;
    std::int32_t m_StateParam2 = 0;
    std::int32_t m_GameBeginFlag = 0;
    std::int32_t m_RoundBeginFlag = 0;
    std::int32_t m_ControlStartFlag = 0;
    std::int32_t m_RoundEndFlag = 0;
    std::int32_t m_GameEndFlag = 0;
    std::int32_t m_CurRoundId = 0;
    std::int32_t m_CurFrameId = 0;
    std::shared_ptr<FSPFrame> m_LockedFrame;
    std::vector<std::unique_ptr<FSPPlayer>> m_ListPlayer;
    std::vector<std::unique_ptr<FSPPlayer>> m_ListPlayersExitOnNextFrame;
    // Frames are recycled once no player's queue holds them, so a running game allocates none.
    std::vector<std::shared_ptr<FSPFrame>> m_FramePool;
    std::vector<std::shared_ptr<FSPFrame>> m_ListObjectsForDelayGC;
    std::array<int, 32> m_KeysInFrame{};  // game commands each player added to the frame being collected
};

}  // namespace Tarn::Network::FSPLite::Server
