// KCPSocket: the transport of the networking layer. One bound UDP socket on which every remote
// endpoint gets its own KCP conversation (KCPProxy, conversation id = the socket's key), plus a
// raw path for broadcasts. A background thread only receives datagrams and queues them per
// peer; all protocol work and every listener call happen in Update, on the owner's thread.
//
// Locks: one per peer queue (inside KCPProxy) and one for the peer list. Owners call Update
// regularly (each fixed step, each server loop, each RPC tick) and everything else from the
// same thread.
//
// A socket that cannot be created or bound logs an error and is not running (IsRunning()
// false, SelfPort() 0); every operation on it is then a neutral no-op.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Engine/Event.h"
#include "network/IPUtils.h"
#include "network/KCPProxy.h"

namespace Tarn::Network {

class KCPSocket {
public:
    static constexpr int RECV_BUFFER_SIZE = 4096;  // largest datagram received

    // Binds the family's any-address at bindPort (0 = chosen by the system).
    KCPSocket(int bindPort, std::uint32_t kcpKey, AddressFamily family = AddressFamily::IPv4);
    // Binds a given local address (diagnostic tools that listen on one interface).
    KCPSocket(const IPEndPoint& bindPoint, std::uint32_t kcpKey);
    ~KCPSocket();  // Dispose()
    KCPSocket(const KCPSocket&) = delete;
    KCPSocket& operator=(const KCPSocket&) = delete;

    void Dispose();  // stops the receive thread, drops every peer, closes the socket
    bool IsRunning() const { return m_IsRunning.load(); }
    const std::string& LogTag() const { return LOG_TAG; }  // "KCPSocket[port-key]"

    // --- the local end
    bool Connect(const IPEndPoint& remotePoint);  // fixes the default peer at system level
    int SelfPort() const { return m_SelfPort; }
    std::string SelfIP() const { return IPUtils::SelfIP(); }
    IPEndPoint SelfEndPoint();  // SelfIP:SelfPort; none (and an error log) when SelfIP is empty
    int SystemSocket() const { return m_SystemSocket; }
    AddressFamily Family() const { return m_AddrFamily; }
    bool EnableBroadcast() const;
    void SetEnableBroadcast(bool enable);

    // --- peers
    static bool IsValidKcpIPEndPoint(const IPEndPoint& ipep);  // present, port != 0, not any-address
    std::shared_ptr<KCPProxy> GetKcp(const IPEndPoint& ipep, bool autoAdd = true);  // null: none
    void CloseKcp(const IPEndPoint& ipep);                                          // forgets the peer's conversation
    std::size_t PeerCount() const;
    // A pinned peer is never forgotten for being quiet nor pushed out by new ones (the owner's
    // players); pinning creates the peer when needed.
    void SetPinned(const IPEndPoint& ipep, bool pinned);
    // Whether someone answers at the endpoint (KCPProxy::IsResponsive); false without a peer.
    bool IsResponsive(const IPEndPoint& ipep, std::uint32_t windowMS);

    // Peers: at most MAX_PEERS; a new one then replaces the unpinned peer heard longest ago.
    // While more than KEEP_PEERS exist, unpinned peers quiet for PEER_IDLE_MS with nothing
    // to send are forgotten, and so are peers KCP has given up on.
    static constexpr std::size_t MAX_PEERS = 512;
    static constexpr std::size_t KEEP_PEERS = 16;
    static constexpr std::uint32_t PEER_IDLE_MS = 30000;
    // Datagrams waiting for the driving thread over all peers, in bytes, and datagrams from
    // senders without a conversation (broadcast calls) waiting, at most.
    static constexpr std::size_t RECV_BUDGET_BYTES = 8u << 20;
    static constexpr std::size_t RAW_QUEUE_LIMIT = 64;

    // --- sending: a KCP message to a peer, or one raw datagram to the broadcast address
    bool SendTo(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint);
    bool SendTo(std::string_view message, const IPEndPoint& remotePoint);  // its UTF-8 bytes

    // --- driving (owner's thread): feeds queued datagrams to KCP, calls listeners, runs timers
    void Update();
    void Update(std::uint32_t nowMS);  // with a given KCP clock time

    // --- listeners: the peer's own when remotePoint is a valid KCP endpoint (its proxy is
    // created if needed), the any-endpoint list otherwise. Handles belong to the list they
    // were added to.
    Engine::EventHandle AddReceiveListener(const IPEndPoint& remotePoint, KCPReceiveListener listener);
    void RemoveReceiveListener(const IPEndPoint& remotePoint, Engine::EventHandle handle);
    Engine::EventHandle AddReceiveListener(KCPReceiveListener listener);  // every message of every peer
    void RemoveReceiveListener(Engine::EventHandle handle);

    // Datagrams from senders without a conversation go to the any-endpoint listeners (broadcast
    // calls) unless this is off (a socket that only ever talks KCP).
    void SetAcceptRaw(bool accept) { m_acceptRaw = accept; }

    // --- diagnostics: imitate a bad link on this socket's datagrams (existing and new peers)
    void SetLinkConditions(const LinkConditions& conditions);

    // Datagrams and bytes sent and received so far (any thread).
    const SocketTraffic& Traffic() const { return *m_traffic; }

    // Milliseconds since 1970-01-01 00:00 UTC, rounded, modulo 2^32: the KCP clock.
    static std::uint32_t GetClockMS();

private:
    bool Open(const IPEndPoint& bindPoint);
    void Thread_Recv();
    void ReceiveInThread(const std::uint8_t* buffer, int size, const IPEndPoint& sender);
    void OnReceiveAny(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint);
    std::shared_ptr<KCPProxy> FindKcpLocked(const IPEndPoint& ipep) const;
    std::shared_ptr<KCPProxy> AddKcpLocked(const IPEndPoint& ipep);
    void DeliverRaw();
    void ForgetIdlePeers(std::uint32_t nowMS);
    void DisposeEvicted();

    std::string LOG_TAG = "KCPSocket";
    std::atomic<bool> m_IsRunning{false};
    int m_SystemSocket = -1;
    int m_SelfPort = 0;
    AddressFamily m_AddrFamily = AddressFamily::IPv4;
    IPEndPoint m_LocalEndPoint;
    std::thread m_ThreadRecv;
    std::vector<std::uint8_t> m_RecvBufferTemp;  // the receive thread's buffer

    mutable std::mutex m_listLock;                        // guards m_ListKcp and m_linkConditions
    std::vector<std::shared_ptr<KCPProxy>> m_ListKcp;     // in order of creation
    std::vector<std::shared_ptr<KCPProxy>> m_updateList;  // driving thread's snapshot, reused
    std::vector<std::shared_ptr<KCPProxy>> m_evicted;     // pushed out by new peers, disposed in Update
    bool m_updating = false;
    LinkConditions m_linkConditions;
    std::uint32_t m_KcpKey;
    KCPReceiveEvent m_AnyEPListener;
    std::shared_ptr<RecvBudget> m_budget = std::make_shared<RecvBudget>(RECV_BUDGET_BYTES);
    std::shared_ptr<SocketTraffic> m_traffic = std::make_shared<SocketTraffic>();
    struct RawDatagram {
        IPEndPoint from;
        std::vector<std::uint8_t> data;
    };
    SwitchQueue<RawDatagram> m_rawQueue{8};
    std::atomic<std::uint32_t> m_droppedRaw{0};
    std::uint32_t m_nextIdleCheckMS = 0;
    std::atomic<bool> m_acceptRaw{true};
};

}  // namespace Tarn::Network
