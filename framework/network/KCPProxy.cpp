#include "network/KCPProxy.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "runtime/Debuger.h"

namespace Tarn::Network {
namespace {
constexpr const char* LOG_TAG = "KCPProxy";
}

struct KCPProxy::Emulator {
    LinkConditions conditions;
    std::uint64_t state;
    std::vector<std::uint8_t> heldOut, heldIn;
    bool hasHeldOut = false, hasHeldIn = false;
    int heldOutAge = 0, heldInAge = 0;

    Emulator(const LinkConditions& c, std::uint64_t salt) : conditions(c), state(c.seed ^ (salt * 0x9E3779B97F4A7C15ull)) {}

    std::uint64_t Next() {  // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    bool Chance(int percent) { return percent > 0 && static_cast<int>(Next() % 100) < percent; }
};

KCPProxy::KCPProxy(std::uint32_t key, const IPEndPoint& remotePoint, int socket)
    : m_Kcp(key, [this](const std::uint8_t* data, int size) { HandleKcpSend(data, size); }),
      m_RemotePoint(remotePoint),
      m_Socket(socket) {
    m_Kcp.NoDelay(1, 10, 2, true);
    m_Kcp.WndSize(128, 128);
}

KCPProxy::~KCPProxy() = default;

void KCPProxy::Dispose() {
    m_Socket = -1;
    m_Listener.Clear();
    m_RecvQueue.Clear();
    m_emulator.reset();
}

void KCPProxy::SetLinkConditions(const LinkConditions& conditions) {
    if (conditions.Active()) {
        m_emulator = std::make_unique<Emulator>(conditions, static_cast<std::uint64_t>(m_RemotePoint.port) + 1);
    } else {
        m_emulator.reset();
    }
}

// --- sending

bool KCPProxy::DoSend(const std::uint8_t* buff, int size) {
    m_NeedKcpUpdateFlag = true;
    return m_Kcp.Send(buff, size) >= 0;
}

void KCPProxy::HandleKcpSend(const std::uint8_t* buff, int size) {
    if (m_Socket < 0) return;
    if (m_emulator) {
        Emulator& e = *m_emulator;
        if (e.Chance(e.conditions.sendLossPercent)) return;
        if (!e.hasHeldOut && e.Chance(e.conditions.reorderPercent)) {
            e.heldOut.assign(buff, buff + size);
            e.hasHeldOut = true;
            e.heldOutAge = 0;
            return;
        }
        SendDatagram(buff, size);
        if (e.hasHeldOut) {
            e.hasHeldOut = false;
            SendDatagram(e.heldOut.data(), static_cast<int>(e.heldOut.size()));
        }
        return;
    }
    SendDatagram(buff, size);
}

void KCPProxy::SendDatagram(const std::uint8_t* buff, int size) {
    sockaddr_storage to;
    const unsigned len = m_RemotePoint.ToSockAddr(to);
    if (len == 0 || m_Socket < 0) return;
    if (::sendto(m_Socket, buff, static_cast<std::size_t>(size), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), len) >= 0)
        return;
    // A full socket buffer or an unreachable peer: the datagram is lost and KCP resends it.
    if (m_sendFailures++ % 1000 == 0)
        Debuger::Log(LOG_TAG, "HandleKcpSend() to {0} failed ({1} so far): {2}", m_RemotePoint.ToString(),
                     m_sendFailures, std::strerror(errno));
}

// --- receiving

void KCPProxy::DoReceiveInThread(const std::uint8_t* buffer, int size) {
    const bool queued = m_RecvQueue.PushWith(
        [&](std::vector<std::uint8_t>& slot) { slot.assign(buffer, buffer + size); }, RECV_QUEUE_LIMIT);
    if (!queued) m_droppedInThread.fetch_add(1, std::memory_order_relaxed);
}

Engine::EventHandle KCPProxy::AddReceiveListener(KCPReceiveListener listener) {
    return listener ? m_Listener.Add(std::move(listener)) : 0;
}

void KCPProxy::RemoveReceiveListener(Engine::EventHandle handle) { m_Listener.Remove(handle); }

void KCPProxy::DeliverMessages() {
    for (;;) {
        const int size = m_Kcp.PeekSize();
        if (size < 0) break;
        // An empty message is taken too: left at the head it would hold back every later one.
        if (m_message.size() < static_cast<std::size_t>(size)) m_message.resize(static_cast<std::size_t>(size));
        const int got = m_Kcp.Recv(m_message.data(), size);
        if (got < 0) break;
        if (got > 0 && m_Listener) m_Listener(m_message.data(), got, m_RemotePoint);
    }
}

bool KCPProxy::InputDatagram(const std::vector<std::uint8_t>& datagram) {
    const int size = static_cast<int>(datagram.size());
    if (m_Kcp.Input(datagram.data(), size) >= 0) {
        m_NeedKcpUpdateFlag = true;
        m_hasKcpInput = true;
        DeliverMessages();
        return true;
    }
    // Not a KCP segment of this conversation (a broadcast, say): handed over whole.
    if (m_Listener) m_Listener(datagram.data(), size, m_RemotePoint);
    return false;
}

void KCPProxy::HandleRecvQueue() {
    if (const std::uint32_t dropped = m_droppedInThread.exchange(0, std::memory_order_relaxed))
        Debuger::Log(LOG_TAG, "HandleRecvQueue() {0}: {1} datagrams dropped, the receive queue was full",
                     m_RemotePoint.ToString(), dropped);
    m_RecvQueue.Switch();
    while (!m_RecvQueue.Empty()) {
        std::vector<std::uint8_t>& datagram = m_RecvQueue.Pop();
        if (datagram.size() < KCP::OVERHEAD) continue;  // shorter than a segment head: never delivered
        if (!m_emulator) {
            if (!InputDatagram(datagram)) return;  // the rest waits for a later update
            continue;
        }
        Emulator& e = *m_emulator;
        if (e.Chance(e.conditions.recvLossPercent)) continue;
        if (!e.hasHeldIn && e.Chance(e.conditions.reorderPercent)) {
            e.heldIn.assign(datagram.begin(), datagram.end());
            e.hasHeldIn = true;
            e.heldInAge = 0;
            continue;
        }
        if (!InputDatagram(datagram)) return;
        if (m_emulator && m_emulator->hasHeldIn) {
            m_emulator->hasHeldIn = false;
            m_scratch.swap(m_emulator->heldIn);
            if (!InputDatagram(m_scratch)) return;
        }
    }
}

void KCPProxy::Update(std::uint32_t currentTimeMS) {
    HandleRecvQueue();
    if (m_NeedKcpUpdateFlag || KCP::TimeDiff(currentTimeMS, m_NextKcpUpdateTime) >= 0) {
        m_Kcp.Update(currentTimeMS);
        m_NextKcpUpdateTime = m_Kcp.Check(currentTimeMS);
        m_NeedKcpUpdateFlag = false;
    }
    if (!m_emulator) return;
    // Held datagrams that nothing overtook within an update go on their way.
    Emulator& e = *m_emulator;
    if (e.hasHeldOut && e.heldOutAge++ >= 1) {
        e.hasHeldOut = false;
        SendDatagram(e.heldOut.data(), static_cast<int>(e.heldOut.size()));
    }
    if (e.hasHeldIn && e.heldInAge++ >= 1) {
        e.hasHeldIn = false;
        m_scratch.swap(e.heldIn);
        InputDatagram(m_scratch);
    }
}

}  // namespace Tarn::Network
