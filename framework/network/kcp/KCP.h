// KCP: one conversation of the KCP reliable-UDP (ARQ) protocol, wire-compatible with other
// implementations of the published protocol. It turns messages into datagrams and back:
// reliable, ordered delivery of whole messages, fragmented to the MTU, over a lossy and
// reordering datagram link. It owns no socket, thread or clock: the caller feeds received
// datagrams to Input, drives timers with Update(now) and gets datagrams to transmit through
// the output callback. All times are a 32-bit millisecond clock that may wrap.
//
// Wire form of a segment (little-endian), several of which may share one datagram:
//   conv u32 | cmd u8 | frg u8 | wnd u16 | ts u32 | sn u32 | una u32 | len u32 | len data bytes
// cmd: 81 push (data), 82 acknowledgement, 83 window probe, 84 window tell.
// frg counts down the fragments still to come of a message (0 = its last segment).
//
// Input checks a whole datagram before it changes anything: a datagram that is not made of
// well-formed segments of this conversation is refused with a negative result and one log
// line, and leaves the conversation as it was. Not thread-safe: one thread per conversation.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <utility>
#include <vector>

namespace Tarn::Network {

class KCP {
public:
    static constexpr const char* LOG_TAG = "KCP";

    // --- protocol constants
    static constexpr std::uint32_t OVERHEAD = 24;  // segment head size
    static constexpr std::uint8_t CMD_PUSH = 81;
    static constexpr std::uint8_t CMD_ACK = 82;
    static constexpr std::uint8_t CMD_WASK = 83;  // window probe: "tell me your window"
    static constexpr std::uint8_t CMD_WINS = 84;  // window tell
    static constexpr std::uint32_t MTU_DEF = 1400;
    static constexpr std::uint32_t WND_SND = 32;   // defaults before WndSize
    static constexpr std::uint32_t WND_RCV = 128;  // also the smallest receive window
    static constexpr std::uint32_t RTO_NDL = 30;   // minimum time-out in no-delay mode
    static constexpr std::uint32_t RTO_MIN = 100;
    static constexpr std::uint32_t RTO_DEF = 200;
    static constexpr std::uint32_t RTO_MAX = 60000;
    static constexpr std::uint32_t INTERVAL = 100;
    static constexpr std::uint32_t DEADLINK = 20;  // transmissions of one segment before "dead"
    static constexpr std::uint32_t THRESH_INIT = 2;
    static constexpr std::uint32_t THRESH_MIN = 2;
    static constexpr std::uint32_t PROBE_INIT = 7000;
    static constexpr std::uint32_t PROBE_LIMIT = 120000;
    static constexpr std::uint32_t FASTACK_LIMIT = 5;  // fast resends of one segment at most

    // Input results.
    static constexpr int INPUT_OK = 0;
    static constexpr int INPUT_CONV = -1;      // too short for a head, or another conversation
    static constexpr int INPUT_LENGTH = -2;    // a segment's length passes the datagram's end
    static constexpr int INPUT_COMMAND = -3;   // unknown command
    static constexpr int INPUT_FRAGMENT = -4;  // fragment count no receive window could hold

    struct SegmentHead {
        std::uint32_t conv = 0;
        std::uint8_t cmd = 0;
        std::uint8_t frg = 0;
        std::uint16_t wnd = 0;
        std::uint32_t ts = 0;
        std::uint32_t sn = 0;
        std::uint32_t una = 0;
        std::uint32_t len = 0;
        friend bool operator==(const SegmentHead&, const SegmentHead&) = default;
    };
    static void EncodeHead(const SegmentHead& head, std::uint8_t* out);  // writes OVERHEAD bytes
    static SegmentHead DecodeHead(const std::uint8_t* in);               // reads OVERHEAD bytes

    // Wrap-safe order of 32-bit clock times and sequence numbers: later - earlier as signed.
    static std::int32_t TimeDiff(std::uint32_t later, std::uint32_t earlier) {
        return static_cast<std::int32_t>(later - earlier);
    }

    // A datagram that Input of a fresh conversation conv would take: a new peer is created only
    // for one of these.
    static bool IsWellFormed(const std::uint8_t* data, int size, std::uint32_t conv);

    using Output = std::function<void(const std::uint8_t* data, int size)>;

    KCP(std::uint32_t conv, Output output);

    // --- messages
    int Send(const std::uint8_t* data, int size);   // queues one message; < 0 refused (too large)
    int Input(const std::uint8_t* data, int size);  // one received datagram; < 0 refused (above)
    int PeekSize() const;                           // size of the next complete message, -1 when none is complete
    int Recv(std::uint8_t* buffer, int capacity);   // takes it: its size; -1 none, -3 buffer too small

    // --- timers and output
    void Update(std::uint32_t current);                // runs timers; flushes every interval
    std::uint32_t Check(std::uint32_t current) const;  // when Update is next needed
    void Flush();                                      // sends pending acknowledgements, probes and segments now

    // --- settings
    int SetMtu(int mtu);  // 50..; < 0 refused
    // nodelay 1: minimum time-out 30 ms and gentler back-off; interval 10..5000 ms; resend: fast
    // resend after that many later acknowledgements (0 off); nocwnd: congestion window off.
    void NoDelay(int nodelay, int interval, int resend, bool nocwnd);
    void WndSize(int sndwnd, int rcvwnd);  // in segments; <= 0 keeps the current value

    // --- state
    std::uint32_t Conv() const { return m_conv; }
    std::uint32_t Mtu() const { return m_mtu; }
    std::uint32_t Mss() const { return m_mss; }
    int WaitSnd() const { return static_cast<int>(m_nsndBuf + m_nsndQue); }  // segments not yet acknowledged
    int MaxMessageSize() const;                                              // largest message Send accepts
    bool IsDeadLink() const { return m_deadLink; }                           // a segment was sent DEADLINK times
    std::uint32_t RxRto() const { return m_rxRto; }
    std::uint32_t RxSrtt() const { return static_cast<std::uint32_t>(m_rxSrtt); }
    std::uint32_t RcvNxt() const { return m_rcvNxt; }  // next sequence number expected from the peer
    std::uint32_t SndUna() const { return m_sndUna; }  // oldest of ours the peer has not acknowledged

private:
    struct Segment {
        SegmentHead head;
        std::uint32_t resendts = 0;
        std::uint32_t rto = 0;
        std::uint32_t fastack = 0;
        std::uint32_t xmit = 0;
        std::vector<std::uint8_t> data;
    };
    using SegmentList = std::list<Segment>;

    // Segments are recycled through m_pool so that steady traffic allocates nothing.
    SegmentList::iterator NewSegment(SegmentList& into, SegmentList::iterator before);
    void FreeSegment(SegmentList& from, SegmentList::iterator it);

    static int Validate(const std::uint8_t* data, int size, std::uint32_t conv, std::uint32_t rcvWnd);
    void UpdateAck(std::int32_t rtt);
    void ShrinkBuf();
    void ParseAck(std::uint32_t sn);
    void ParseUna(std::uint32_t una);
    void ParseFastAck(std::uint32_t sn, std::uint32_t ts);
    void ParseData(const SegmentHead& head, const std::uint8_t* data);
    void MoveToRecvQueue();
    std::uint16_t WndUnused() const;
    std::uint8_t* Emit(std::uint8_t* ptr, std::uint32_t need);  // outputs when ptr + need passes the MTU

    std::uint32_t m_conv;
    std::uint32_t m_mtu = MTU_DEF;
    std::uint32_t m_mss = MTU_DEF - OVERHEAD;
    std::uint32_t m_sndUna = 0, m_sndNxt = 0, m_rcvNxt = 0;
    std::uint32_t m_ssthresh = THRESH_INIT;
    std::int32_t m_rxRttval = 0, m_rxSrtt = 0;
    std::uint32_t m_rxRto = RTO_DEF, m_rxMinrto = RTO_MIN;
    std::uint32_t m_sndWnd = WND_SND, m_rcvWnd = WND_RCV, m_rmtWnd = WND_RCV, m_cwnd = 0;
    std::uint32_t m_probe = 0;
    std::uint32_t m_current = 0, m_interval = INTERVAL, m_tsFlush = INTERVAL;
    std::uint32_t m_nodelay = 0;
    bool m_updated = false;
    std::uint32_t m_tsProbe = 0, m_probeWait = 0;
    std::uint32_t m_incr = 0;
    std::uint32_t m_fastresend = 0;
    std::uint32_t m_fastlimit = FASTACK_LIMIT;
    bool m_nocwnd = false;
    bool m_deadLink = false;

    SegmentList m_sndQueue, m_rcvQueue, m_sndBuf, m_rcvBuf, m_pool;
    std::size_t m_nsndQue = 0, m_nrcvQue = 0, m_nsndBuf = 0, m_nrcvBuf = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_acklist;  // (sn, ts) to acknowledge
    std::vector<std::uint8_t> m_buffer;                              // datagram being assembled
    Output m_output;

    friend struct KCPTestAccess;  // tests reach the sequence counters to exercise wrap-around
};

}  // namespace Tarn::Network
