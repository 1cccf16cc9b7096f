/*
 * Turns messages into numbered segments and back, with resending and flow control in between.
 * Outgoing segments pass from m_sndQueue to m_sndBuf, where they stay until acknowledged; incoming
 * ones are sorted in m_rcvBuf and move to m_rcvQueue once they are contiguous. Input transmits
 * nothing itself: it records what is owed in m_acklist and m_probe, and Flush writes that out
 * along with new and overdue segments. Update supplies the clock that Input and Flush read from
 * m_current, and Flush does nothing until Update has run once. Lists are spliced rather than
 * copied, so each move must adjust the matching m_n... counters by hand.
 */
#include "network/kcp/KCP.h"

#include <algorithm>
#include <cstring>

#include "runtime/Debuger.h"

namespace Tarn::Network {
namespace {

// Both are bits of m_probe, so the two requests can be pending together; Flush clears them after
// writing the heads.
constexpr std::uint32_t ASK_SEND = 1;  // we must send a window probe
constexpr std::uint32_t ASK_TELL = 2;  // we must tell our window

// Shifting instead of copying memory keeps the low byte first on any host: 0x1234 is written as 34
// 12.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
    // Each byte is widened before its shift; a plain p[3] << 24 would work on a signed int and
    // reach its sign bit from 0x80 up.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// INPUT_CONV also stands for a foreign conversation, but Input logs that code only for datagrams
// shorter than a head, so the text names just that case.
const char* RefusalText(int code) {
    switch (code) {
        case KCP::INPUT_CONV: return "shorter than a segment head";
        case KCP::INPUT_LENGTH: return "a segment's length passes the end of the datagram";
        case KCP::INPUT_COMMAND: return "unknown command";
        case KCP::INPUT_FRAGMENT: return "fragment count larger than the receive window";
        default: return "malformed";
    }
}

}  // namespace

// The offsets must stay in step with DecodeHead, and out needs 24 writable bytes, which Flush
// arranges by calling Emit first.
void KCP::EncodeHead(const SegmentHead& h, std::uint8_t* out) {
    Put32(out, h.conv);
    out[4] = h.cmd;
    out[5] = h.frg;
    Put16(out + 6, h.wnd);
    Put32(out + 8, h.ts);
    Put32(out + 12, h.sn);
    Put32(out + 16, h.una);
    Put32(out + 20, h.len);
}

KCP::SegmentHead KCP::DecodeHead(const std::uint8_t* in) {
    SegmentHead h;
    h.conv = Get32(in);
    h.cmd = in[4];
    h.frg = in[5];
    h.wnd = Get16(in + 6);
    h.ts = Get32(in + 8);
    h.sn = Get32(in + 12);
    h.una = Get32(in + 16);
    h.len = Get32(in + 20);
    return h;
}

KCP::KCP(std::uint32_t conv, Output output) : m_conv(conv), m_output(std::move(output)) {
    // With the defaults this is (1400 + 24) * 3 = 4272 bytes. Emit hands the contents out before
    // they pass the MTU, so the rest is headroom.
    m_buffer.resize((m_mtu + OVERHEAD) * 3);
    m_acklist.reserve(m_rcvWnd);
}

// --- segment pool

KCP::SegmentList::iterator KCP::NewSegment(SegmentList& into, SegmentList::iterator before) {
    SegmentList::iterator it;
    if (m_pool.empty()) {
        it = into.emplace(before);
    } else {
        it = m_pool.begin();
        // Splicing relinks the node without copying it, and the iterator stays valid in its new
        // list.
        into.splice(before, m_pool, it);
    }
    // A recycled node still holds its previous segment's values, so everything is reset here.
    // Clearing data keeps its capacity, which lets the next assign reuse the memory.
    it->head = {};
    it->resendts = it->rto = it->fastack = it->xmit = 0;
    it->data.clear();
    return it;
}

// The iterator afterwards walks the pool, not from, so callers that go on iterating must take the
// next position first. The counters are left to the caller.
void KCP::FreeSegment(SegmentList& from, SegmentList::iterator it) { m_pool.splice(m_pool.begin(), from, it); }

// --- messages

int KCP::MaxMessageSize() const { return static_cast<int>((WND_RCV - 1) * m_mss); }

// Cuts one message into segments of at most m_mss bytes and only queues them; numbering waits for
// Flush. With an mss of 1376, 3000 bytes become 1376, 1376 and 248, with frg 2, 1 and 0. A size of
// 0 still queues one empty segment, so an empty message is delivered too. At most 127 fragments
// are accepted, which is 174752 bytes at that mss.
int KCP::Send(const std::uint8_t* data, int size) {
    if (size < 0 || (size > 0 && data == nullptr)) return -1;
    const int mss = static_cast<int>(m_mss);
    const int count = size <= mss ? 1 : (size + mss - 1) / mss;
    // Every fragment must fit the peer's receive window at once, or the message never completes.
    if (count >= static_cast<int>(WND_RCV)) return -2;
    for (int i = 0; i < count; ++i) {
        const int len = std::min(size, mss);
        auto seg = NewSegment(m_sndQueue, m_sndQueue.end());
        seg->data.assign(data, data + len);
        seg->head.len = static_cast<std::uint32_t>(len);
        // The cast cannot lose anything, because the check above keeps count below 128.
        seg->head.frg = static_cast<std::uint8_t>(count - i - 1);
        ++m_nsndQue;
        data += len;
        size -= len;
    }
    return 0;
}

// Sequence order in m_rcvQueue puts a message's first fragment at the front, and its frg tells how
// many more must follow. With frg 2 in front, three segments must be present before a size is
// reported.
int KCP::PeekSize() const {
    if (m_rcvQueue.empty()) return -1;
    const Segment& first = m_rcvQueue.front();
    if (first.head.frg == 0) return static_cast<int>(first.data.size());
    if (m_nrcvQue < std::size_t{first.head.frg} + 1) return -1;
    int length = 0;
    for (const Segment& seg : m_rcvQueue) {
        length += static_cast<int>(seg.data.size());
        if (seg.head.frg == 0) break;
    }
    return length;
}

// Joins the fragments of the front message into buffer. All refusals come before the first
// removal, so after -3 the caller can retry with a larger buffer and lose nothing.
int KCP::Recv(std::uint8_t* buffer, int capacity) {
    const int peek = PeekSize();
    if (peek < 0) return -1;
    if (peek > capacity || (peek > 0 && buffer == nullptr)) return -3;
    // Must be read before segments are removed, since afterwards the queue no longer shows that it
    // was full.
    const bool recover = m_nrcvQue >= m_rcvWnd;
    std::uint8_t* out = buffer;
    for (auto it = m_rcvQueue.begin(); it != m_rcvQueue.end();) {
        const std::uint8_t fragment = it->head.frg;
        if (!it->data.empty()) std::memcpy(out, it->data.data(), it->data.size());
        out += it->data.size();
        // Taken before FreeSegment, because the freed node moves to the pool and stepping on from
        // it would leave this list.
        auto next = std::next(it);
        FreeSegment(m_rcvQueue, it);
        --m_nrcvQue;
        it = next;
        if (fragment == 0) break;
    }
    // The room just made may admit segments held back in m_rcvBuf. Doing this before the window
    // test means the tell is requested only if space is really left.
    MoveToRecvQueue();
    // The window was full and has room again: tell the peer, which may be waiting on a probe.
    if (m_nrcvQue < m_rcvWnd && recover) m_probe |= ASK_TELL;
    return static_cast<int>(out - buffer);
}

// Moves the unbroken run that starts at m_rcvNxt, stopping at a gap or a full queue. With m_rcvNxt
// 5 and 5, 6, 8 buffered, 5 and 6 move and m_rcvNxt becomes 7. Since m_rcvNxt goes out as una,
// advancing it tells the peer that everything earlier has arrived.
void KCP::MoveToRecvQueue() {
    while (!m_rcvBuf.empty()) {
        auto it = m_rcvBuf.begin();
        if (it->head.sn != m_rcvNxt || m_nrcvQue >= m_rcvWnd) break;
        m_rcvQueue.splice(m_rcvQueue.end(), m_rcvBuf, it);
        --m_nrcvBuf;
        ++m_nrcvQue;
        ++m_rcvNxt;
    }
}

// --- input

bool KCP::IsWellFormed(const std::uint8_t* data, int size, std::uint32_t conv) {
    // WND_RCV is the receive window a new conversation starts with, so the fragment limit matches
    // what its Input would apply.
    return Validate(data, size, conv, WND_RCV) == INPUT_OK;
}

// Walks all heads without touching any state, so that Input can apply a datagram knowing that no
// later segment in it will be refused.
int KCP::Validate(const std::uint8_t* data, int size, std::uint32_t conv, std::uint32_t rcvWnd) {
    if (data == nullptr || size < static_cast<int>(OVERHEAD)) return INPUT_CONV;
    std::uint32_t remaining = static_cast<std::uint32_t>(size);
    const std::uint8_t* p = data;
    while (remaining >= OVERHEAD) {
        const SegmentHead head = DecodeHead(p);
        if (head.conv != conv) return INPUT_CONV;
        // The loop condition keeps this subtraction from going below zero, whereas head.len +
        // OVERHEAD could wrap for a huge len and pass.
        if (head.len > remaining - OVERHEAD) return INPUT_LENGTH;
        if (head.cmd < CMD_PUSH || head.cmd > CMD_WINS) return INPUT_COMMAND;
        // A first fragment with frg n needs n + 1 places in the queue: with a window of 128, frg
        // 127 just fits and 128 could not complete. Other commands do not use frg.
        if (head.cmd == CMD_PUSH && head.frg >= rcvWnd) return INPUT_FRAGMENT;
        p += OVERHEAD + head.len;
        remaining -= OVERHEAD + head.len;
    }
    return INPUT_OK;  // fewer bytes than a head left over: ignored, as every implementation does
}

int KCP::Input(const std::uint8_t* data, int size) {
    const int valid = Validate(data, size, m_conv, m_rcvWnd);
    if (valid != INPUT_OK) {
        // Another conversation is the ordinary raw path of the socket: not worth a line.
        if (valid != INPUT_CONV || size < static_cast<int>(OVERHEAD))
            Debuger::Log(LOG_TAG, "Input() conv {0}: dropped a datagram of {1} bytes, {2}", m_conv, size,
                         RefusalText(valid));
        return valid;
    }

    // Kept so that the growth step below can tell whether this datagram acknowledged anything new.
    const std::uint32_t prevUna = m_sndUna;
    std::uint32_t maxack = 0, latestTs = 0;
    bool ackSeen = false;
    std::uint32_t remaining = static_cast<std::uint32_t>(size);
    while (remaining >= OVERHEAD) {
        // No bounds checks are needed in this loop, as Validate has already walked the same bytes.
        const SegmentHead head = DecodeHead(data);
        data += OVERHEAD;
        remaining -= OVERHEAD;

        m_rmtWnd = head.wnd;
        // Each head, whatever its command, also acknowledges all numbers before una. ShrinkBuf
        // must follow so that ParseAck compares against an up-to-date m_sndUna.
        ParseUna(head.una);
        ShrinkBuf();

        switch (head.cmd) {
            case CMD_ACK:
                // m_current is the time of the last Update, so the sample is as coarse as the
                // caller's update rhythm. An echoed time later than that gives no sample.
                if (TimeDiff(m_current, head.ts) >= 0) UpdateAck(TimeDiff(m_current, head.ts));
                ParseAck(head.sn);
                ShrinkBuf();
                if (!ackSeen) {
                    ackSeen = true;
                    maxack = head.sn;
                    latestTs = head.ts;
                } else if (TimeDiff(head.sn, maxack) > 0) {
                    maxack = head.sn;
                    latestTs = head.ts;
                }
                break;
            case CMD_PUSH:
                // A push beyond the window gets neither storage nor acknowledgement, so the peer
                // has to send it again. One before m_rcvNxt is acknowledged once more, since the
                // earlier acknowledgement may have been lost, but its data is not taken.
                if (TimeDiff(head.sn, m_rcvNxt + m_rcvWnd) < 0) {
                    // Acknowledgements beyond a few windows' worth are redundant; the cap keeps a
                    // flood of pushes between two flushes from growing the list.
                    if (m_acklist.size() < std::size_t{m_rcvWnd} * 4) m_acklist.emplace_back(head.sn, head.ts);
                    if (TimeDiff(head.sn, m_rcvNxt) >= 0) ParseData(head, data);
                }
                break;
            case CMD_WASK: m_probe |= ASK_TELL; break;
            default: break;  // CMD_WINS: the window was taken from the head above
        }
        data += head.len;
        remaining -= head.len;
    }

    // Runs once per datagram with the highest acknowledged number, so many acknowledgements in one
    // datagram raise a segment's fastack by at most one.
    if (ackSeen) ParseFastAck(maxack, latestTs);

    // Congestion window growth: slow start below the threshold, then additive increase.
    if (TimeDiff(m_sndUna, prevUna) > 0 && m_cwnd < m_rmtWnd) {
        const std::uint32_t mss = m_mss;
        if (m_cwnd < m_ssthresh) {
            ++m_cwnd;
            m_incr += mss;
        } else {
            if (m_incr < mss) m_incr = mss;
            // m_incr holds the window in bytes, so it can grow by less than a segment. With an mss
            // of 1376, m_cwnd 2 and m_incr 2752, one step adds 688 + 86; the resulting 3526 is
            // below the 4128 needed for a wider window, so m_cwnd stays at 2.
            m_incr += (mss * mss) / m_incr + (mss / 16);
            if ((m_cwnd + 1) * mss <= m_incr) m_cwnd = (m_incr + mss - 1) / (mss > 0 ? mss : 1);
        }
        if (m_cwnd > m_rmtWnd) {
            m_cwnd = m_rmtWnd;
            m_incr = m_rmtWnd * mss;
        }
    }
    return INPUT_OK;
}

// Keeps a smoothed round trip and its deviation and derives the time-out from both. With the
// default interval of 100, a first sample of 80 gives srtt 80, rttval 40 and a time-out of 80 +
// 160 = 240; a following 120 gives 85, 40 and 245.
void KCP::UpdateAck(std::int32_t rtt) {
    // A time stamp is the peer's echo of ours; a forged one must not overflow the estimator.
    const std::int64_t sample = std::clamp<std::int64_t>(rtt, 0, RTO_MAX);
    std::int64_t srtt = m_rxSrtt, rttval = m_rxRttval;
    if (srtt == 0) {
        srtt = sample;
        rttval = sample / 2;
    } else {
        const std::int64_t delta = sample > srtt ? sample - srtt : srtt - sample;
        rttval = (3 * rttval + delta) / 4;
        srtt = (7 * srtt + sample) / 8;
        // Zero marks "no sample yet" above, so a running estimate must not fall to it.
        if (srtt < 1) srtt = 1;
    }
    m_rxSrtt = static_cast<std::int32_t>(srtt);
    m_rxRttval = static_cast<std::int32_t>(rttval);
    // The margin is at least one flush interval, however steady the round trips are.
    const std::int64_t rto = srtt + std::max<std::int64_t>(m_interval, 4 * rttval);
    m_rxRto = static_cast<std::uint32_t>(std::clamp<std::int64_t>(rto, m_rxMinrto, RTO_MAX));
}

// Must run after removals from m_sndBuf. With nothing in flight the oldest unacknowledged number
// is the next one to be assigned.
void KCP::ShrinkBuf() { m_sndUna = m_sndBuf.empty() ? m_sndNxt : m_sndBuf.front().head.sn; }

// Removes a single segment, which may leave a gap in the middle of m_sndBuf. Numbers already
// covered by m_sndUna or not yet sent are ignored, so repeated acknowledgements do no harm to the
// counters.
void KCP::ParseAck(std::uint32_t sn) {
    if (TimeDiff(sn, m_sndUna) < 0 || TimeDiff(sn, m_sndNxt) >= 0) return;
    for (auto it = m_sndBuf.begin(); it != m_sndBuf.end(); ++it) {
        if (it->head.sn == sn) {
            FreeSegment(m_sndBuf, it);
            --m_nsndBuf;
            break;
        }
        // The list is in sequence order, so a larger number means sn has already been removed.
        if (TimeDiff(sn, it->head.sn) < 0) break;
    }
}

// Cumulative acknowledgement: una is the first number the peer still lacks, so una 7 frees
// everything up to and including 6.
void KCP::ParseUna(std::uint32_t una) {
    while (!m_sndBuf.empty() && TimeDiff(una, m_sndBuf.front().head.sn) > 0) {
        FreeSegment(m_sndBuf, m_sndBuf.begin());
        --m_nsndBuf;
    }
}

// Counts how often a segment was passed over. If 5 and 6 are in flight and 8 is the highest
// acknowledged, both gain one; Flush resends them when the count reaches m_fastresend.
void KCP::ParseFastAck(std::uint32_t sn, std::uint32_t /*ts*/) {
    if (TimeDiff(sn, m_sndUna) < 0 || TimeDiff(sn, m_sndNxt) >= 0) return;
    for (Segment& seg : m_sndBuf) {
        if (TimeDiff(sn, seg.head.sn) < 0) break;
        if (sn != seg.head.sn) ++seg.fastack;  // acknowledged something sent after it
    }
}

void KCP::ParseData(const SegmentHead& head, const std::uint8_t* data) {
    const std::uint32_t sn = head.sn;
    if (TimeDiff(sn, m_rcvNxt + m_rcvWnd) >= 0 || TimeDiff(sn, m_rcvNxt) < 0) return;
    // Ordered insert, searching from the back where new segments usually belong.
    auto pos = m_rcvBuf.end();
    // With 6 and 9 buffered, 7 steps over 9 and stops behind 6. Repeats are found before a segment
    // is taken from the pool.
    while (pos != m_rcvBuf.begin()) {
        auto prev = std::prev(pos);
        if (prev->head.sn == sn) return;  // a repeat
        if (TimeDiff(sn, prev->head.sn) > 0) break;
        pos = prev;
    }
    auto seg = NewSegment(m_rcvBuf, pos);
    seg->head = head;
    // The bytes are copied because data points into the caller's datagram.
    seg->data.assign(data, data + head.len);
    ++m_nrcvBuf;
    MoveToRecvQueue();
}

// --- output

std::uint16_t KCP::WndUnused() const {
    // Only segments waiting for Recv reduce the window; those held out of order in m_rcvBuf are
    // not subtracted.
    if (m_nrcvQue >= m_rcvWnd) return 0;
    return static_cast<std::uint16_t>(std::min<std::size_t>(m_rcvWnd - m_nrcvQue, 0xFFFF));
}

// Call it before writing need bytes and write at the returned pointer. With 24 bytes used, a full
// push of 1400 would make 1424, so the 24 go out first and the push starts a new datagram. The
// used > 0 test avoids emitting an empty one.
std::uint8_t* KCP::Emit(std::uint8_t* ptr, std::uint32_t need) {
    std::uint8_t* const buffer = m_buffer.data();
    const auto used = static_cast<std::uint32_t>(ptr - buffer);
    if (used + need > m_mtu && used > 0) {
        if (m_output) m_output(buffer, static_cast<int>(used));
        return buffer;
    }
    return ptr;
}

// Writes acknowledgements, then probes, then data into shared datagrams, and finally adjusts the
// congestion window from what had to be resent.
void KCP::Flush() {
    if (!m_updated) return;
    const std::uint32_t current = m_current;
    std::uint8_t* const buffer = m_buffer.data();
    std::uint8_t* ptr = buffer;

    SegmentHead seg;
    seg.conv = m_conv;
    seg.cmd = CMD_ACK;
    seg.wnd = WndUnused();
    seg.una = m_rcvNxt;

    // Each acknowledgement costs a whole head; 58 of them fit a 1400-byte datagram. The ts is the
    // peer's own, returned for its round-trip estimate.
    for (const auto& [sn, ts] : m_acklist) {
        ptr = Emit(ptr, OVERHEAD);
        seg.sn = sn;
        seg.ts = ts;
        EncodeHead(seg, ptr);
        ptr += OVERHEAD;
    }
    m_acklist.clear();
    seg.sn = seg.ts = 0;

    // The peer's window is closed: probe it now and then, backing off.
    if (m_rmtWnd == 0) {
        // The first flush that sees a closed window just starts the timer. The first probe goes
        // out 7000 ms later, and the waits then grow by half: 10500, 15750 and so on up to 120000.
        if (m_probeWait == 0) {
            m_probeWait = PROBE_INIT;
            m_tsProbe = current + m_probeWait;
        } else if (TimeDiff(current, m_tsProbe) >= 0) {
            m_probeWait = std::max(m_probeWait, PROBE_INIT);
            m_probeWait = std::min(m_probeWait + m_probeWait / 2, PROBE_LIMIT);
            m_tsProbe = current + m_probeWait;
            m_probe |= ASK_SEND;
        }
    } else {
        m_tsProbe = 0;
        m_probeWait = 0;
    }
    if (m_probe & ASK_SEND) {
        seg.cmd = CMD_WASK;
        ptr = Emit(ptr, OVERHEAD);
        EncodeHead(seg, ptr);
        ptr += OVERHEAD;
    }
    if (m_probe & ASK_TELL) {
        seg.cmd = CMD_WINS;
        ptr = Emit(ptr, OVERHEAD);
        EncodeHead(seg, ptr);
        ptr += OVERHEAD;
    }
    m_probe = 0;

    std::uint32_t cwnd = std::min(m_sndWnd, m_rmtWnd);
    // Here m_cwnd starts at 0, so with congestion control on the first Flush sends no data; the
    // last step of that Flush raises it to 1.
    if (!m_nocwnd) cwnd = std::min(m_cwnd, cwnd);

    // Limits the numbers in flight: with m_sndUna 10 and cwnd 4, segments 10 to 13 may leave. The
    // signed difference keeps this right when the numbers wrap.
    while (TimeDiff(m_sndNxt, m_sndUna + cwnd) < 0 && !m_sndQueue.empty()) {
        auto it = m_sndQueue.begin();
        m_sndBuf.splice(m_sndBuf.end(), m_sndQueue, it);
        --m_nsndQue;
        ++m_nsndBuf;
        it->head.conv = m_conv;
        it->head.cmd = CMD_PUSH;
        it->head.wnd = seg.wnd;
        it->head.ts = current;
        it->head.sn = m_sndNxt++;
        it->head.una = m_rcvNxt;
        it->resendts = current;
        it->rto = m_rxRto;
        it->fastack = 0;
        // Zero marks the segment as unsent, which makes the loop below transmit it in this same
        // Flush.
        it->xmit = 0;
    }

    const std::uint32_t resent = m_fastresend > 0 ? m_fastresend : 0xFFFFFFFFu;
    // Extra patience for the first time-out in normal mode: an m_rxRto of 200 adds 25, so the
    // first resend is due after 225 ms.
    const std::uint32_t rtomin = m_nodelay == 0 ? (m_rxRto >> 3) : 0;
    bool lost = false;
    bool change = false;

    for (Segment& s : m_sndBuf) {
        bool needsend = false;
        if (s.xmit == 0) {
            needsend = true;
            ++s.xmit;
            s.rto = m_rxRto;
            s.resendts = current + s.rto + rtomin;
        } else if (TimeDiff(current, s.resendts) >= 0) {
            needsend = true;
            ++s.xmit;
            // With m_rxRto at 200, mode 0 doubles the time-out (200, 400, 800), mode 1 adds half
            // of it (200, 300, 450), and higher modes add half of the current estimate, here 100
            // each time.
            if (m_nodelay == 0) {
                s.rto += std::max(s.rto, m_rxRto);
            } else {
                const std::uint32_t step = m_nodelay < 2 ? s.rto : m_rxRto;
                s.rto += step / 2;
            }
            s.rto = std::min(s.rto, RTO_MAX);  // keeps the resend time well inside the clock's range
            s.resendts = current + s.rto;
            lost = true;
        } else if (s.fastack >= resent) {
            // xmit counts every transmission, including time-out resends. Past the limit the
            // segment waits for its time-out instead.
            if (s.xmit <= m_fastlimit || m_fastlimit == 0) {
                needsend = true;
                ++s.xmit;
                s.fastack = 0;
                s.resendts = current + s.rto;
                change = true;
            }
        }
        if (!needsend) continue;
        // Renewed on each transmission, because the acknowledgement echoes it and the sample
        // should measure the latest sending.
        s.head.ts = current;
        s.head.wnd = seg.wnd;
        s.head.una = m_rcvNxt;
        const auto len = static_cast<std::uint32_t>(s.data.size());
        // Head and data are reserved together, so a segment is not split across datagrams.
        ptr = Emit(ptr, OVERHEAD + len);
        EncodeHead(s.head, ptr);
        ptr += OVERHEAD;
        if (len > 0) std::memcpy(ptr, s.data.data(), len);
        ptr += len;
        // This only raises a flag for the owner to read; the segment goes on being resent.
        if (s.xmit >= DEADLINK) m_deadLink = true;
    }

    if (ptr > buffer && m_output) m_output(buffer, static_cast<int>(ptr - buffer));

    if (change) {
        // Fast resend is a mild sign of loss: with 20 in flight and resent 2, the threshold
        // becomes 10 and the window 12.
        const std::uint32_t inflight = m_sndNxt - m_sndUna;
        m_ssthresh = std::max(inflight / 2, THRESH_MIN);
        m_cwnd = m_ssthresh + resent;
        m_incr = m_cwnd * m_mss;
    }
    // Placed after the fast-resend case so that a time-out overrides it and restarts from a window
    // of one segment.
    if (lost) {
        m_ssthresh = std::max(cwnd / 2, THRESH_MIN);
        m_cwnd = 1;
        m_incr = m_mss;
    }
    if (m_cwnd < 1) {
        m_cwnd = 1;
        m_incr = m_mss;
    }
}

// --- timers

void KCP::Update(std::uint32_t current) {
    m_current = current;
    if (!m_updated) {
        m_updated = true;
        // Makes the first call flush at once.
        m_tsFlush = current;
    }
    std::int32_t slap = TimeDiff(current, m_tsFlush);
    if (slap >= 10000 || slap < -10000) {  // the clock jumped: start the rhythm again
        m_tsFlush = current;
        slap = 0;
    }
    if (slap >= 0) {
        // Counting from the planned time keeps the rhythm when calls come late. With an interval
        // of 100 and a flush due at 1000, a call at 1030 plans 1100; a call at 1250 has missed
        // that as well, so it plans 1350 instead of catching up.
        m_tsFlush += m_interval;
        if (TimeDiff(current, m_tsFlush) >= 0) m_tsFlush = current + m_interval;
        Flush();
    }
}

// Returns a clock time, not a delay: the nearer of the next flush and the earliest resend, at most
// one interval ahead. An overdue resend gives current itself.
std::uint32_t KCP::Check(std::uint32_t current) const {
    if (!m_updated) return current;
    std::uint32_t tsFlush = m_tsFlush;
    if (TimeDiff(current, tsFlush) >= 10000 || TimeDiff(current, tsFlush) < -10000) tsFlush = current;
    if (TimeDiff(current, tsFlush) >= 0) return current;
    const std::int32_t tmFlush = TimeDiff(tsFlush, current);
    std::int32_t tmPacket = 0x7FFFFFFF;
    for (const Segment& s : m_sndBuf) {
        const std::int32_t diff = TimeDiff(s.resendts, current);
        if (diff <= 0) return current;
        tmPacket = std::min(tmPacket, diff);
    }
    std::uint32_t minimal = static_cast<std::uint32_t>(std::min(tmPacket, tmFlush));
    minimal = std::min(minimal, m_interval);
    return current + minimal;
}

// --- settings

int KCP::SetMtu(int mtu) {
    if (mtu < 50 || mtu < static_cast<int>(OVERHEAD)) return -1;
    m_mtu = static_cast<std::uint32_t>(mtu);
    // Affects later Send calls only; segments already queued keep the size they were cut to.
    m_mss = m_mtu - OVERHEAD;
    // Never shrink: segments cut for an earlier, larger MTU may still be queued.
    m_buffer.resize(std::max<std::size_t>(m_buffer.size(), (m_mtu + OVERHEAD) * 3));
    return 0;
}

// Negative numbers leave their setting as it is, but nocwnd is applied on every call. The new
// minimum reaches m_rxRto with the next round-trip sample.
void KCP::NoDelay(int nodelay, int interval, int resend, bool nocwnd) {
    if (nodelay >= 0) {
        m_nodelay = static_cast<std::uint32_t>(nodelay);
        m_rxMinrto = nodelay ? RTO_NDL : RTO_MIN;
    }
    if (interval >= 0) m_interval = static_cast<std::uint32_t>(std::clamp(interval, 10, 5000));
    if (resend >= 0) m_fastresend = static_cast<std::uint32_t>(resend);
    m_nocwnd = nocwnd;
}

// Both are capped at 0xFFFF, the most the 16-bit wnd field can announce. The receive window stays
// at 128 or more because Send may cut a message into 127 fragments that must all fit: WndSize(64,
// 32) gives 64 and 128.
void KCP::WndSize(int sndwnd, int rcvwnd) {
    if (sndwnd > 0) m_sndWnd = static_cast<std::uint32_t>(std::min(sndwnd, 0xFFFF));
    if (rcvwnd > 0) m_rcvWnd = std::max(static_cast<std::uint32_t>(std::min(rcvwnd, 0xFFFF)), WND_RCV);
}

}  // namespace Tarn::Network
