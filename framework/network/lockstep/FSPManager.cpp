/*
 * Sorts incoming server frames by whether they can run yet and plays them back one client frame at
 * a time. Numbered frames go into m_FrameBuffer, and a frame with id 0 runs at once or waits in
 * m_Inbox. EnterFrame polls the transport, drains the inbox, then runs frames up to
 * m_ClientLockedFrame, each through RunFrame and ExecuteFrame. State commands found there change
 * the same counters that the stepping loops read. A handler may even call Stop, so those loops
 * test m_IsRunning again after each callback. Start must come first, because stepping and sending
 * do nothing until it has run.
 */
#include "network/lockstep/FSPManager.h"

#include <limits>

#include "network/lockstep/FSPRecords.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Client {
namespace {

// Caps the executed map nodes kept for reuse; nodes beyond it are freed.
constexpr std::size_t SPARE_NODE_LIMIT = 64;

}  // namespace

void FSPManager::Start(const FSPParam& param, std::uint32_t playerId) {
    m_Param = param;
    m_MinePlayerId = playerId;
    LOG_TAG = "FSPManager[" + std::to_string(playerId) + "]";
    Debuger::Log(LOG_TAG, "Start() useLocal = {0}", param.uselocal());

    if (m_Param.uselocal()) {
        m_ClientLockedFrame = m_Param.maxframeid();
    } else {
        // The client frames before server frame 1 can hold no commands, so they may run without
        // waiting. With a multiple of 2 the lock starts at 1: client frame 1 runs freely, and
        // frame 2 waits for server frame 1.
        m_ClientLockedFrame = m_Param.clientframeratemultiple() - 1;
        m_Client = std::make_unique<FSPClient>();
        m_Client->SetSessionId(m_Param.sid());
        m_Client->SetFSPAuthInfo(m_Param.authid());
        if (m_LinkConditions.Active()) m_Client->SetLinkConditions(m_LinkConditions);
        // A failed connection is not reported here: the client stays closed and refuses sends.
        m_Client->Connect(m_Param.host(), m_Param.port());
        m_Client->SetFSPListener([this](const FSPFrame& frame) { OnFSPListener(frame); });
        m_Client->VerifyAuth();
    }

    m_FrameCtrl = std::make_unique<FSPFrameController>();
    m_FrameCtrl->Start(m_Param);
    m_FrameBuffer.clear();
    m_Inbox.clear();
    m_NewestNumberedId = 0;
    m_NextLocalFrameId = -1;
    m_IsRunning = true;
    m_GameState = FSPGameState::Create;
    m_CurrentFrameIndex = 0;
}

void FSPManager::Stop() {
    // Makes a repeated Stop harmless, including the one from the destructor.
    if (!m_IsRunning && !m_Client && !m_FrameCtrl) return;
    Debuger::Log(LOG_TAG, "Stop()");
    m_GameState = FSPGameState::None;
    if (m_Client) {
        m_Client->Close();
        if (m_InEnterFrame) {
            m_RetiredClient = std::move(m_Client);  // it is delivering: freed after the step
        } else {
            m_Client.reset();
        }
    }
    m_FrameCtrl.reset();
    m_FrameListener = nullptr;
    m_FrameBuffer.clear();
    m_Inbox.clear();
    // Stop may be called from a handler in the middle of a step; the loops in ExecuteFrame,
    // DrainInbox and EnterFrame end on this flag.
    m_IsRunning = false;
    onGameBegin.Clear();
    onRoundBegin.Clear();
    onControlStart.Clear();
    onRoundEnd.Clear();
    onGameEnd.Clear();
}

void FSPManager::SendFSP(std::int32_t vkey, std::int32_t arg) {
    if (!m_IsRunning) return;
    if (m_Param.uselocal()) {
        SendFSPLocal(vkey, arg);
        return;
    }
    if (m_Client) m_Client->SendFSP(vkey, arg, m_CurrentFrameIndex);
}

// --- receiving

void FSPManager::AddServerFrame(const FSPFrame& frame) {
    if (!m_Inbox.empty()) {
        m_Inbox.push_back(frame);  // behind a waiting state frame
        return;
    }
    if (frame.frameid() <= 0) {
        // With numbered frame 6 stored and frame 4 played, a state frame waits; once frame 6 has
        // run, it executes. At the start of a round both counters are 0, so it runs immediately.
        if (m_CurrentFrameIndex >= m_NewestNumberedId) {
            ExecuteFrame(0, &frame);
        } else {
            m_Inbox.push_back(frame);
        }
        return;
    }
    StoreNumberedFrame(frame);
}

// Stores server frame k under its client id and unlocks the steps up to the next server frame.
// With a multiple of 2, server frame 3 becomes client frame 6 and the lock moves to 7, so frame 7
// runs without a frame of its own. A dropped frame changes no counter.
void FSPManager::StoreNumberedFrame(const FSPFrame& frame) {
    const std::int32_t multiple = m_Param.clientframeratemultiple();
    // In 64 bits: a frame id from the network times the multiple must not overflow. A frame
    // whose last client frame would not fit the counters cannot be a frame of ours.
    const std::int64_t wide = static_cast<std::int64_t>(frame.frameid()) * multiple;
    if (multiple < 1 || wide + multiple - 1 > std::numeric_limits<std::int32_t>::max()) {
        Debuger::LogWarning(LOG_TAG, "StoreNumberedFrame() frameId {0} out of range, dropped", frame.frameid());
        return;
    }
    const auto clientId = static_cast<std::int32_t>(wide);
    FSPFrame& stored = StoreFrame(clientId);
    stored.CopyFrom(frame);
    // The copy brought the server's id with it, so the client id is written afterwards.
    stored.set_frameid(clientId);
    m_ClientLockedFrame = clientId + (multiple - 1);  // fits: checked above
    m_NewestNumberedId = clientId;
    if (m_FrameCtrl) m_FrameCtrl->AddFrameId(clientId);
}

// Handles waiting frames strictly in arrival order and stops at the first state frame whose turn
// has not come. Frames behind a round begin are therefore stored only after it has emptied the
// buffer, and are not swept away with the old round.
void FSPManager::DrainInbox() {
    while (m_IsRunning && !m_Inbox.empty()) {
        FSPFrame& front = m_Inbox.front();
        if (front.frameid() > 0) {
            StoreNumberedFrame(front);
        } else if (m_CurrentFrameIndex >= m_NewestNumberedId) {
            // Moved out and popped before it executes, because a handler may call Stop, which
            // clears the inbox and would destroy the frame in use.
            const FSPFrame frame = std::move(front);
            m_Inbox.pop_front();
            ExecuteFrame(0, &frame);
            continue;
        } else {
            return;
        }
        m_Inbox.pop_front();
    }
}

// Returns the slot for frameId. An existing slot keeps its old content, so callers must overwrite
// or clear it. The reference stays valid while other frames are added, since map nodes do not
// move.
FSPFrame& FSPManager::StoreFrame(std::int32_t frameId) {
    auto found = m_FrameBuffer.find(frameId);
    if (found != m_FrameBuffer.end()) return found->second;
    if (!m_SpareNodes.empty()) {
        auto node = std::move(m_SpareNodes.back());
        m_SpareNodes.pop_back();
        // An extracted node's key may be changed, so the slot gets its new id without a new
        // allocation.
        node.key() = frameId;
        node.mapped().Clear();
        return m_FrameBuffer.insert(std::move(node)).position->second;
    }
    return m_FrameBuffer[frameId];
}

// --- stepping

void FSPManager::EnterFrame() {
    if (!m_IsRunning) return;
    m_InEnterFrame = true;
    if (m_Param.uselocal()) {
        // A limit of 0 means local play has no end; a limit of 3 runs frames 1, 2 and 3 and then
        // stands still.
        if (m_ClientLockedFrame == 0 || m_CurrentFrameIndex < m_ClientLockedFrame) {
            ++m_CurrentFrameIndex;
            RunFrame(m_CurrentFrameIndex);
        }
    } else {
        // Delivers received frames through OnFSPListener. A state frame may execute right here and
        // stop the manager, hence the checks that follow.
        if (m_Client) m_Client->EnterFrame();
        if (m_IsRunning) DrainInbox();
        const std::int32_t speed = m_IsRunning && m_FrameCtrl ? m_FrameCtrl->GetFrameSpeed(m_CurrentFrameIndex) : 0;
        for (std::int32_t i = 0; i < speed && m_IsRunning; ++i) {
            // Past the lock the server may still send commands for a frame, so the rest of this
            // step's budget goes unused.
            if (m_CurrentFrameIndex >= m_ClientLockedFrame) continue;
            ++m_CurrentFrameIndex;
            RunFrame(m_CurrentFrameIndex);
            // Draining after every frame lets a waiting state frame run directly behind the last
            // numbered frame. If it begins a round, the remaining iterations already play the new
            // round.
            DrainInbox();
        }
    }
    m_InEnterFrame = false;
    // The client's own call has returned by now, so one retired by Stop can be destroyed.
    m_RetiredClient.reset();
}

void FSPManager::RunFrame(std::int32_t frameId) {
    // Taken out of the buffer while it runs: a round begin inside it empties the buffer.
    auto node = m_FrameBuffer.extract(frameId);
    ExecuteFrame(frameId, node.empty() ? nullptr : &node.mapped());
    if (!node.empty() && m_SpareNodes.size() < SPARE_NODE_LIMIT) m_SpareNodes.push_back(std::move(node));
}

// Runs the state commands first and the listener last, so the listener sees the state they
// produced. If a command's handler stops the manager, the remaining commands are skipped and the
// listener, cleared by Stop, is not called.
void FSPManager::ExecuteFrame(std::int32_t frameId, const FSPFrame* frame) {
    if (frame != nullptr) {
        for (int i = 0; i < frame->vkeys_size() && m_IsRunning; ++i) {
            const FSPVKey& cmd = frame->vkeys(i);
            switch (cmd.vkey()) {
                case FSPVKeyBase::GAME_BEGIN: Handle_GameBegin(FirstArg(cmd)); break;
                case FSPVKeyBase::ROUND_BEGIN: Handle_RoundBegin(FirstArg(cmd)); break;
                case FSPVKeyBase::CONTROL_START: Handle_ControlStart(FirstArg(cmd)); break;
                // The leaving player is named by field 3, not by an argument as in the other state
                // commands.
                case FSPVKeyBase::GAME_EXIT: Handle_GameExit(PlayerId(cmd)); break;
                case FSPVKeyBase::ROUND_END: Handle_RoundEnd(FirstArg(cmd)); break;
                case FSPVKeyBase::GAME_END: Handle_GameEnd(FirstArg(cmd)); break;
                default: break;  // the game's own commands: for the listener
            }
        }
    }
    if (m_FrameListener) {
        const FrameListener listener = m_FrameListener;  // survives a Stop inside the call
        listener(frameId, frame);
    }
}

// --- local mode

void FSPManager::SendFSPLocal(std::int32_t vkey, std::int32_t arg) {
    Debuger::Log(LOG_TAG, "SendFSPLocal() vkey={0}, arg={1}", vkey, arg);
    const std::int32_t target = m_CurrentFrameIndex + 1;
    FSPFrame* frame = nullptr;
    if (m_NextLocalFrameId == target) {
        auto found = m_FrameBuffer.find(target);
        if (found != m_FrameBuffer.end()) frame = &found->second;
    }
    if (frame == nullptr) {
        frame = &StoreFrame(target);
        // StoreFrame may hand back a slot that still has content, which must not mix with the new
        // commands.
        frame->Clear();
        SetFrameId(*frame, target);
        m_NextLocalFrameId = target;
    }
    SetVKey(*frame->add_vkeys(), vkey, arg, m_MinePlayerId);
}

// --- state commands

void FSPManager::Handle_GameBegin(std::int32_t arg) {
    m_GameState = FSPGameState::GameBegin;
    if (onGameBegin) onGameBegin(arg);
}

// Resets the counters and the buffer before raising the event, so a handler that sends a command
// in local mode already addresses frame 1 of the new round. m_Inbox is left alone, because what
// waits there arrived behind this command.
void FSPManager::Handle_RoundBegin(std::int32_t arg) {
    m_GameState = FSPGameState::RoundBegin;
    m_CurrentFrameIndex = 0;
    m_ClientLockedFrame = m_Param.uselocal() ? m_Param.maxframeid() : m_Param.clientframeratemultiple() - 1;
    for (auto it = m_FrameBuffer.begin(); it != m_FrameBuffer.end();) {
        // The iterator advances before the extraction, which invalidates iterators to the
        // extracted element only.
        auto node = m_FrameBuffer.extract(it++);
        if (m_SpareNodes.size() < SPARE_NODE_LIMIT) m_SpareNodes.push_back(std::move(node));
    }
    m_NewestNumberedId = 0;
    m_NextLocalFrameId = -1;
    if (onRoundBegin) onRoundBegin(arg);
}

void FSPManager::Handle_ControlStart(std::int32_t arg) {
    m_GameState = FSPGameState::ControlStart;
    if (onControlStart) onControlStart(arg);
}

void FSPManager::Handle_RoundEnd(std::int32_t arg) {
    m_GameState = FSPGameState::RoundEnd;
    if (onRoundEnd) onRoundEnd(arg);
}

void FSPManager::Handle_GameEnd(std::int32_t arg) {
    m_GameState = FSPGameState::GameEnd;
    if (onGameEnd) onGameEnd(arg);
}

// Leaves m_GameState unchanged, since one player's exit does not end the game for the others.
void FSPManager::Handle_GameExit(std::uint32_t playerId) {
    if (onGameExit) onGameExit(playerId);
}

// Gives an empty string while there is no frame controller, as before Start and after Stop.
std::string FSPManager::ToDebugString() const {
    if (!m_FrameCtrl) return {};
    return "NewestFrameId:" + std::to_string(m_FrameCtrl->NewestFrameId()) + "; " +
           "PlayedFrameId:" + std::to_string(m_CurrentFrameIndex) + "; " +
           "IsInBuffing:" + (m_FrameCtrl->IsInBuffing() ? "True" : "False") + "; " +
           "IsInSpeedUp:" + (m_FrameCtrl->IsInSpeedUp() ? "True" : "False") + "; " +
           "FrameBufferSize:" + std::to_string(m_FrameCtrl->FrameBufferSize()) + "; ";
}

}  // namespace Tarn::Network::FSPLite::Client
