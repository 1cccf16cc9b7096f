// FSPClient: the client's end of a lockstep connection: one KCPSocket whose only peer is the
// server's lockstep socket. Sends one command at a time as an FSPDataC2S stamped with the
// session id, and hands every frame of an arriving FSPDataS2C to one listener. Owns no thread:
// frames are delivered inside EnterFrame, on the owner's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/IPUtils.h"
#include "network/KCPProxy.h"
#include "proto/fsp.pb.h"

namespace Tarn::Network {
class KCPSocket;
}

namespace Tarn::Network::FSPLite::Client {

class FSPClient {
public:
    static constexpr int SEND_BUFFER_SIZE = 128;  // largest encoded client message
    using Listener = std::function<void(const FSPFrame& frame)>;

    FSPClient();
    ~FSPClient();
    FSPClient(const FSPClient&) = delete;
    FSPClient& operator=(const FSPClient&) = delete;

    // --- set-up (any order, before the first send)
    void SetSessionId(std::uint32_t sid);  // keeps the low 16 bits; renames the log tags
    void SetFSPAuthInfo(std::int32_t authId);
    void SetFSPListener(Listener listener) { m_RecvListener = std::move(listener); }
    // Imitated loss and reordering on this client's datagrams (diagnostics, tests).
    void SetLinkConditions(const LinkConditions& conditions);

    // --- connection
    bool Connect(const std::string& host, int port);
    void Disconnect();  // keeps the listener and settings for Connect/Reconnect
    void Close();       // disconnects and drops the listener
    void Reconnect();   // a new socket (new local port) to the same server, then AUTH
    // Asks the server for a challenge and answers it with a proof of the auth id (FSPAuth.h);
    // commands sent meanwhile wait and follow the proof in order.
    void VerifyAuth();
    bool IsAuthPending() const { return m_AuthPending; }
    static constexpr std::size_t MAX_HELD_COMMANDS = 256;
    bool IsRunning() const { return m_IsRunning; }

    // --- traffic
    bool SendFSP(std::int32_t vkey, std::int32_t arg, std::int32_t clientFrameId);
    // A whole message as given, of any size, on this client's connection: for test peers that
    // send what our client never would (the server's checks decide what counts).
    bool SendMessage(const FSPDataC2S& data);
    void EnterFrame();  // KCP work; frames from the server are delivered now

    std::uint16_t SessionId() const { return m_SessionId; }
    int LocalPort() const;                 // the socket's port, 0 when disconnected
    const SocketTraffic* Traffic() const;  // the connection's counters, null when disconnected
    const std::string& LogTag() const { return LOG_TAG; }
    std::string ToDebugString() const { return {}; }

    // Pending work that EnterFrame performs (nothing in this system raises them by itself).
    bool m_WaitForReconnect = false;
    bool m_WaitForSendAuth = false;

private:
    void OnReceive(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint);
    bool SendKey(std::int32_t vkey, const std::int32_t* arg, std::int32_t clientFrameId);  // arg null: none
    void AnswerChallenge(std::int32_t nonce);
    struct HeldCommand {
        std::int32_t vkey, arg, clientFrameId;
    };

    std::string LOG_TAG_SEND = "FSPClient_Send";
    std::string LOG_TAG_RECV = "FSPClient_Recv";
    std::string LOG_TAG_MAIN = "FSPClient_Main";
    std::string LOG_TAG = "FSPClient";

    bool m_IsRunning = false;
    std::unique_ptr<KCPSocket> m_Socket;
    // A listener may disconnect while the socket is delivering: the socket is freed after.
    std::unique_ptr<KCPSocket> m_RetiredSocket;
    bool m_InUpdate = false;
    std::string m_Host;
    int m_Port = 0;
    IPEndPoint m_HostEndPoint;
    std::uint16_t m_SessionId = 0;
    Listener m_RecvListener;
    std::int32_t m_AuthId = 0;
    FSPDataC2S m_TempSendData;
    std::vector<std::uint8_t> m_TempSendBuf;
    FSPDataS2C m_RecvData;  // reused for every received message
    LinkConditions m_LinkConditions;
    bool m_AuthPending = false;
    std::vector<HeldCommand> m_Held;
};

}  // namespace Tarn::Network::FSPLite::Client
