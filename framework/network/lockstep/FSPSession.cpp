#include "network/lockstep/FSPSession.h"

#include <cstdio>

#include "network/KCPSocket.h"
#include "network/PBSerializer.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Server {

std::string SessionTag(const char* prefix, std::uint32_t sid) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "<%04u>", sid);
    return std::string(prefix) + digits;
}

FSPSession::FSPSession(std::uint32_t sid, KCPSocket* socket)
    : LOG_TAG(SessionTag("FSPSession", sid)), m_Sid(sid), m_Socket(socket), m_SendBuffer(SEND_BUFFER_SIZE) {
    m_SendData.add_frames();
}

void FSPSession::SetEndPoint(const IPEndPoint& endPoint) {
    m_IsEndPointChanged = m_EndPoint.IsNone() || !(m_EndPoint == endPoint);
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

void FSPSession::Flush() {
    if (m_Socket == nullptr || m_EndPoint.IsNone()) return;
    if (const auto proxy = m_Socket->GetKcp(m_EndPoint, false)) proxy->Kcp().Flush();
}

IPEndPoint FSPSession::Detach() {
    IPEndPoint endPoint;
    if (m_Socket != nullptr && !m_EndPoint.IsNone()) {
        Flush();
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
