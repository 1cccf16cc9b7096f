/*
 * Carries frames from the server to one player over a KCP socket it borrows but does not own.
 * SetEndPoint chooses where Send, Flush and IsLinkDead work, while SendChallenge goes to an
 * endpoint the session has not adopted. Both senders serialize into the same m_SendBuffer. Close
 * and Detach drop the socket pointer, after which sends return false.
 */
#include "network/lockstep/FSPSession.h"

#include <cstdio>

#include "network/KCPSocket.h"
#include "network/PBSerializer.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPRecords.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Server {

// Pads to at least four digits: sid 7 gives "<0007>". The largest 32-bit id has ten digits, so
// with brackets and terminator it takes 13 of the 16 bytes.
std::string SessionTag(const char* prefix, std::uint32_t sid) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "<%04u>", sid);
    return std::string(prefix) + digits;
}

FSPSession::FSPSession(std::uint32_t sid, KCPSocket* socket)
    : LOG_TAG(SessionTag("FSPSession", sid)), m_Sid(sid), m_Socket(socket), m_SendBuffer(SEND_BUFFER_SIZE) {
    // Send overwrites frames(0), so that one entry must exist from the start.
    m_SendData.add_frames();
}

void FSPSession::SetEndPoint(const IPEndPoint& endPoint) {
    // Must be worked out before m_EndPoint is overwritten below; a repeated call with the same
    // endpoint leaves the pins alone.
    m_IsEndPointChanged = m_EndPoint.IsNone() || !(m_EndPoint == endPoint);
    if (m_Socket != nullptr && m_IsEndPointChanged) {
        if (!m_EndPoint.IsNone()) m_Socket->SetPinned(m_EndPoint, false);
        if (!endPoint.IsNone()) m_Socket->SetPinned(endPoint, true);  // a player's link is never pushed out
    }
    m_EndPoint = endPoint;
}

void FSPSession::Receive(const FSPDataC2S& data, const IPEndPoint& from) {
    if (m_RecvListener) m_RecvListener(data, from);
}

bool FSPSession::Send(const FSPFrame& frame) {
    if (m_Socket == nullptr || m_EndPoint.IsNone()) return false;
    m_SendData.mutable_frames(0)->CopyFrom(frame);
    const int size = PBSerializer::NSerialize(m_SendData, m_SendBuffer.data(), SEND_BUFFER_SIZE);
    if (size < 0) {
        Debuger::LogError(LOG_TAG, "Send() 消息超过发送缓冲! frameId = {0}", frame.frameid());
        return false;
    }
    return m_Socket->SendTo(m_SendBuffer.data(), size, m_EndPoint);
}

bool FSPSession::SendChallenge(const IPEndPoint& to, std::int32_t nonce) {
    if (m_Socket == nullptr || to.IsNone()) return false;
    FSPDataS2C challenge;
    // Built in a local message so the frame wrapper in m_SendData stays untouched.
    SetVKey(*challenge.add_frames()->add_vkeys(), FSPVKeyBase::AUTH, nonce, 0);
    const int size = PBSerializer::NSerialize(challenge, m_SendBuffer.data(), SEND_BUFFER_SIZE);
    if (size < 0 || !m_Socket->SendTo(m_SendBuffer.data(), size, to)) return false;
    if (const auto proxy = m_Socket->GetKcp(to, false)) proxy->Kcp().Flush();
    return true;
}

bool FSPSession::IsLinkDead() const {
    if (m_Socket == nullptr || m_EndPoint.IsNone()) return false;
    const auto proxy = m_Socket->GetKcp(m_EndPoint, false);
    // 512 waiting segments are still accepted; 513 mean a dead link.
    return proxy && (proxy->Kcp().IsDeadLink() || proxy->Kcp().WaitSnd() > MAX_UNACKED_SEGMENTS);
}

void FSPSession::Flush() {
    if (m_Socket == nullptr || m_EndPoint.IsNone()) return;
    if (const auto proxy = m_Socket->GetKcp(m_EndPoint, false)) proxy->Kcp().Flush();
}

IPEndPoint FSPSession::Detach() {
    IPEndPoint endPoint;
    if (m_Socket != nullptr && !m_EndPoint.IsNone()) {
        // Flush needs both socket and endpoint, so it runs before the pointer is cleared.
        Flush();
        m_Socket->SetPinned(m_EndPoint, false);
        endPoint = m_EndPoint;
    }
    m_Socket = nullptr;
    return endPoint;
}

void FSPSession::Close() {
    if (m_Socket != nullptr && !m_EndPoint.IsNone()) {
        Flush();  // a leaving player still gets the frame with its own GAME_EXIT
        m_Socket->CloseKcp(m_EndPoint);
    }
    m_Socket = nullptr;
}

}  // namespace Tarn::Network::FSPLite::Server
