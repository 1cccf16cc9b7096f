/*
 * Drives one lockstep game frame by frame. A client command either raises a bit in a request flag
 * or is appended to m_LockedFrame. EnterFrame then runs the handler of the current state, which
 * may move the state on and append a server command, sends the locked frame to the players and
 * opens the next one. Create must come before the rest, since it makes the first locked frame.
 * Dispose gives the sessions back to the host and drops the listeners.
 */
#include "network/lockstep/FSPGame.h"

#include "network/LogText.h"
#include "network/lockstep/FSPRecords.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Server {
namespace {

constexpr std::size_t FRAME_POOL_LIMIT = 64;  // beyond this, frames of lagging players are not kept

// Every player's share of a frame, and the server's few commands, fit one session message.
static_assert(FSPGame::MaxPlayerNum * FSPLimits::MAX_KEYS_PER_PLAYER_FRAME * FSPLimits::MAX_KEY_BYTES + 1024 <=
              FSPSession::SEND_BUFFER_SIZE);

// Ids 1 to 32 map to bits 0 to 31 and id 33 wraps to bit 0, so the ids in one game must differ
// modulo 32.
std::uint32_t FlagBit(std::uint32_t playerId) { return 1u << ((playerId - 1u) % 32u); }

}  // namespace

// Dispose calls into m_Host, so the host must outlive the game.
FSPGame::~FSPGame() {
    if (m_State != FSPGameState::None || !m_ListPlayer.empty()) Dispose();
}

void FSPGame::Create(const FSPParam& param) {
    Debuger::Log(LOG_TAG, "Create()");
    m_FSPParam = param;
    m_CurRoundId = 0;
    ClearRound();
    SetGameState(FSPGameState::Create, 0, 0);
}

bool FSPGame::AddPlayer(std::uint32_t playerId, std::uint32_t sid, std::int32_t authId) {
    Debuger::Log(LOG_TAG, "AddPlayer() playerId:{0}, sid:{1}", playerId, sid);
    if (m_State != FSPGameState::Create) {
        Debuger::LogError(LOG_TAG, "AddPlayer() 当前状态下无法AddPlayer! State = {0}", ToString(m_State));
        return false;
    }
    for (std::size_t i = 0; i < m_ListPlayer.size(); ++i) {
        if (m_ListPlayer[i]->Id() != playerId) continue;
        Debuger::LogWarning(LOG_TAG,
                            "AddPlayer() PlayerId已经存在！用新的替代旧的! PlayerId = " + std::to_string(playerId));
        // The old player goes first: its session is deleted before AddSession runs, so rejoining
        // with the same sid does not delete the new session, and a replacement still fits when 31
        // players are present.
        RemovePlayerAt(i);
        break;
    }
    if (m_ListPlayer.size() > static_cast<std::size_t>(MaxPlayerNum - 1)) {
        Debuger::LogError(LOG_TAG, "AddPlayer() 已经达到最大玩家数了! MaxPlayerNum = {0}", MaxPlayerNum);
        return false;
    }
    std::shared_ptr<FSPSession> session = m_Host.AddSession(sid);
    const std::int32_t timeout = m_FSPParam.servertimeout();
    m_ListPlayer.push_back(std::make_unique<FSPPlayer>(
        playerId, timeout, authId, std::move(session),
        [this](FSPPlayer& player, const FSPVKey& cmd) { OnPlayerReceive(player, cmd); },
        [this] { return m_Host.RealtimeSinceStartupMS(); }));
    return true;
}

FSPPlayer* FSPGame::GetPlayer(std::uint32_t playerId) {
    for (auto& player : m_ListPlayer) {
        if (player->Id() == playerId) return player.get();
    }
    return nullptr;
}

void FSPGame::RemovePlayerAt(std::size_t index) {
    // Destroyed on return, so a pointer from GetPlayer or a reference to this player is dead
    // afterwards.
    std::unique_ptr<FSPPlayer> player = std::move(m_ListPlayer[index]);
    m_ListPlayer.erase(m_ListPlayer.begin() + static_cast<std::ptrdiff_t>(index));
    m_Host.DelSession(player->Sid());
    player->Dispose();
}

// --- commands

void FSPGame::HandleClientCmd(FSPPlayer& player, const FSPVKey& cmd) {
    const std::uint32_t playerId = player.Id();
    // Until SetAuth accepts an AUTH, other commands are dropped here, not held: a GAME_BEGIN sent
    // too early does not set its flag.
    if (!player.HasAuth()) {
        Debuger::Log(LOG_TAG, "HandleClientCmd() hasAuth = false! Wait AUTH!");
        if (cmd.vkey() == FSPVKeyBase::AUTH) {
            if (player.SetAuth(FirstArg(cmd))) {
                Debuger::Log(LOG_TAG, "HandleClientCmd() AUTH, playerId={0}", playerId);
            } else {
                Debuger::LogWarning(LOG_TAG, "HandleClientCmd() AUTH校验失败，已丢弃! playerId={0}, cmd = {1}",
                                    playerId, ToString(cmd));
            }
        }
        return;
    }
    switch (cmd.vkey()) {
        // Requests only set a bit, whatever the state; the state handlers read the bits in
        // EnterFrame, so a repeat before then changes nothing.
        case FSPVKeyBase::GAME_BEGIN:
            Debuger::Log(LOG_TAG, "HandleClientCmd() GAME_BEGIN, playerId = {0}, cmd = {1}", playerId, ToString(cmd));
            SetFlag(playerId, m_GameBeginFlag, "m_GameBeginFlag");
            break;
        case FSPVKeyBase::ROUND_BEGIN:
            Debuger::Log(LOG_TAG, "HandleClientCmd() ROUND_BEGIN, playerId = {0}, cmd = {1}", playerId, ToString(cmd));
            SetFlag(playerId, m_RoundBeginFlag, "m_RoundBeginFlag");
            break;
        case FSPVKeyBase::CONTROL_START:
            Debuger::Log(LOG_TAG, "HandleClientCmd() CONTROL_START, playerId = {0}, cmd = {1}", playerId,
                         ToString(cmd));
            SetFlag(playerId, m_ControlStartFlag, "m_ControlStartFlag");
            break;
        case FSPVKeyBase::GAME_EXIT:
            Debuger::Log(LOG_TAG, "HandleClientCmd() GAME_EXIT, playerId = {0}, cmd = {1}", playerId, ToString(cmd));
            // EnterFrame tests WaitForExit only after sending, so the leaver too is sent the frame
            // that carries its exit.
            AddCmdToCurrentFrame(playerId, cmd);
            player.WaitForExit = true;
            if (onGameExit) onGameExit(playerId);
            break;
        case FSPVKeyBase::ROUND_END:
            Debuger::Log(LOG_TAG, "HandleClientCmd() ROUND_END, playerId = {0}, cmd = {1}", playerId, ToString(cmd));
            SetFlag(playerId, m_RoundEndFlag, "m_RoundEndFlag");
            break;
        case FSPVKeyBase::GAME_END:
            Debuger::Log(LOG_TAG, "HandleClientCmd() GAME_END, playerId = {0}, cmd = {1}", playerId, ToString(cmd));
            SetFlag(playerId, m_GameEndFlag, "m_GameEndFlag");
            break;
        default: {
            int& keys = m_KeysInFrame[playerId % m_KeysInFrame.size()];
            // Twenty commands pass and the twenty-first is dropped. At 41 bytes at most each, 31
            // players add up to 31 * 20 * 41 = 25420 bytes, the share of a message that the
            // static_assert above reserves.
            if (keys >= FSPLimits::MAX_KEYS_PER_PLAYER_FRAME) {
                static LogLimiter limiter;
                std::uint32_t held = 0;
                if (limiter.Allow(held))
                    Debuger::LogWarning(LOG_TAG,
                                        "HandleClientCmd() 本帧命令过多，已丢弃! playerId = {0}, limit = {1}{2}",
                                        playerId, FSPLimits::MAX_KEYS_PER_PLAYER_FRAME, HeldText(held));
                break;
            }
            ++keys;
            if (Debuger::EnableLog) {
                Debuger::Log(LOG_TAG, "HandleClientCmd() playerId = {0}, cmd = {1}", playerId, ToString(cmd));
            }
            AddCmdToCurrentFrame(playerId, cmd);
            break;
        }
    }
}

void FSPGame::AddCmdToCurrentFrame(std::uint32_t playerId, const FSPVKey& cmd) {
    FSPVKey* key = m_LockedFrame->add_vkeys();
    key->CopyFrom(cmd);
    // Overwrites what the client put in this field with the id the server knows for the sender;
    // the rest of the command stays as copied.
    SetPlayerIdOrClientFrameId(*key, playerId);
}

void FSPGame::AddCmdToCurrentFrame(std::int32_t vkey, std::int32_t arg) {
    SetVKey(*m_LockedFrame->add_vkeys(), vkey, arg, 0);
}

// --- flags

void FSPGame::SetFlag(std::uint32_t playerId, std::int32_t& flag, const char* flagname) {
    flag = static_cast<std::int32_t>(static_cast<std::uint32_t>(flag) | FlagBit(playerId));
    Debuger::Log(LOG_TAG, "SetFlag() player = {0}, flag = {1}", playerId, flagname);
}

void FSPGame::ClsFlag(std::uint32_t playerId, std::int32_t& flag, const char* flagname) {
    flag = static_cast<std::int32_t>(static_cast<std::uint32_t>(flag) & ~FlagBit(playerId));
    Debuger::Log(LOG_TAG, "ClsFlag() player = {0}, flag = {1}", playerId, flagname);
}

// Only listed players are tested, so a leaver's old bit does not matter and its departure can
// complete a request: with players 1 and 3 left, flag 5 (binary 101) is full.
bool FSPGame::IsFlagFull(std::int32_t flag) const {
    if (m_ListPlayer.size() < 2) return false;
    for (const auto& player : m_ListPlayer) {
        if ((static_cast<std::uint32_t>(flag) & FlagBit(player->Id())) == 0) return false;
    }
    return true;
}

void FSPGame::ResetRoundFlag() {
    m_RoundBeginFlag = 0;
    m_ControlStartFlag = 0;
    m_RoundEndFlag = 0;
    m_GameEndFlag = 0;
}

// --- the state machine

void FSPGame::SetGameState(FSPGameState state, std::int32_t param1, std::int32_t param2) {
    Debuger::Log(LOG_TAG, "SetGameState() >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
    Debuger::Log(LOG_TAG, "SetGameState() {0} -> {1}, param1 = {2}, param2 = {3}", ToString(m_State), ToString(state),
                 param1, param2);
    Debuger::Log(LOG_TAG, "SetGameState() <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
    m_State = state;
    m_StateParam1 = param1;
    m_StateParam2 = param2;
}

int FSPGame::OnState_Create() {
    // A player that never connects would hold the game here for ever, and the room starts no
    // other game while one exists: lost players are dropped here too.
    bool anyLost = false;
    // CheckGameAbnormalEnd ends any game with fewer than two players, so calling it with nobody
    // lost would end a game that is still being filled.
    for (const auto& player : m_ListPlayer) anyLost = anyLost || player->IsLose();
    if (anyLost && CheckGameAbnormalEnd()) return 0;
    if (IsFlagFull(m_GameBeginFlag)) {
        // Round requests made before the game began are discarded; players must ask again.
        ResetRoundFlag();
        SetGameState(FSPGameState::GameBegin);
        AddCmdToCurrentFrame(FSPVKeyBase::GAME_BEGIN, 0);
    }
    return 0;
}

int FSPGame::OnState_GameBegin() {
    if (CheckGameAbnormalEnd()) return 0;
    if (IsFlagFull(m_RoundBeginFlag)) {
        IncRoundId();
        SetGameState(FSPGameState::RoundBegin);
        AddCmdToCurrentFrame(FSPVKeyBase::ROUND_BEGIN, m_CurRoundId);
    }
    return 0;
}

int FSPGame::OnState_RoundBegin() {
    if (CheckGameAbnormalEnd()) return 0;
    if (IsFlagFull(m_ControlStartFlag)) {
        SetGameState(FSPGameState::ControlStart);
        AddCmdToCurrentFrame(FSPVKeyBase::CONTROL_START, 0);
    }
    return 0;
}

int FSPGame::OnState_ControlStart() {
    if (CheckGameAbnormalEnd()) return 0;
    if (IsFlagFull(m_RoundEndFlag)) {
        SetGameState(FSPGameState::RoundEnd);
        ClearRound();  // the frame being collected is dropped: ROUND_END goes out unnumbered
        // Must follow ClearRound, which swaps in a fresh frame: added earlier, ROUND_END would be
        // dropped with the old one.
        AddCmdToCurrentFrame(FSPVKeyBase::ROUND_END, m_CurRoundId);
    }
    return 0;
}

int FSPGame::OnState_RoundEnd() {
    if (CheckGameAbnormalEnd()) return 0;
    // Both flags were zeroed when the round ended, so only requests made since then count. If both
    // are full, ending the game wins over another round.
    if (IsFlagFull(m_GameEndFlag)) {
        SetGameState(FSPGameState::GameEnd);
        AddCmdToCurrentFrame(FSPVKeyBase::GAME_END, 0);
    } else if (IsFlagFull(m_RoundBeginFlag)) {
        IncRoundId();
        SetGameState(FSPGameState::RoundBegin);
        AddCmdToCurrentFrame(FSPVKeyBase::ROUND_BEGIN, m_CurRoundId);
    }
    return 0;
}

// Runs one frame after GAME_END was sent, because the transition and the send share one EnterFrame
// call. m_StateParam1 is 0 after an agreed end, otherwise the reason set by CheckGameAbnormalEnd.
int FSPGame::OnState_GameEnd() {
    if (onGameEnd) {
        // Forgotten before the call: the listener usually disposes this game.
        auto callback = std::move(onGameEnd);
        onGameEnd = nullptr;
        callback(m_StateParam1);
    }
    return 0;
}

// True means the game has just been ended and the caller must not make a transition of its own.
// One player on entry gives AllOtherExit; two, of whom one timed out, give AllOtherLost; three
// with one lost play on as two.
bool FSPGame::CheckGameAbnormalEnd() {
    FSPGameEndReason reason = FSPGameEndReason::AllOtherExit;
    if (m_ListPlayer.size() >= 2) {
        for (std::size_t i = 0; i < m_ListPlayer.size();) {
            if (m_ListPlayer[i]->IsLose()) {
                Debuger::LogWarning(LOG_TAG, "CheckGameAbnormalEnd() 玩家超时! playerId = {0}", m_ListPlayer[i]->Id());
                RemovePlayerAt(i);
            } else {
                ++i;
            }
        }
        if (m_ListPlayer.size() > 1) return false;
        reason = FSPGameEndReason::AllOtherLost;
    }
    SetGameState(FSPGameState::GameEnd, static_cast<std::int32_t>(reason));
    AddCmdToCurrentFrame(FSPVKeyBase::GAME_END, static_cast<std::int32_t>(reason));
    return true;
}

void FSPGame::ClearRound() {
    m_LockedFrame = NewFrame(0);
    m_CurFrameId = 0;
    ResetRoundFlag();
    for (auto& player : m_ListPlayer) player->ClearRound();
}

std::shared_ptr<FSPFrame> FSPGame::NewFrame(std::int32_t frameId) {
    std::shared_ptr<FSPFrame> frame;
    if (!UseDelayGC) {
        for (const auto& pooled : m_FramePool) {
            // A count of 1 means that only the pool holds the frame. One still in m_LockedFrame
            // counts at least 2 while its successor is made, so it is not wiped here.
            if (pooled.use_count() == 1) {
                frame = pooled;
                frame->Clear();  // keeps the commands' storage for reuse
                break;
            }
        }
    }
    if (!frame) {
        frame = std::make_shared<FSPFrame>();
        if (UseDelayGC) {
            m_ListObjectsForDelayGC.push_back(frame);
        } else if (m_FramePool.size() < FRAME_POOL_LIMIT) {
            m_FramePool.push_back(frame);
        }
    }
    SetFrameId(*frame, frameId);
    m_KeysInFrame.fill(0);
    return frame;
}

void FSPGame::EnterFrame() {
    // These players were sent their last frame in the previous call; keeping the session until now
    // lets the socket update in between work on delivering it.
    for (auto& player : m_ListPlayersExitOnNextFrame) {
        m_Host.DelSession(player->Sid());
        player->Dispose();
    }
    m_ListPlayersExitOnNextFrame.clear();

    switch (m_State) {
        case FSPGameState::Create: OnState_Create(); break;
        case FSPGameState::GameBegin: OnState_GameBegin(); break;
        case FSPGameState::RoundBegin: OnState_RoundBegin(); break;
        case FSPGameState::ControlStart: OnState_ControlStart(); break;
        case FSPGameState::RoundEnd: OnState_RoundEnd(); break;
        case FSPGameState::GameEnd: OnState_GameEnd(); break;
        case FSPGameState::None: break;
    }
    // The test reads a member after the listener has run, so a listener may call Dispose but must
    // not destroy the game object.
    if (m_State == FSPGameState::None) return;  // disposed by a listener

    if (m_LockedFrame->frameid() != 0 || !IsEmpty(*m_LockedFrame)) {
        for (std::size_t i = 0; i < m_ListPlayer.size();) {
            m_ListPlayer[i]->SendToClient(m_LockedFrame);
            if (m_ListPlayer[i]->WaitForExit) {
                // Out of m_ListPlayer at once, so IsFlagFull and the player count no longer
                // include the leaver.
                m_ListPlayersExitOnNextFrame.push_back(std::move(m_ListPlayer[i]));
                m_ListPlayer.erase(m_ListPlayer.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    // An unnumbered frame goes out once; a numbered one is replaced after it went, even empty.
    if (m_LockedFrame->frameid() == 0) m_LockedFrame = NewFrame(0);
    // Numbering starts on entry to RoundBegin: the call that sends ROUND_BEGIN in frame 0 opens
    // frame 1, and the next call sends frame 1 and opens frame 2. ClearRound takes the count back
    // to 0 at the round's end.
    if (m_State == FSPGameState::RoundBegin || m_State == FSPGameState::ControlStart) {
        ++m_CurFrameId;
        m_LockedFrame = NewFrame(m_CurFrameId);
    }
}

void FSPGame::Dispose() {
    m_State = FSPGameState::None;
    for (auto& player : m_ListPlayer) {
        m_Host.DelSession(player->Sid());
        player->Dispose();
    }
    // Leavers are no longer in m_ListPlayer but still have a session, so they need a pass of their
    // own.
    for (auto& player : m_ListPlayersExitOnNextFrame) {
        m_Host.DelSession(player->Sid());
        player->Dispose();
    }
    m_ListPlayer.clear();
    m_ListPlayersExitOnNextFrame.clear();
    m_ListObjectsForDelayGC.clear();
    onGameExit = nullptr;
    onGameEnd = nullptr;
    Debuger::Log(LOG_TAG, "Dispose()");
}

}  // namespace Tarn::Network::FSPLite::Server
