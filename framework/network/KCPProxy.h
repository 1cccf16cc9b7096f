// KCPProxy: one remote endpoint's KCP conversation inside a KCPSocket. The socket's receive
// thread queues the peer's datagrams (DoReceiveInThread); the driving thread feeds them to KCP
// and hands every complete message to the proxy's listeners (Update). Owned by the socket.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Event.h"
#include "network/IPUtils.h"
#include "network/SwitchQueue.h"
#include "network/kcp/KCP.h"

namespace Tarn::Network {

// A received message: `buffer` holds exactly `size` bytes, valid for the duration of the call
// (copy it to keep it). Called on the thread that drives the socket.
using KCPReceiveListener = std::function<void(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint)>;
using KCPReceiveEvent = Engine::Event<const std::uint8_t*, int, const IPEndPoint&>;

// Imitates a bad link for diagnostics and tests: each datagram, sent or received, is dropped
// with lossPercent chance, else held back behind the next one with reorderPercent chance.
// Seeded, so a run of the same traffic drops the same datagrams.
struct LinkConditions {
    int sendLossPercent = 0;
    int recvLossPercent = 0;
    int reorderPercent = 0;
    std::uint64_t seed = 1;
    bool Active() const { return sendLossPercent > 0 || recvLossPercent > 0 || reorderPercent > 0; }
};

class KCPProxy {
public:
    static constexpr std::size_t RECV_QUEUE_CAPACITY = 128;
    // Datagrams waiting for the driving thread, at most; more are dropped like a full socket
    // buffer drops them (KCP resends), so a peer cannot grow memory while the owner is slow.
    static constexpr std::size_t RECV_QUEUE_LIMIT = 4096;

    KCPProxy(std::uint32_t key, const IPEndPoint& remotePoint, int socket);
    ~KCPProxy();
    KCPProxy(const KCPProxy&) = delete;
    KCPProxy& operator=(const KCPProxy&) = delete;

    void Dispose();  // drops the socket, the KCP output and the listeners
    const IPEndPoint& RemotePoint() const { return m_RemotePoint; }

    // --- driving thread
    bool DoSend(const std::uint8_t* buff, int size);  // true when KCP took the message
    Engine::EventHandle AddReceiveListener(KCPReceiveListener listener);
    void RemoveReceiveListener(Engine::EventHandle handle);
    void Update(std::uint32_t currentTimeMS);
    void HandleRecvQueue();
    void HandleKcpSend(const std::uint8_t* buff, int size);  // one datagram to the peer
    void SetLinkConditions(const LinkConditions& conditions);
    KCP& Kcp() { return m_Kcp; }
    bool HasKcpInput() const { return m_hasKcpInput; }  // a datagram of ours was accepted from the peer

    // --- receive thread
    void DoReceiveInThread(const std::uint8_t* buffer, int size);

private:
    struct Emulator;
    void SendDatagram(const std::uint8_t* buff, int size);
    bool InputDatagram(const std::vector<std::uint8_t>& datagram);  // false: raw, drain ends
    void DeliverMessages();

    KCP m_Kcp;
    bool m_NeedKcpUpdateFlag = false;
    std::uint32_t m_NextKcpUpdateTime = 0;
    SwitchQueue<std::vector<std::uint8_t>> m_RecvQueue{RECV_QUEUE_CAPACITY};
    IPEndPoint m_RemotePoint;
    int m_Socket;  // the owning socket's descriptor, -1 once detached
    KCPReceiveEvent m_Listener;
    std::vector<std::uint8_t> m_message;  // reused for delivered messages
    std::vector<std::uint8_t> m_scratch;  // a held-back datagram being input
    std::unique_ptr<Emulator> m_emulator;  // only while link conditions are set
    std::atomic<std::uint32_t> m_droppedInThread{0};  // datagrams refused by a full queue
    std::uint32_t m_sendFailures = 0;
    bool m_hasKcpInput = false;
};

}  // namespace Tarn::Network
