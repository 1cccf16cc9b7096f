// FSPManager: what a game uses to take part in a lockstep game. It owns the client transport,
// buffers the server's frames, lets its FSPFrameController decide how many client frames to
// run per step, executes them in order, turns the server's state commands into events and
// hands every frame to the game's frame listener. In local mode there is no server: the
// manager makes its own frames from the commands it is given.
//
// Server frame k becomes client frame k * clientFrameRateMultiple; the frames in between have
// no frame of their own (the listener gets the id and no frame). Everything runs on the owner's
// thread: call EnterFrame once per fixed step and SendFSP for input.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "network/KCPProxy.h"
#include "network/lockstep/FSPClient.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPFrameController.h"
#include "proto/fsp.pb.h"

namespace Tarn::Network::FSPLite::Client {

class FSPManager {
public:
    // (client frame id, the frame or null for a step without one)
    using FrameListener = std::function<void(std::int32_t frameId, const FSPFrame* frame)>;

    FSPManager() = default;
    ~FSPManager() { Stop(); }
    FSPManager(const FSPManager&) = delete;
    FSPManager& operator=(const FSPManager&) = delete;

    // --- lifecycle
    void Start(const FSPParam& param, std::uint32_t playerId);
    void Stop();
    void SetFrameListener(FrameListener listener) { m_FrameListener = std::move(listener); }
    // Imitated loss and reordering for the transport made by the next Start (tests, diagnostics).
    void SetLinkConditions(const LinkConditions& conditions) { m_LinkConditions = conditions; }

    // --- per step and input
    void EnterFrame();
    void SendFSP(std::int32_t vkey, std::int32_t arg);
    void SendGameBegin() { SendFSP(FSPVKeyBase::GAME_BEGIN, 0); }
    void SendRoundBegin() { SendFSP(FSPVKeyBase::ROUND_BEGIN, 0); }
    void SendControlStart() { SendFSP(FSPVKeyBase::CONTROL_START, 0); }
    void SendRoundEnd() { SendFSP(FSPVKeyBase::ROUND_END, 0); }
    void SendGameEnd() { SendFSP(FSPVKeyBase::GAME_END, 0); }
    void SendGameExit() { SendFSP(FSPVKeyBase::GAME_EXIT, 0); }

    // --- state
    FSPGameState GameState() const { return m_GameState; }
    bool IsRunning() const { return m_IsRunning; }
    std::int32_t CurrentFrameIndex() const { return m_CurrentFrameIndex; }
    std::int32_t ClientLockedFrame() const { return m_ClientLockedFrame; }
    const FSPParam& Param() const { return m_Param; }
    FSPFrameController* FrameController() { return m_FrameCtrl.get(); }
    FSPClient* Client() { return m_Client.get(); }
    const std::string& LogTag() const { return LOG_TAG; }
    std::string ToDebugString() const;

    // Raised as the matching server command executes, with its argument.
    Engine::Event<std::int32_t> onGameBegin, onRoundBegin, onControlStart, onRoundEnd, onGameEnd;
    Engine::Event<std::uint32_t> onGameExit;  // the leaving player's id

    // --- the steps of the algorithm (public for the transport and for tests)
    void OnFSPListener(const FSPFrame& frame) { AddServerFrame(frame); }
    void AddServerFrame(const FSPFrame& frame);
    void ExecuteFrame(std::int32_t frameId, const FSPFrame* frame);
    void SendFSPLocal(std::int32_t vkey, std::int32_t arg);

private:
    void Handle_GameBegin(std::int32_t arg);
    void Handle_RoundBegin(std::int32_t arg);
    void Handle_ControlStart(std::int32_t arg);
    void Handle_RoundEnd(std::int32_t arg);
    void Handle_GameEnd(std::int32_t arg);
    void Handle_GameExit(std::uint32_t playerId);
    void RunFrame(std::int32_t frameId);         // executes the buffered frame of that id (or none)
    FSPFrame& StoreFrame(std::int32_t frameId);  // a buffer slot, recycled when possible
    void StoreNumberedFrame(const FSPFrame& frame);
    void DrainInbox();

    std::string LOG_TAG = "FSPManager";
    FSPParam m_Param;
    std::unique_ptr<FSPClient> m_Client;
    std::unique_ptr<FSPClient> m_RetiredClient;  // stopped from inside its own delivery
    std::unique_ptr<FSPFrameController> m_FrameCtrl;
    std::map<std::int32_t, FSPFrame> m_FrameBuffer;
    std::vector<std::map<std::int32_t, FSPFrame>::node_type> m_SpareNodes;  // executed frames, reused
    // A state frame (id 0) that arrives while numbered frames of the round still wait runs after
    // them, and everything arriving behind it waits too: every client then executes the same
    // sequence whatever its lag (executing it at once would end a round before its last frames).
    std::deque<FSPFrame> m_Inbox;
    std::int32_t m_NewestNumberedId = 0;  // client id of the newest numbered frame of the round
    bool m_IsRunning = false;
    bool m_InEnterFrame = false;
    FSPGameState m_GameState = FSPGameState::None;
    std::int32_t m_CurrentFrameIndex = 0;
    std::int32_t m_ClientLockedFrame = 0;
    FrameListener m_FrameListener;
    std::uint32_t m_MinePlayerId = 0;
    std::int32_t m_NextLocalFrameId = -1;  // local mode: the frame collecting the next commands
    LinkConditions m_LinkConditions;
};

}  // namespace Tarn::Network::FSPLite::Client
