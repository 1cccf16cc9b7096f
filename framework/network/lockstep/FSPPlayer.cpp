#include "network/lockstep/FSPPlayer.h"

#include <algorithm>

#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPRecords.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Server {

FSPPlayer::FSPPlayer(std::uint32_t playerId, std::int32_t timeout, std::int32_t authId,
                     std::shared_ptr<FSPSession> session, Listener listener, Clock clock)
    : m_id(playerId),
      m_Session(std::move(session)),
      m_AuthId(authId),
      m_RecvListener(std::move(listener)),
      m_Clock(std::move(clock)),
      m_Timeout(timeout) {
    if (m_Session) {
        m_Session->SetReceiveListener(
            [this](const FSPDataC2S& data, const IPEndPoint& from) { OnSessionReceive(data, from); });
    }
}

bool FSPPlayer::SetAuth(std::int32_t auth) {
    if (auth != m_AuthId) return false;
    m_HasAuth = true;
    return true;
}

void FSPPlayer::OnSessionReceive(const FSPDataC2S& data, const IPEndPoint& from) {
    if (!m_Session) return;
    bool fromSessionEndPoint = m_Session->HasEndPoint() && m_Session->EndPoint() == from;
    for (const FSPVKey& cmd : data.vkeys()) {
        if (!fromSessionEndPoint) {
            // Only the player's own AUTH may (re)bind the session, e.g. after a reconnect.
            if (cmd.vkey() != FSPVKeyBase::AUTH || FirstArg(cmd) != m_AuthId) {
                Debuger::LogWarning(LOG_TAG, "OnSessionReceive() 来自未认证地址的命令被丢弃! playerId = {0}, from = {1}, cmd = {2}",
                                    m_id, from.ToString(), ToString(cmd));
                continue;
            }
            m_Session->SetEndPoint(from);
            if (m_Session->IsEndPointChanged()) m_HasAuth = false;
            fromSessionEndPoint = true;
        }
        m_LastRecvTime = m_Clock ? m_Clock() : 0;
        if (m_RecvListener) m_RecvListener(*this, cmd);
        if (!m_Session) return;  // the handler removed this player
    }
}

int FSPPlayer::SendToClient(const std::shared_ptr<FSPFrame>& frame) {
    if (frame && std::find(m_FrameCache.begin(), m_FrameCache.end(), frame) == m_FrameCache.end()) {
        m_FrameCache.push_back(frame);
    }
    while (!m_FrameCache.empty()) {
        if (!TryAddToSession(*m_FrameCache.front())) return -1;
        m_FrameCache.pop_front();
    }
    return 1;
}

bool FSPPlayer::TryAddToSession(const FSPFrame& frame) {
    // Numbered frames are delivered once each: a repeat is skipped as delivered.
    if (frame.frameid() != 0 && frame.frameid() <= m_LastAddFrameId) return true;
    if (!m_Session) return false;
    if (!m_Session->Send(frame)) return false;
    m_LastAddFrameId = frame.frameid();
    return true;
}

bool FSPPlayer::IsLose() const {
    if (m_Timeout <= 0) return false;
    const std::int32_t now = m_Clock ? m_Clock() : 0;
    return now - m_LastRecvTime > m_Timeout;
}

void FSPPlayer::ClearRound() {
    m_FrameCache.clear();
    m_LastAddFrameId = 0;
}

void FSPPlayer::Dispose() {
    if (m_Session) m_Session->SetReceiveListener(nullptr);
    m_Session.reset();
    m_FrameCache.clear();
}

}  // namespace Tarn::Network::FSPLite::Server
