// FSPSession: one player's end of the server's lockstep socket. It maps the player's session
// id to the endpoint its datagrams come from and sends it one FSPDataS2C per frame.
// The endpoint is set by the player once an AUTH with the right value has come from there
// (FSPPlayer), never merely because a datagram names the session.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network/IPUtils.h"
#include "proto/fsp.pb.h"

namespace Tarn::Network {
class KCPSocket;
}

namespace Tarn::Network::FSPLite::Server {

class FSPSession {
public:
    static constexpr int SEND_BUFFER_SIZE = 40960;  // largest server message
    // Every message naming this session, with the endpoint it came from.
    using Listener = std::function<void(const FSPDataC2S& data, const IPEndPoint& from)>;

    FSPSession(std::uint32_t sid, KCPSocket* socket);
    virtual ~FSPSession() = default;
    FSPSession(const FSPSession&) = delete;
    FSPSession& operator=(const FSPSession&) = delete;

    std::uint32_t Id() const { return m_Sid; }
    const std::string& LogTag() const { return LOG_TAG; }  // "FSPSession<0007>"

    const IPEndPoint& EndPoint() const { return m_EndPoint; }
    // Moves the session; IsEndPointChanged tells whether it had none or another one before.
    void SetEndPoint(const IPEndPoint& endPoint);
    bool IsEndPointChanged() const { return m_IsEndPointChanged; }
    bool HasEndPoint() const { return !m_EndPoint.IsNone(); }

    void SetReceiveListener(Listener listener) { m_RecvListener = std::move(listener); }
    void Receive(const FSPDataC2S& data, const IPEndPoint& from);

    // The frame alone in an FSPDataS2C to the endpoint; false without socket or endpoint, and
    // when the frame can never go (too large, or the link refuses more).
    virtual bool Send(const FSPFrame& frame);
    // The authentication challenge to endpoint `to` alone (FSPAuth.h); the session does not move.
    virtual bool SendChallenge(const IPEndPoint& to, std::int32_t nonce);
    // Nobody acknowledges at the endpoint any more: too many frames wait, or KCP gave up.
    virtual bool IsLinkDead() const;
    static constexpr int MAX_UNACKED_SEGMENTS = 512;
    virtual void Flush();  // hands what KCP holds for the endpoint to the socket now
    virtual void Close();  // flushes, then forgets the endpoint's KCP conversation and the socket
    // Flushes and forgets the socket but leaves the conversation to the caller, who closes it
    // once KCP has delivered what it holds (the last frames of a game). The endpoint, or none.
    virtual IPEndPoint Detach();

protected:
    std::string LOG_TAG;
    std::uint32_t m_Sid;

private:
    Listener m_RecvListener;
    KCPSocket* m_Socket;  // the server's lockstep socket (owned by the server); null after Close
    std::vector<std::uint8_t> m_SendBuffer;
    FSPDataS2C m_SendData;  // reused wrapper: keeps its frame's storage between sends
    bool m_IsEndPointChanged = false;
    IPEndPoint m_EndPoint;
};

std::string SessionTag(const char* prefix, std::uint32_t sid);  // prefix + "<0007>"

}  // namespace Tarn::Network::FSPLite::Server
