/*
 * Carries one peer's KCP conversation between a socket and its listeners, on two threads. The
 * receive thread only copies datagrams into a queue and charges their bytes to a budget shared
 * between peers; everything else belongs to the driving thread. There, Update drains the queue
 * into KCP, hands finished messages to the listeners, then lets KCP send what is due through
 * HandleKcpSend. A datagram KCP does not accept goes to the listeners whole and ends the drain for
 * that update. An optional emulator sits on both paths to drop or reorder datagrams.
 */
#include "network/KCPProxy.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "network/KCPSocket.h"
#include "network/LogText.h"
#include "runtime/Debuger.h"

namespace Tarn::Network {
namespace {
constexpr const char* LOG_TAG = "KCPProxy";

// Shared by the constructor and ResetConversation: a fresh KCP object knows nothing of these
// settings, so both sides of a reset run with the same timing and windows.
void Configure(KCP& kcp) {
    kcp.NoDelay(1, 10, 2, true);
    kcp.WndSize(128, 128);
}

// One limiter for the whole process, so resets from many peers count against the same allowance
// and cannot flood the log.
LogLimiter& ResetLog() {
    static LogLimiter limiter;
    return limiter;
}
}  // namespace

// Random state and one held-back datagram per direction. A held datagram leaves when the next one
// overtakes it, or in Update once it has aged; until then no second one is held in that direction.
struct KCPProxy::Emulator {
    LinkConditions conditions;
    std::uint64_t state;
    std::vector<std::uint8_t> heldOut, heldIn;
    bool hasHeldOut = false, hasHeldIn = false;
    int heldOutAge = 0, heldInAge = 0;

    Emulator(const LinkConditions& c, std::uint64_t salt)
        : conditions(c), state(c.seed ^ (salt * 0x9E3779B97F4A7C15ull)) {}

    std::uint64_t Next() {  // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // With percent 30, a draw ending in 29 hits and one ending in 30 does not. A percent of 0
    // returns before drawing, so a disabled condition does not shift the sequence the others see.
    bool Chance(int percent) { return percent > 0 && static_cast<int>(Next() % 100) < percent; }
};

// The KCP output callback captures this, so the proxy must keep its address for as long as m_Kcp
// lives. The last-heard time starts at the present, not at 0.
KCPProxy::KCPProxy(std::uint32_t key, const IPEndPoint& remotePoint, int socket, std::shared_ptr<RecvBudget> budget,
                   std::shared_ptr<SocketTraffic> traffic)
    : m_Kcp(key, [this](const std::uint8_t* data, int size) { HandleKcpSend(data, size); }),
      m_RemotePoint(remotePoint),
      m_Socket(socket),
      m_key(key),
      m_budget(std::move(budget)),
      m_traffic(std::move(traffic)) {
    Configure(m_Kcp);
    m_nowMS = KCPSocket::GetClockMS();
    m_lastHeardMS = m_nowMS;
}

// The exchange leaves 0 behind, so bytes already given back by Dispose are not taken off the
// shared budget twice.
KCPProxy::~KCPProxy() { ReleaseQueued(m_queuedBytes.exchange(0)); }

void KCPProxy::Dispose() {
    m_Socket = -1;
    m_Listener.Clear();
    m_RecvQueue.Clear();
    ReleaseQueued(m_queuedBytes.exchange(0));
    m_emulator.reset();
}

// Adjusts only the shared budget; m_queuedBytes is the caller's to bring in line.
void KCPProxy::ReleaseQueued(std::size_t bytes) {
    if (m_budget && bytes > 0) m_budget->bytes.fetch_sub(bytes, std::memory_order_relaxed);
}

bool KCPProxy::IsResponsive(std::uint32_t nowMS, std::uint32_t windowMS) const {
    if (m_Kcp.IsDeadLink()) return false;
    if (m_Kcp.WaitSnd() == 0) return true;
    const std::uint32_t heard = LastHeardMS();
    // The wait counts from the later of the last sign of life and the moment the send queue became
    // busy, so a long idle spell is not held against the peer. Heard at 1000, first unacknowledged
    // send at 5000, window 3000: still responsive at 8000, no longer at 8001.
    const std::uint32_t since = KCP::TimeDiff(heard, m_unackedSinceMS) > 0 ? heard : m_unackedSinceMS;
    return KCP::TimeDiff(nowMS, since) <= static_cast<std::int32_t>(windowMS);
}

void KCPProxy::SetLinkConditions(const LinkConditions& conditions) {
    if (conditions.Active()) {
        // The port gives each peer its own sequence from the same seed; the +1 keeps port 0 from
        // leaving the seed unsalted. Replacing the emulator discards whatever the old one held.
        m_emulator = std::make_unique<Emulator>(conditions, static_cast<std::uint64_t>(m_RemotePoint.port) + 1);
    } else {
        m_emulator.reset();
    }
}

// --- sending

bool KCPProxy::DoSend(const std::uint8_t* buff, int size) {
    if (m_Kcp.WaitSnd() >= SEND_QUEUE_LIMIT) return false;
    // Stamped only when nothing was waiting, before Send adds to the queue; later sends keep the
    // older stamp, which IsResponsive measures from. The time is that of the latest Update.
    if (m_Kcp.WaitSnd() == 0) m_unackedSinceMS = m_nowMS;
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
        // The newer datagram goes first, which makes the reordering: with A held and B sent, the
        // wire carries B, then A. If B is lost instead, A stays held.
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
    // The socket is tested here as well because Update sends held datagrams without passing
    // through HandleKcpSend. An endpoint with no socket address drops the datagram silently.
    if (len == 0 || m_Socket < 0) return;
    if (::sendto(m_Socket, buff, static_cast<std::size_t>(size), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), len) >=
        0) {
        if (m_traffic) m_traffic->Sent(size);
        return;
    }
    // A full socket buffer or an unreachable peer: the datagram is lost and KCP resends it.
    if (m_sendFailures++ % 1000 == 0)
        Debuger::Log(LOG_TAG, "HandleKcpSend() to {0} failed ({1} so far): {2}", m_RemotePoint.ToString(),
                     m_sendFailures, std::strerror(errno));
}

// --- receiving

void KCPProxy::DoReceiveInThread(const std::uint8_t* buffer, int size) {
    const auto bytes = static_cast<std::size_t>(size);
    // Reserves first and undoes it on refusal. With a limit of 1000 and 900 in use, 200 more makes
    // 1100 and is refused, while 100 more lands exactly on the limit and is kept.
    if (m_budget && m_budget->bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes > m_budget->limit) {
        m_budget->bytes.fetch_sub(bytes, std::memory_order_relaxed);
        m_droppedInThread.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    bool queued = false;
    try {
        queued = m_RecvQueue.PushWith([&](std::vector<std::uint8_t>& slot) { slot.assign(buffer, buffer + size); },
                                      RECV_QUEUE_LIMIT);
    } catch (...) {
        // Without this the reservation would outlive the failed copy and shrink the budget for all
        // peers sharing it.
        ReleaseQueued(bytes);
        throw;  // the receive thread drops the datagram and goes on
    }
    if (queued) {
        m_queuedBytes.fetch_add(bytes, std::memory_order_relaxed);
    } else {
        ReleaseQueued(bytes);
        m_droppedInThread.fetch_add(1, std::memory_order_relaxed);
    }
}

Engine::EventHandle KCPProxy::AddReceiveListener(KCPReceiveListener listener) {
    return listener ? m_Listener.Add(std::move(listener)) : 0;
}

void KCPProxy::RemoveReceiveListener(Engine::EventHandle handle) { m_Listener.Remove(handle); }

void KCPProxy::DeliverMessages() {
    for (int delivered = 0; delivered < MAX_MESSAGES_PER_UPDATE; ++delivered) {
        const int size = m_Kcp.PeekSize();
        if (size < 0) break;
        // An empty message is taken too: left at the head it would hold back every later one.
        if (m_message.size() < static_cast<std::size_t>(size)) m_message.resize(static_cast<std::size_t>(size));
        const int got = m_Kcp.Recv(m_message.data(), size);
        if (got < 0) break;
        if (got > 0 && m_Listener) m_Listener(m_message.data(), got, m_RemotePoint);
    }
}

namespace {

// The first segment's number-independent content: a resend of it carries the same bytes.
std::uint64_t SegmentPrint(const KCP::SegmentHead& head, const std::uint8_t* data, int size) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(head.frg);
    mix(head.len);
    // Stops at the first segment's own data, so other segments packed behind it in a resend do not
    // change the print; size guards against a length beyond the datagram.
    const int end = std::min(size, static_cast<int>(KCP::OVERHEAD + head.len));
    for (int i = static_cast<int>(KCP::OVERHEAD); i < end; ++i) mix(data[i]);
    return h;
}

}  // namespace

// A peer that starts over on an endpoint we still hold a conversation for (a program that got
// the port of an earlier one) sends its first segment, numbered 0 and acknowledging nothing,
// stamped later than anything of the old conversation; a late repeat of the old first segment
// carries an older stamp. A resend of the old first segment (its acknowledgement was lost) is
// stamped later too, but it cannot acknowledge less than the peer already did, and its bytes
// are those first heard: taken for a new conversation, it would deliver everything again.
bool KCPProxy::IsNewConversation(const std::uint8_t* data, int size) const {
    if (size < static_cast<int>(KCP::OVERHEAD) || m_Kcp.RcvNxt() == 0) return false;
    const KCP::SegmentHead head = KCP::DecodeHead(data);
    if (head.cmd != KCP::CMD_PUSH || head.sn != 0 || head.una != 0 || KCP::TimeDiff(head.ts, m_lastPeerTs) <= 0)
        return false;
    return m_peerAcknowledged || !m_hasFirstPrint || SegmentPrint(head, data, size) != m_firstPrint;
}

// Replaces KCP with an empty one, so unsent and half-received messages of the old conversation are
// gone, while listeners and queued datagrams stay. The peer flags are cleared so that the segment
// causing the reset supplies the new time stamp and first print in InputDatagram.
void KCPProxy::ResetConversation() {
    ++m_resets;
    m_hasPeerTs = false;
    m_peerAcknowledged = false;
    m_hasFirstPrint = false;
    std::uint32_t held = 0;
    if (ResetLog().Allow(held))
        Debuger::Log(LOG_TAG, "InputDatagram() {0} started a new conversation{1}", m_RemotePoint.ToString(),
                     HeldText(held));
    m_Kcp = KCP(m_key, [this](const std::uint8_t* data, int size) { HandleKcpSend(data, size); });
    Configure(m_Kcp);
    m_Kcp.Update(m_nowMS);
    m_NextKcpUpdateTime = m_nowMS;
}

bool KCPProxy::InputDatagram(const std::vector<std::uint8_t>& datagram) {
    const int size = static_cast<int>(datagram.size());
    // Must run before Input, or the old conversation would treat segment 0 as a repeat. The
    // well-formed check with our key comes first, so a stray datagram cannot reset anything.
    if (KCP::IsWellFormed(datagram.data(), size, m_key) && IsNewConversation(datagram.data(), size))
        ResetConversation();
    if (m_Kcp.Input(datagram.data(), size) >= 0) {
        m_NeedKcpUpdateFlag = true;
        m_hasKcpInput = true;
        m_lastHeardMS.store(m_nowMS, std::memory_order_relaxed);
        const KCP::SegmentHead head = KCP::DecodeHead(datagram.data());
        // Keeps the newest stamp: after 900, a late segment stamped 850 leaves 900 in place, and
        // IsNewConversation goes on comparing against that.
        if (!m_hasPeerTs || KCP::TimeDiff(head.ts, m_lastPeerTs) > 0) m_lastPeerTs = head.ts;
        m_hasPeerTs = true;
        if (head.una > 0) m_peerAcknowledged = true;
        if (!m_hasFirstPrint && head.cmd == KCP::CMD_PUSH && head.sn == 0) {
            m_firstPrint = SegmentPrint(head, datagram.data(), size);
            m_hasFirstPrint = true;
        }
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
    if (m_droppedInUpdate > 0) {
        Debuger::Log(LOG_TAG, "HandleRecvQueue() {0}: {1} datagrams over the work of one update dropped",
                     m_RemotePoint.ToString(), m_droppedInUpdate);
        m_droppedInUpdate = 0;
    }
    m_RecvQueue.Switch();
    for (int taken = 0; !m_RecvQueue.Empty(); ++taken) {
        std::vector<std::uint8_t>& datagram = m_RecvQueue.Pop();
        ReleaseQueued(datagram.size());
        m_queuedBytes.fetch_sub(datagram.size(), std::memory_order_relaxed);
        struct Trim {  // runs after the datagram was used, whichever way the loop goes on
            std::vector<std::uint8_t>& slot;
            ~Trim() {
                if (slot.capacity() > KEEP_SLOT_BYTES) std::vector<std::uint8_t>().swap(slot);
            }
        } trim{datagram};
        // The excess is popped and dropped, not left queued: of 200 KCP datagrams waiting, 128 are
        // handled and 72 dropped, to be logged by the next call.
        if (taken >= MAX_DATAGRAMS_PER_UPDATE) {
            ++m_droppedInUpdate;
            continue;
        }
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
        // Asks m_emulator again instead of using e, because a listener called from InputDatagram
        // may have disposed the proxy or changed the link conditions.
        if (m_emulator && m_emulator->hasHeldIn) {
            m_emulator->hasHeldIn = false;
            // Moved into a member first, so the bytes survive if a listener destroys the emulator
            // while they are being input.
            m_scratch.swap(m_emulator->heldIn);
            if (!InputDatagram(m_scratch)) return;
        }
    }
}

void KCPProxy::Update(std::uint32_t currentTimeMS) {
    // Set before anything else, since last-heard times, send stamps from listeners and a
    // conversation reset all read it.
    m_nowMS = currentTimeMS;
    HandleRecvQueue();
    DeliverMessages();  // what waited beyond the last update's share
    // The flag skips the wait for KCP's own schedule after new input or a send, including replies
    // queued by listeners just above.
    if (m_NeedKcpUpdateFlag || KCP::TimeDiff(currentTimeMS, m_NextKcpUpdateTime) >= 0) {
        m_Kcp.Update(currentTimeMS);
        m_NextKcpUpdateTime = m_Kcp.Check(currentTimeMS);
        m_NeedKcpUpdateFlag = false;
    }
    if (!m_emulator) return;
    // Held datagrams that nothing overtook within an update go on their way.
    Emulator& e = *m_emulator;
    // A datagram held during this update has age 0 and only ages to 1 here; the next update finds
    // 1 and sends it, unless another overtook it first.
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
