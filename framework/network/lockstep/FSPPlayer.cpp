#include "network/lockstep/FSPPlayer.h"

#include <sys/random.h>

#include <algorithm>
#include <random>

#include "network/LogText.h"
#include "network/lockstep/FSPAuth.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPRecords.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Server {
namespace {

constexpr std::uint32_t MAX_CHALLENGES_PER_SECOND = 16;

// Lines that outsiders can cause at will: a few per second over all players.
LogLimiter& RefusalLog() {
    static LogLimiter limiter;
    return limiter;
}

void FillRandom(std::uint64_t (&out)[2]) {
    if (getrandom(out, sizeof out, 0) == static_cast<ssize_t>(sizeof out)) return;
    std::random_device device;  // the same kernel source, through the library
    for (auto& word : out) word = (static_cast<std::uint64_t>(device()) << 32) | device();
}

}  // namespace

FSPPlayer::FSPPlayer(std::uint32_t playerId, std::int32_t timeout, std::int32_t authId,
                     std::shared_ptr<FSPSession> session, Listener listener, Clock clock)
    : m_id(playerId),
      m_Session(std::move(session)),
      m_AuthId(authId),
      m_RecvListener(std::move(listener)),
      m_Clock(std::move(clock)),
      m_Timeout(timeout) {
    // Silence counts from joining the game: a player that never connects is lost a time-out
    // after the start, not at once in a game that began long after the server.
    m_LastRecvTime = m_Clock ? m_Clock() : 0;
    FillRandom(m_Secret);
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

std::int32_t FSPPlayer::ChallengeFor(const IPEndPoint& from) const {
    return AuthNonce(m_Secret[0], m_Secret[1], Sid(), from);
}

void FSPPlayer::OnAuth(const FSPVKey& cmd, const IPEndPoint& from) {
    const bool fromSessionEndPoint = m_Session->HasEndPoint() && m_Session->EndPoint() == from;
    const std::int32_t now = m_Clock ? m_Clock() : 0;
    if (cmd.args_size() == 0) {
        // A request: the challenge goes to the asking endpoint only, a few per second at most.
        if (now / 1000 != m_ChallengeSecond) {
            m_ChallengeSecond = now / 1000;
            m_ChallengesInSecond = 0;
        }
        if (++m_ChallengesInSecond <= MAX_CHALLENGES_PER_SECOND) m_Session->SendChallenge(from, ChallengeFor(from));
        if (fromSessionEndPoint) m_LastRecvTime = now;
        return;
    }
    if (cmd.args_size() != 1 || cmd.args(0) != AuthProof(m_AuthId, ChallengeFor(from))) {
        std::uint32_t held = 0;
        if (RefusalLog().Allow(held))
            Debuger::LogWarning(LOG_TAG, "OnSessionReceive() AUTH校验失败，已丢弃! playerId = {0}, from = {1}{2}", m_id,
                                from.ToString(), HeldText(held));
        return;
    }
    if (!fromSessionEndPoint)
        Debuger::Log(LOG_TAG, "OnSessionReceive() AUTH, playerId = {0}, from = {1}", m_id, from.ToString());
    m_Session->SetEndPoint(from);
    m_HasAuth = true;
    m_LastRecvTime = now;
}

void FSPPlayer::OnSessionReceive(const FSPDataC2S& data, const IPEndPoint& from) {
    if (!m_Session) return;
    for (const FSPVKey& cmd : data.vkeys()) {
        // AUTH is answered here and never reaches a frame: the other players see no proof.
        if (cmd.vkey() == FSPVKeyBase::AUTH) {
            OnAuth(cmd, from);
            continue;
        }
        if (!m_Session->HasEndPoint() || !(m_Session->EndPoint() == from) || !m_HasAuth) {
            // Only the player's own AUTH may (re)bind the session, e.g. after a reconnect; the
            // rest of an outsider's message is not looked at.
            std::uint32_t held = 0;
            if (RefusalLog().Allow(held))
                Debuger::LogWarning(
                    LOG_TAG, "OnSessionReceive() 来自未认证地址的命令被丢弃! playerId = {0}, from = {1}, cmd = {2}{3}",
                    m_id, from.ToString(), ToString(cmd), HeldText(held));
            return;
        }
        if (cmd.args_size() > FSPLimits::MAX_ARGS_PER_KEY) {
            std::uint32_t held = 0;
            if (RefusalLog().Allow(held))
                Debuger::LogWarning(LOG_TAG, "OnSessionReceive() 命令参数过多，已丢弃! playerId = {0}, args = {1}{2}",
                                    m_id, cmd.args_size(), HeldText(held));
            continue;
        }
        m_LastRecvTime = m_Clock ? m_Clock() : 0;
        if (m_RecvListener) m_RecvListener(*this, cmd);
        if (!m_Session) return;  // the handler removed this player
    }
}

int FSPPlayer::SendToClient(const std::shared_ptr<FSPFrame>& frame) {
    if (frame && std::find(m_FrameCache.begin(), m_FrameCache.end(), frame) == m_FrameCache.end()) {
        if (m_FrameCache.size() >= MAX_QUEUED_FRAMES) {
            m_FramesOverflowed = true;  // nobody takes them: the player counts as lost
            return -1;
        }
        m_FrameCache.push_back(frame);
    }
    while (!m_FrameCache.empty()) {
        if (!TryAddToSession(*m_FrameCache.front())) {
            // Without an endpoint yet the frames wait for the player's AUTH; a frame the session
            // refuses for good is dropped, so that one frame never holds back every later one.
            if (!m_Session || !m_Session->HasEndPoint()) return -1;
            std::uint32_t held = 0;
            if (RefusalLog().Allow(held))
                Debuger::LogWarning(LOG_TAG, "SendToClient() 帧发送失败，已丢弃! playerId = {0}, frameId = {1}{2}",
                                    m_id, m_FrameCache.front()->frameid(), HeldText(held));
            if (m_FrameCache.front()->frameid() > m_LastAddFrameId) m_LastAddFrameId = m_FrameCache.front()->frameid();
        }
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
    if (m_FramesOverflowed || (m_Session && m_Session->IsLinkDead())) return true;
    if (m_Timeout <= 0) return false;
    // The server clock is milliseconds modulo 2^32: the elapsed time is right across the wrap.
    const std::uint32_t now = static_cast<std::uint32_t>(m_Clock ? m_Clock() : 0);
    return now - static_cast<std::uint32_t>(m_LastRecvTime) > static_cast<std::uint32_t>(m_Timeout);
}

void FSPPlayer::ClearRound() {
    m_FrameCache.clear();
    m_FramesOverflowed = false;
    m_LastAddFrameId = 0;
}

void FSPPlayer::Dispose() {
    if (m_Session) m_Session->SetReceiveListener(nullptr);
    m_Session.reset();
    m_FrameCache.clear();
}

}  // namespace Tarn::Network::FSPLite::Server
