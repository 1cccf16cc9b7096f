/*
 * Sends a player's commands to the lockstep server over a KCPSocket and passes received frames to
 * a listener. EnterFrame drives everything: it updates the socket, which calls OnReceive, and then
 * handles a requested reconnect or authentication. After VerifyAuth has asked for a challenge,
 * commands from SendFSP wait in m_Held until AnswerChallenge has sent the proof. SetSessionId
 * prepares the message that SendKey refills for each command.
 */
#include "network/lockstep/FSPClient.h"

#include "network/KCPSocket.h"
#include "network/NetCheck.h"
#include "network/PBSerializer.h"
#include "network/lockstep/FSPAuth.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPRecords.h"
#include "network/lockstep/FSPSession.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Client {

FSPClient::FSPClient() : m_TempSendBuf(SEND_BUFFER_SIZE) {}

FSPClient::~FSPClient() { Disconnect(); }

void FSPClient::SetSessionId(std::uint32_t sid) {
    // Only the low 16 bits are kept, so 65537 becomes session 1.
    m_SessionId = static_cast<std::uint16_t>(sid & 0xFFFFu);
    LOG_TAG_SEND = Server::SessionTag("FSPClient_Send", m_SessionId);
    LOG_TAG_RECV = Server::SessionTag("FSPClient_Recv", m_SessionId);
    LOG_TAG_MAIN = Server::SessionTag("FSPClient_Main", m_SessionId);
    LOG_TAG = LOG_TAG_MAIN;
    m_TempSendData.Clear();
    if (m_SessionId != 0) m_TempSendData.set_sid(m_SessionId);
    // One key is added in advance, and SendKey overwrites it for every command.
    m_TempSendData.add_vkeys();
}

void FSPClient::SetFSPAuthInfo(std::int32_t authId) {
    Debuger::Log(LOG_TAG_MAIN, "SetFSPAuthInfo() " + std::to_string(authId));
    m_AuthId = authId;
}

void FSPClient::SetLinkConditions(const LinkConditions& conditions) {
    // Stored as well as applied, so that a socket created by a later Connect gets the same
    // conditions.
    m_LinkConditions = conditions;
    if (m_Socket) m_Socket->SetLinkConditions(conditions);
}

// Success means that the host resolved and a local socket runs; no answer from the server is
// awaited. The failure paths after the first check go through Close, which also drops the receive
// listener.
bool FSPClient::Connect(const std::string& host, int port) {
    if (m_Socket) {
        Debuger::LogError(LOG_TAG_MAIN, "Connect() 无法建立连接，需要先关闭上一次连接！");
        return false;
    }
    Debuger::Log(LOG_TAG_MAIN, "Connect() 建立基础连接， host = {0}, port = {1}", host, port);
    m_Host = host;
    m_Port = port;

    Debuger::Log(LOG_TAG_MAIN, "Connect() 获取Host对应的IPEndPoint");
    m_HostEndPoint = IPUtils::GetHostEndPoint(host, port);
    if (m_HostEndPoint.IsNone()) {
        Debuger::LogError(LOG_TAG_MAIN, "Connect() 无法将Host解析为IP！");
        Close();
        return false;
    }
    Debuger::Log(LOG_TAG_MAIN, "Connect() HostEndPoint = {0}", m_HostEndPoint.ToString());
    m_IsRunning = true;
    Debuger::Log(LOG_TAG_MAIN, "Connect() 创建UdpSocket, AddressFamily = {0}",
                 m_HostEndPoint.Family() == AddressFamily::IPv6 ? "InterNetworkV6" : "InterNetwork");

    m_Socket = std::make_unique<KCPSocket>(0, 1, AddressFamily::IPv4);
    if (!m_Socket->IsRunning()) {
        Debuger::LogError(LOG_TAG_MAIN, "Connect() 无法创建Socket!");
        Close();
        return false;
    }
    if (m_LinkConditions.Active()) m_Socket->SetLinkConditions(m_LinkConditions);
    // Only the server's endpoint is listened to: nobody else's datagrams reach the listener.
    m_Socket->AddReceiveListener(m_HostEndPoint, [this](const std::uint8_t* buffer, int size,
                                                        const IPEndPoint& remote) { OnReceive(buffer, size, remote); });
    return true;
}

void FSPClient::Disconnect() {
    if (m_Socket || m_IsRunning) Debuger::Log(LOG_TAG_MAIN, "Disconnect()");
    m_IsRunning = false;
    m_AuthPending = false;
    // Commands still waiting for authentication are discarded, not carried over to the next
    // connection.
    m_Held.clear();
    if (m_Socket) {
        // The listener may disconnect while the socket's own Update is on the call stack.
        // Destroying the socket then would pull it from under that call, so it is parked until
        // EnterFrame regains control.
        if (m_InUpdate) {
            m_RetiredSocket = std::move(m_Socket);
        } else {
            m_Socket->Dispose();
            m_Socket.reset();
        }
    }
    m_HostEndPoint = IPEndPoint();
}

// Goes further than Disconnect: the listener and any pending reconnect or authentication request
// are forgotten too.
void FSPClient::Close() {
    Debuger::Log(LOG_TAG_MAIN, "Close()");
    Disconnect();
    m_RecvListener = nullptr;
    m_WaitForReconnect = false;
    m_WaitForSendAuth = false;
}

void FSPClient::VerifyAuth() {
    m_WaitForSendAuth = false;
    if (!m_IsRunning || !m_Socket) return;
    // The null argument sends an AUTH without a value, which asks for a challenge. Holding starts
    // only if that request was handed over successfully.
    if (SendKey(FSPVKeyBase::AUTH, nullptr, 0)) m_AuthPending = true;
}

// The proof goes out ahead of the held commands. If sending it fails, the pending state and the
// commands stay for the next challenge.
void FSPClient::AnswerChallenge(std::int32_t nonce) {
    const std::int32_t proof = AuthProof(m_AuthId, nonce);
    if (!SendKey(FSPVKeyBase::AUTH, &proof, 0)) return;
    const bool wasPending = m_AuthPending;
    m_AuthPending = false;
    // A repeated challenge is answered again, but the held commands are released just once.
    if (!wasPending) return;
    std::vector<HeldCommand> held;
    held.swap(m_Held);
    for (const HeldCommand& c : held) SendKey(c.vkey, &c.arg, c.clientFrameId);
}

// Uses the host and port of the last Connect. If connecting fails, VerifyAuth returns at its own
// running check.
void FSPClient::Reconnect() {
    Debuger::Log(LOG_TAG_MAIN, "Reconnect() 重新连接");
    m_WaitForReconnect = false;
    Disconnect();
    Connect(m_Host, m_Port);
    VerifyAuth();
}

int FSPClient::LocalPort() const { return m_Socket ? m_Socket->SelfPort() : 0; }
const SocketTraffic* FSPClient::Traffic() const { return m_Socket ? &m_Socket->Traffic() : nullptr; }

// A true result means the command was accepted: it may have been held rather than sent, and for
// AUTH it says nothing about the outcome.
bool FSPClient::SendFSP(std::int32_t vkey, std::int32_t arg, std::int32_t clientFrameId) {
    if (!m_IsRunning || !m_Socket) return false;
    if (vkey == FSPVKeyBase::AUTH) {  // the auth id never goes out as it is
        VerifyAuth();
        return true;
    }
    if (m_AuthPending) {
        // Bounds the memory used while no challenge arrives; further commands are refused, and the
        // oldest ones are kept.
        if (m_Held.size() >= MAX_HELD_COMMANDS) {
            Debuger::LogWarning(LOG_TAG_SEND, "SendFSP() 等待认证时命令过多，已丢弃! vkey = {0}", vkey);
            return false;
        }
        m_Held.push_back({vkey, arg, clientFrameId});
        return true;
    }
    return SendKey(vkey, &arg, clientFrameId);
}

// Sends the caller's message at once, bypassing the holding done by SendFSP.
bool FSPClient::SendMessage(const FSPDataC2S& data) {
    if (!m_IsRunning || !m_Socket) return false;
    const Bytes bytes = PBSerializer::NSerialize(data);
    return m_Socket->SendTo(bytes.data(), static_cast<int>(bytes.size()), m_HostEndPoint);
}

bool FSPClient::SendKey(std::int32_t vkey, const std::int32_t* arg, std::int32_t clientFrameId) {
    if (m_TempSendData.vkeys_size() == 0) m_TempSendData.add_vkeys();
    FSPVKey& key = *m_TempSendData.mutable_vkeys(0);
    SetVKey(key, vkey, arg ? *arg : 0, static_cast<std::uint32_t>(clientFrameId));
    // SetVKey was given a 0 for a missing argument; clearing it makes "no value" different from a
    // value of 0.
    if (!arg) key.clear_args();
    const int size = PBSerializer::NSerialize(m_TempSendData, m_TempSendBuf.data(), SEND_BUFFER_SIZE);
    if (size < 0) {
        Debuger::LogError(LOG_TAG_SEND, "SendFSP() 消息超过发送缓冲! vkey = {0}", vkey);
        return false;
    }
    return m_Socket->SendTo(m_TempSendBuf.data(), size, m_HostEndPoint);
}

void FSPClient::EnterFrame() {
    if (!m_IsRunning || !m_Socket) return;
    m_InUpdate = true;
    m_Socket->Update();
    m_InUpdate = false;
    // Update has returned, so a socket parked by Disconnect can now be destroyed.
    m_RetiredSocket.reset();
    // A listener called during Update may have closed the connection.
    if (!m_IsRunning) return;
    if (m_WaitForReconnect) {
        if (NetCheck::IsAvailable()) {
            Reconnect();
        } else {
            Debuger::Log(LOG_TAG_MAIN, "EnterFrame() 等待重连，但是网络不可用！");
        }
    }
    // Reconnect already calls VerifyAuth, which clears this flag, so a request is not sent twice
    // in one frame.
    if (m_WaitForSendAuth) VerifyAuth();
}

void FSPClient::OnReceive(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint) {
    (void)remotePoint;
    // m_RecvData is a member reused for each datagram, so a listener must copy whatever it wants
    // to keep from a frame.
    if (!PBSerializer::NDeserialize(buffer, static_cast<std::size_t>(size), m_RecvData)) {
        Debuger::LogWarning(LOG_TAG_RECV, "OnReceive() 无法解析的服务器消息, size = {0}", size);
        return;
    }
    for (const FSPFrame& frame : m_RecvData.frames()) {
        // The server's challenge: an unnumbered frame holding only an AUTH. Answered here, never
        // passed on (a game frame never carries AUTH).
        if (frame.frameid() == 0 && frame.vkeys_size() == 1 && frame.vkeys(0).vkey() == FSPVKeyBase::AUTH) {
            // An AUTH frame without exactly one value is dropped silently.
            if (frame.vkeys(0).args_size() == 1) AnswerChallenge(frame.vkeys(0).args(0));
            continue;
        }
        if (!m_RecvListener) return;               // closed by the listener
        const Listener listener = m_RecvListener;  // survives a Close inside the call
        listener(frame);
    }
}

}  // namespace Tarn::Network::FSPLite::Client
