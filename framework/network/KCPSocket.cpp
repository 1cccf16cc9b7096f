/*
 * Splits UDP work between two threads. The receive thread, started by Open, reads datagrams and
 * passes them to the sender's KCP proxy or to the raw queue. The owner's Update drives a snapshot
 * of the proxies, disposes those evicted meanwhile, hands out raw datagrams and then drops idle
 * peers. Both threads reach the peer list under m_listLock and watch m_IsRunning to know when to
 * stop. Dispose clears that flag, waits for the thread, and closes the descriptor last.
 */
#include "network/KCPSocket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "network/LogText.h"
#include "network/UdpSocket.h"
#include "runtime/Debuger.h"

namespace Tarn::Network {
namespace {

constexpr int RECV_POLL_MS = 100;  // the receive thread re-checks the running flag this often
// Spaces out the scans in ForgetIdlePeers, so that frequent Updates do not walk the peer list
// under the lock each time.
constexpr std::uint32_t IDLE_CHECK_MS = 1000;

}  // namespace

// A family other than IPv6 is taken as IPv4. Open runs in the body, when all members are
// constructed, because the thread it starts uses the queue, budget and counters at once.
KCPSocket::KCPSocket(int bindPort, std::uint32_t kcpKey, AddressFamily family)
    : m_AddrFamily(family == AddressFamily::IPv6 ? AddressFamily::IPv6 : AddressFamily::IPv4), m_KcpKey(kcpKey) {
    Open(IPUtils::GetIPEndPointAny(m_AddrFamily, bindPort));
}

KCPSocket::KCPSocket(const IPEndPoint& bindPoint, std::uint32_t kcpKey)
    : m_AddrFamily(bindPoint.Family() == AddressFamily::IPv6 ? AddressFamily::IPv6 : AddressFamily::IPv4),
      m_KcpKey(kcpKey) {
    Open(bindPoint);
}

KCPSocket::~KCPSocket() { Dispose(); }

// The constructors ignore the result. On failure m_IsRunning is false and m_SystemSocket is -1,
// and the other methods test these.
bool KCPSocket::Open(const IPEndPoint& bindPoint) {
    // Sized before the thread starts: Thread_Recv takes the data pointer once, and a later resize
    // could move the memory under it.
    m_RecvBufferTemp.resize(RECV_BUFFER_SIZE);
    const int fd = SocketOps::Open(m_AddrFamily);
    if (fd < 0) {
        Debuger::LogError(LOG_TAG, std::string("KCPSocket() cannot create a UDP socket: ") + std::strerror(errno));
        return false;
    }
    sockaddr_storage addr;
    const unsigned len = bindPoint.ToSockAddr(addr);
    // A length of 0 means the endpoint could not be turned into a socket address; bind is then not
    // called.
    if (len == 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        Debuger::LogError(LOG_TAG, "KCPSocket() cannot bind " + bindPoint.ToString() + ": " +
                                       (len == 0 ? std::string("not an address") : std::strerror(errno)));
        ::close(fd);
        return false;
    }
    m_SystemSocket = fd;
    // Asked from the system, since binding to port 0 lets it choose the port.
    m_SelfPort = SocketOps::LocalPort(fd);
    // Written before the thread starts, because that thread reads the tag without a lock. Port
    // 7000 with key 5 gives "KCPSocket[7000-5]".
    LOG_TAG = "KCPSocket[" + std::to_string(m_SelfPort) + "-" + std::to_string(m_KcpKey) + "]";
    // Set before the thread exists: its loop tests the flag on entry and would end at once if it
    // were still false.
    m_IsRunning = true;
    try {
        m_ThreadRecv = std::thread(&KCPSocket::Thread_Recv, this);
    } catch (const std::system_error& e) {
        Debuger::LogError(LOG_TAG, std::string("KCPSocket() cannot start the receive thread: ") + e.what());
        m_IsRunning = false;
        ::close(fd);
        m_SystemSocket = -1;
        m_SelfPort = 0;
        return false;
    }
    return true;
}

// A repeated call finds no descriptor, no joinable thread and empty lists, so it changes nothing
// more.
void KCPSocket::Dispose() {
    // With m_updating set, the call comes from a listener inside Update, and a proxy may be in the
    // middle of its own work; the flush is left out then.
    if (m_IsRunning && !m_updating) {
        // Acknowledgements still owed go out first: a peer that got no answer to its last
        // message would resend it to whoever takes this port next.
        std::lock_guard lock(m_listLock);
        for (const auto& proxy : m_ListKcp) proxy->Kcp().Flush();
    }
    // Cleared before the shutdown, so that the receive thread, once woken, leaves its loop and
    // does not log the closing as an error.
    m_IsRunning = false;
    m_AnyEPListener.Clear();
    // ENOTCONN is the usual answer for a UDP socket without a default peer, hence no warning for
    // it.
    if (m_SystemSocket >= 0 && ::shutdown(m_SystemSocket, SHUT_RDWR) != 0 && errno != ENOTCONN)
        Debuger::LogWarning(LOG_TAG, std::string("Close() ") + std::strerror(errno));
    if (m_ThreadRecv.joinable()) {
        // A thread cannot join itself; std::thread::join would throw, so it is detached in that
        // case.
        if (m_ThreadRecv.get_id() == std::this_thread::get_id()) {
            m_ThreadRecv.detach();
        } else {
            m_ThreadRecv.join();
        }
    }
    {
        std::lock_guard lock(m_listLock);
        for (const auto& proxy : m_ListKcp) proxy->Dispose();
        for (const auto& proxy : m_evicted) proxy->Dispose();
        m_ListKcp.clear();
        m_evicted.clear();
    }
    // Closed after the join: once closed, the number can be given to another socket, which a
    // thread still polling would then read from.
    if (m_SystemSocket >= 0) ::close(m_SystemSocket);
    m_SystemSocket = -1;
    m_SelfPort = 0;
}

// --- receive thread: queue datagrams, nothing else

void KCPSocket::Thread_Recv() {
    // Read once for the whole loop; Open has set both before it starts this thread.
    std::uint8_t* const buffer = m_RecvBufferTemp.data();
    const int fd = m_SystemSocket;
    while (m_IsRunning) {
        pollfd waitFor{fd, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, RECV_POLL_MS);
        // Tested again after the wait, as Dispose may have cleared the flag while poll was
        // blocked.
        if (!m_IsRunning) break;
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        // MSG_DONTWAIT matters because a datagram announced by poll can still be discarded by the
        // system, and a blocking read would then hold up Dispose. A failed poll is turned into -1
        // with its errno kept, so one branch handles both errors.
        const ssize_t n = ready < 0 ? -1
                                    : ::recvfrom(fd, buffer, RECV_BUFFER_SIZE, MSG_DONTWAIT | MSG_TRUNC,
                                                 reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            if (!m_IsRunning) break;
            Debuger::LogWarning(LOG_TAG, std::string("Thread_Recv() ") + std::strerror(errno) + "\n");
            // A lasting error would otherwise make this loop spin and flood the log.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // With MSG_TRUNC, recvfrom returns the real length even when the buffer was too small. A
        // datagram of 5000 bytes gives n = 5000 with 4096 stored and is dropped whole; one of
        // exactly 4096 passes.
        if (n > RECV_BUFFER_SIZE) {
            Debuger::LogWarning(LOG_TAG, "Thread_Recv() dropped a datagram of {0} bytes, larger than {1}", n,
                                RECV_BUFFER_SIZE);
            continue;
        }
        // UDP allows empty datagrams. They are ignored and not counted as traffic.
        if (n < 1) continue;
        m_traffic->Received(static_cast<int>(n));
        const IPEndPoint sender = IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&from));
        try {
            ReceiveInThread(buffer, static_cast<int>(n), sender);
        } catch (const std::exception& e) {
            // Out of memory, say: this datagram is lost, the socket goes on.
            static LogLimiter limiter;
            std::uint32_t held = 0;
            if (limiter.Allow(held))
                Debuger::LogWarning(LOG_TAG, "Thread_Recv() dropped a datagram: {0}{1}", e.what(), HeldText(held));
        }
    }
}

// Routes one datagram: to the proxy of a known sender, to a new proxy if the data is well formed
// for our key, or else to the raw queue. Runs on the receive thread, so no listener is called from
// here.
void KCPSocket::ReceiveInThread(const std::uint8_t* buffer, int size, const IPEndPoint& sender) {
    if (!IsValidKcpIPEndPoint(sender)) return;
    std::shared_ptr<KCPProxy> proxy;
    {
        // Search and insertion share one lock; otherwise GetKcp on the owner's thread could add
        // the same endpoint in between and the list would hold it twice.
        std::lock_guard lock(m_listLock);
        proxy = FindKcpLocked(sender);
        // Only a sender that speaks our conversation becomes a peer; anything else is raw and
        // waits, bounded, for the any-endpoint listeners.
        if (!proxy && KCP::IsWellFormed(buffer, size, m_KcpKey)) proxy = AddKcpLocked(sender);
    }
    // Outside the list lock. The shared_ptr keeps the proxy alive even if CloseKcp removes it at
    // this moment.
    if (proxy) {
        proxy->DoReceiveInThread(buffer, size);
        return;
    }
    // Also reached when AddKcpLocked refused a new peer, so such a datagram can still end up in
    // the raw queue.
    if (size < static_cast<int>(KCP::OVERHEAD) || !m_acceptRaw) return;  // as a peer's queue drops them
    const bool queued = m_rawQueue.PushWith(
        [&](RawDatagram& slot) {
            slot.from = sender;
            slot.data.assign(buffer, buffer + size);
        },
        RAW_QUEUE_LIMIT);
    // Relaxed order is enough, as the counter publishes no other data.
    if (!queued) m_droppedRaw.fetch_add(1, std::memory_order_relaxed);
}

void KCPSocket::DeliverRaw() {
    // exchange reads and clears in one step, so a drop counted by the receive thread at the same
    // time is kept for the next round.
    if (const std::uint32_t dropped = m_droppedRaw.exchange(0, std::memory_order_relaxed)) {
        static LogLimiter limiter;
        std::uint32_t held = 0;
        if (limiter.Allow(held))
            Debuger::Log(LOG_TAG, "Update() {0} datagrams from senders without a conversation dropped{1}", dropped,
                         HeldText(held));
    }
    m_rawQueue.Switch();
    // A listener may dispose the socket, so the flag is tested before each datagram.
    while (!m_rawQueue.Empty() && m_IsRunning) {
        RawDatagram& raw = m_rawQueue.Pop();
        OnReceiveAny(raw.data.data(), static_cast<int>(raw.data.size()), raw.from);
        // Swapping with an empty vector gives the memory back; clear() would leave the capacity
        // with the slot.
        if (raw.data.capacity() > KCPProxy::KEEP_SLOT_BYTES) std::vector<std::uint8_t>().swap(raw.data);
    }
}

// --- the local end

bool KCPSocket::Connect(const IPEndPoint& remotePoint) {
    // For UDP this sends nothing. It sets the default target and makes the system discard
    // datagrams from other sources, so other peers can no longer be heard.
    sockaddr_storage addr;
    const unsigned len = remotePoint.ToSockAddr(addr);
    if (m_SystemSocket < 0 || len == 0) return false;
    if (::connect(m_SystemSocket, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        Debuger::LogWarning(LOG_TAG, "Connect() " + remotePoint.ToString() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

IPEndPoint KCPSocket::SelfEndPoint() {
    const std::string ip = SelfIP();
    if (ip.empty()) {
        Debuger::LogError(LOG_TAG, "SelfEndPoint() the device has no LAN address");
        return {};
    }
    // The stored endpoint is parsed again when the address or port differs, for example after the
    // device has changed networks.
    if (m_LocalEndPoint.address.ToString() != ip || m_LocalEndPoint.port != m_SelfPort)
        m_LocalEndPoint = IPEndPoint::Parse(ip, m_SelfPort);
    return m_LocalEndPoint;
}

// Asks the system for the option, so there is no stored flag that could disagree with it.
bool KCPSocket::EnableBroadcast() const {
    int value = 0;
    socklen_t len = sizeof value;
    return m_SystemSocket >= 0 && ::getsockopt(m_SystemSocket, SOL_SOCKET, SO_BROADCAST, &value, &len) == 0 &&
           value != 0;
}

void KCPSocket::SetEnableBroadcast(bool enable) {
    if (!SocketOps::SetBroadcast(m_SystemSocket, enable) && m_SystemSocket >= 0)
        Debuger::LogWarning(LOG_TAG, std::string("EnableBroadcast ") + std::strerror(errno));
}

// --- peers

bool KCPSocket::IsValidKcpIPEndPoint(const IPEndPoint& ipep) {
    // Port 0 and the any-address make sense for binding but name no remote end.
    return !ipep.IsNone() && ipep.port > 0 && ipep.port <= 65535 && !ipep.address.IsAny();
}

// The caller holds m_listLock. std::mutex is not recursive, so locking here would deadlock.
std::shared_ptr<KCPProxy> KCPSocket::FindKcpLocked(const IPEndPoint& ipep) const {
    for (const auto& proxy : m_ListKcp)
        if (proxy->RemotePoint() == ipep) return proxy;
    return nullptr;
}

// The returned pointer stays usable after the peer leaves the list. Null means an invalid
// endpoint, no such peer with autoAdd off, a stopped socket, or a list full of pinned peers.
std::shared_ptr<KCPProxy> KCPSocket::GetKcp(const IPEndPoint& ipep, bool autoAdd) {
    if (!IsValidKcpIPEndPoint(ipep)) return nullptr;
    std::lock_guard lock(m_listLock);
    if (auto found = FindKcpLocked(ipep)) return found;
    if (!autoAdd || !m_IsRunning) return nullptr;
    return AddKcpLocked(ipep);
}

// The caller holds m_listLock and has already searched for the endpoint; duplicates are not looked
// for here.
std::shared_ptr<KCPProxy> KCPSocket::AddKcpLocked(const IPEndPoint& ipep) {
    // Dispose clears the flag before it takes the lock to empty the list. A peer that still gets
    // past this test is therefore in the list when Dispose empties it.
    if (!m_IsRunning) return nullptr;
    if (m_ListKcp.size() >= MAX_PEERS) {
        // Full: the unpinned peer heard longest ago makes room, so that a flood of new sources
        // pushes out its own kind and not the players who keep talking.
        auto oldest = m_ListKcp.end();
        for (auto it = m_ListKcp.begin(); it != m_ListKcp.end(); ++it) {
            if ((*it)->IsPinned()) continue;
            // A positive difference means the candidate was heard later than this peer. With times
            // 1000 and 400 the difference is 600, so the peer heard at 400 takes over. Equal times
            // keep the one created first.
            if (oldest == m_ListKcp.end() || KCP::TimeDiff((*oldest)->LastHeardMS(), (*it)->LastHeardMS()) > 0)
                oldest = it;
        }
        if (oldest == m_ListKcp.end()) {
            static LogLimiter limiter;
            std::uint32_t held = 0;
            if (limiter.Allow(held))
                Debuger::LogWarning(LOG_TAG, "GetKcp() {0} pinned peers, ignoring {1}{2}", m_ListKcp.size(),
                                    ipep.ToString(), HeldText(held));
            return nullptr;
        }
        // Disposed by the driving thread, which may be updating it right now.
        m_evicted.push_back(std::move(*oldest));
        m_ListKcp.erase(oldest);
    }
    auto proxy = std::make_shared<KCPProxy>(m_KcpKey, ipep, m_SystemSocket, m_budget, m_traffic);
    // Registered before anyone else holds the proxy, so any-endpoint listeners get this peer's
    // messages from the first one on.
    proxy->AddReceiveListener([this](const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint) {
        OnReceiveAny(buffer, size, remotePoint);
    });
    if (m_linkConditions.Active()) proxy->SetLinkConditions(m_linkConditions);
    m_ListKcp.push_back(proxy);
    return proxy;
}

// The proxy is taken out under the lock and disposed after it is released. An unknown endpoint is
// ignored.
void KCPSocket::CloseKcp(const IPEndPoint& ipep) {
    std::shared_ptr<KCPProxy> removed;
    {
        std::lock_guard lock(m_listLock);
        for (auto it = m_ListKcp.begin(); it != m_ListKcp.end(); ++it) {
            if ((*it)->RemotePoint() != ipep) continue;
            removed = *it;
            m_ListKcp.erase(it);
            break;
        }
    }
    if (removed) removed->Dispose();
}

std::size_t KCPSocket::PeerCount() const {
    std::lock_guard lock(m_listLock);
    return m_ListKcp.size();
}

void KCPSocket::SetPinned(const IPEndPoint& ipep, bool pinned) {
    // The flag doubles as autoAdd: pinning may create the peer, while unpinning an unknown
    // endpoint does nothing.
    if (const auto proxy = GetKcp(ipep, pinned)) proxy->SetPinned(pinned);
}

bool KCPSocket::IsResponsive(const IPEndPoint& ipep, std::uint32_t windowMS) {
    const auto proxy = GetKcp(ipep, false);
    return proxy && proxy->IsResponsive(GetClockMS(), windowMS);
}

void KCPSocket::ForgetIdlePeers(std::uint32_t nowMS) {
    if (KCP::TimeDiff(nowMS, m_nextIdleCheckMS) < 0) return;
    m_nextIdleCheckMS = nowMS + IDLE_CHECK_MS;
    std::vector<std::shared_ptr<KCPProxy>> gone;
    {
        std::lock_guard lock(m_listLock);
        // Tested once per scan, not per removal. With 17 peers of which 10 are idle and unpinned,
        // all 10 go and 7 remain.
        if (m_ListKcp.size() <= KEEP_PEERS) return;
        for (auto it = m_ListKcp.begin(); it != m_ListKcp.end();) {
            KCPProxy& proxy = **it;
            // Data still waiting to be sent keeps a quiet peer. The signed difference survives the
            // clock's wrap: heard at 4294967290 and now 5 counts as 11 ms.
            const bool idle = proxy.Kcp().WaitSnd() == 0 &&
                              KCP::TimeDiff(nowMS, proxy.LastHeardMS()) > static_cast<std::int32_t>(PEER_IDLE_MS);
            if (!proxy.IsPinned() && (idle || proxy.Kcp().IsDeadLink())) {
                // Copied before the erase, so that the proxy lives until it is disposed below,
                // outside the lock.
                gone.push_back(*it);
                it = m_ListKcp.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& proxy : gone) proxy->Dispose();
}

void KCPSocket::DisposeEvicted() {
    std::vector<std::shared_ptr<KCPProxy>> evicted;
    {
        std::lock_guard lock(m_listLock);
        evicted.swap(m_evicted);
    }
    for (const auto& proxy : evicted) proxy->Dispose();
}

// --- sending

bool KCPSocket::SendTo(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint) {
    // A null buffer is accepted with size 0 only.
    if (!m_IsRunning || size < 0 || (buffer == nullptr && size > 0)) return false;
    if (IPUtils::IsBroadcast(remotePoint.address)) {
        // The raw path: one datagram, no KCP.
        sockaddr_storage addr;
        const unsigned len = remotePoint.port > 0 ? remotePoint.ToSockAddr(addr) : 0;
        if (len == 0) return false;
        const ssize_t sent = ::sendto(m_SystemSocket, buffer, static_cast<std::size_t>(size), MSG_NOSIGNAL,
                                      reinterpret_cast<sockaddr*>(&addr), len);
        if (sent < 0)
            Debuger::LogWarning(LOG_TAG,
                                "SendTo() broadcast to " + remotePoint.ToString() + ": " + std::strerror(errno));
        if (sent > 0) m_traffic->Sent(static_cast<int>(sent));
        // An empty broadcast returns false too, since sendto then reports 0 bytes.
        return sent > 0;
    }
    // The first message to an endpoint creates its conversation.
    const auto proxy = GetKcp(remotePoint, true);
    return proxy && proxy->DoSend(buffer, size);
}

bool KCPSocket::SendTo(std::string_view message, const IPEndPoint& remotePoint) {
    return SendTo(reinterpret_cast<const std::uint8_t*>(message.data()), static_cast<int>(message.size()), remotePoint);
}

// --- driving

void KCPSocket::Update() {
    if (m_IsRunning) Update(GetClockMS());
}

void KCPSocket::Update(std::uint32_t nowMS) {
    if (!m_IsRunning || m_updating) return;  // a listener calling Update again changes nothing
    m_updating = true;
    {
        std::lock_guard lock(m_listLock);
        // Copies of the shared pointers keep each proxy alive through the loop, even if a listener
        // closes it.
        m_updateList.assign(m_ListKcp.begin(), m_ListKcp.end());
    }
    // Proxies are driven outside the lock: listeners may send, add peers or close them.
    for (const auto& proxy : m_updateList) {
        if (!m_IsRunning) break;
        proxy->Update(nowMS);
    }
    // Drops the references but keeps the vector's memory for the next round.
    m_updateList.clear();
    // After the loop, because a proxy evicted during it may still stand in the snapshot.
    DisposeEvicted();
    if (m_IsRunning) DeliverRaw();
    if (m_IsRunning) ForgetIdlePeers(nowMS);
    m_updating = false;
}

// --- listeners

Engine::EventHandle KCPSocket::AddReceiveListener(const IPEndPoint& remotePoint, KCPReceiveListener listener) {
    if (!IsValidKcpIPEndPoint(remotePoint)) return AddReceiveListener(std::move(listener));
    const auto proxy = GetKcp(remotePoint, true);
    // 0 is the handle for "not added".
    return proxy ? proxy->AddReceiveListener(std::move(listener)) : 0;
}

void KCPSocket::RemoveReceiveListener(const IPEndPoint& remotePoint, Engine::EventHandle handle) {
    if (!IsValidKcpIPEndPoint(remotePoint)) {
        RemoveReceiveListener(handle);
        return;
    }
    // Looked up without autoAdd, so removing a listener does not create a peer.
    if (const auto proxy = GetKcp(remotePoint, false)) proxy->RemoveReceiveListener(handle);
}

Engine::EventHandle KCPSocket::AddReceiveListener(KCPReceiveListener listener) {
    return listener ? m_AnyEPListener.Add(std::move(listener)) : 0;
}

void KCPSocket::RemoveReceiveListener(Engine::EventHandle handle) { m_AnyEPListener.Remove(handle); }

void KCPSocket::OnReceiveAny(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint) {
    if (m_AnyEPListener) m_AnyEPListener(buffer, size, remotePoint);
}

void KCPSocket::SetLinkConditions(const LinkConditions& conditions) {
    // The lock covers both storing and applying, so a peer added by the receive thread at the same
    // time gets the new conditions either way.
    std::lock_guard lock(m_listLock);
    m_linkConditions = conditions;
    for (const auto& proxy : m_ListKcp) proxy->SetLinkConditions(conditions);
}

std::uint32_t KCPSocket::GetClockMS() {
    using namespace std::chrono;
    // Adding 500 before the division rounds to the nearest millisecond: 1234499 us gives 1234,
    // 1234500 us gives 1235.
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, which wrap about every 49.7 days; times are therefore compared with
    // KCP::TimeDiff and not with <.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>((us + 500) / 1000));
}

}  // namespace Tarn::Network
