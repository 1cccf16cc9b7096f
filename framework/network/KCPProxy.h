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

// What a socket put on and took off the wire, over all its peers: KCP heads, acknowledgements
// and resends included, so the bytes are what the link carries (measurements, diagnostics).
struct SocketTraffic {
    std::atomic<std::uint64_t> datagramsSent{0}, bytesSent{0};
    std::atomic<std::uint64_t> datagramsReceived{0}, bytesReceived{0};
    void Sent(int size) {
        datagramsSent.fetch_add(1, std::memory_order_relaxed);
        bytesSent.fetch_add(static_cast<std::uint64_t>(size), std::memory_order_relaxed);
    }
    void Received(int size) {
        datagramsReceived.fetch_add(1, std::memory_order_relaxed);
        bytesReceived.fetch_add(static_cast<std::uint64_t>(size), std::memory_order_relaxed);
    }
};

// Bytes of datagrams queued by a socket's receive thread over all its peers: past the limit new
// datagrams are dropped, so a flood from many sources cannot drive memory out.
struct RecvBudget {
    explicit RecvBudget(std::size_t limitBytes) : limit(limitBytes) {}
    std::atomic<std::size_t> bytes{0};
    const std::size_t limit;
};

class KCPProxy {
public:
    static constexpr std::size_t RECV_QUEUE_CAPACITY = 8;  // grows with use, up to RECV_QUEUE_LIMIT
    // Datagrams waiting for the driving thread, at most; more are dropped like a full socket
    // buffer drops them (KCP resends), so a peer cannot grow memory while the owner is slow.
    static constexpr std::size_t RECV_QUEUE_LIMIT = 256;
    // Work per update: datagrams fed to KCP (the rest of the queue is dropped, KCP resends what
    // mattered) and messages handed to listeners (the rest waits in KCP, whose window then
    // holds the sender back). One busy peer cannot take the owner's thread.
    static constexpr int MAX_DATAGRAMS_PER_UPDATE = 128;
    static constexpr int MAX_MESSAGES_PER_UPDATE = 64;
    // Segments waiting to be acknowledged by the peer, at most: a peer that never acknowledges
    // gets no more (DoSend refuses) instead of growing the queue without end.
    static constexpr int SEND_QUEUE_LIMIT = 8192;
    // A slot that held a datagram larger than a KCP segment gives its storage back.
    static constexpr std::size_t KEEP_SLOT_BYTES = 2048;

    KCPProxy(std::uint32_t key, const IPEndPoint& remotePoint, int socket, std::shared_ptr<RecvBudget> budget = nullptr,
             std::shared_ptr<SocketTraffic> traffic = nullptr);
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

    // --- liveness (driving thread; times on the clock given to Update)
    std::uint32_t LastHeardMS() const { return m_lastHeardMS.load(std::memory_order_relaxed); }
    // False when something we sent has waited longer than windowMS with nothing heard from the
    // peer since, or KCP gave a segment up: nobody is answering at that endpoint.
    bool IsResponsive(std::uint32_t nowMS, std::uint32_t windowMS) const;
    std::uint32_t ConversationResets() const { return m_resets; }  // new conversations from the endpoint
    // A pinned peer (a seated player, a game session) is never forgotten for being idle.
    bool IsPinned() const { return m_pinned.load(std::memory_order_relaxed); }
    void SetPinned(bool pinned) { m_pinned.store(pinned, std::memory_order_relaxed); }

    // --- receive thread
    void DoReceiveInThread(const std::uint8_t* buffer, int size);

private:
    struct Emulator;
    void SendDatagram(const std::uint8_t* buff, int size);
    bool InputDatagram(const std::vector<std::uint8_t>& datagram);  // false: raw, drain ends
    void DeliverMessages();
    bool IsNewConversation(const std::uint8_t* data, int size) const;
    void ResetConversation();
    void ReleaseQueued(std::size_t bytes);

    KCP m_Kcp;
    bool m_NeedKcpUpdateFlag = false;
    std::uint32_t m_NextKcpUpdateTime = 0;
    SwitchQueue<std::vector<std::uint8_t>> m_RecvQueue{RECV_QUEUE_CAPACITY};
    IPEndPoint m_RemotePoint;
    int m_Socket;  // the owning socket's descriptor, -1 once detached
    KCPReceiveEvent m_Listener;
    std::vector<std::uint8_t> m_message;              // reused for delivered messages
    std::vector<std::uint8_t> m_scratch;              // a held-back datagram being input
    std::unique_ptr<Emulator> m_emulator;             // only while link conditions are set
    std::atomic<std::uint32_t> m_droppedInThread{0};  // datagrams refused by a full queue
    std::uint32_t m_sendFailures = 0;
    bool m_hasKcpInput = false;
    std::uint32_t m_key;
    std::shared_ptr<RecvBudget> m_budget;
    std::shared_ptr<SocketTraffic> m_traffic;  // the owning socket's counters, or none
    std::atomic<std::size_t> m_queuedBytes{0};
    std::atomic<bool> m_pinned{false};
    std::atomic<std::uint32_t> m_lastHeardMS{0};
    std::uint32_t m_nowMS = 0;
    std::uint32_t m_unackedSinceMS = 0;  // when the send queue last went from empty to busy
    std::uint32_t m_lastPeerTs = 0;      // newest time stamp seen on the peer's segments
    bool m_hasPeerTs = false;
    // What tells a repeat of this conversation's first segment from a new conversation's.
    bool m_peerAcknowledged = false;  // the peer has acknowledged something of ours (una > 0)
    bool m_hasFirstPrint = false;
    std::uint64_t m_firstPrint = 0;  // of the first segment, as it was first heard
    std::uint32_t m_resets = 0;
    std::uint32_t m_droppedInUpdate = 0;
};

}  // namespace Tarn::Network
