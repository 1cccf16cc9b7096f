// Peers for attacking a lockstep server on loopback (tests and benchmarks): a bare UDP socket,
// hand-made KCP segments and client messages, and an honest player that plays a round without
// end and keeps figures on the frames it executes.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/KCPSocket.h"
#include "network/PBSerializer.h"
#include "network/kcp/KCP.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPManager.h"
#include "network/lockstep/FSPRecords.h"
#include "network/rpc/RPCService.h"

namespace LockstepTest {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using Tarn::Network::FSPLite::Client::FSPManager;
using Tarn::Network::RPCLite::RPCService;

// Supplies two kinds of peer for a lockstep server on loopback. RawUdp sends and receives plain
// datagrams, Segment and KeysMessage build what it sends, and Pushes and GameFramesIn take apart
// what comes back. Player follows the regular path: room messages arrive through rpc,
// StartLockstep joins the game they announce, and Step must then be called repeatedly to move both
// along. This value links the two, because Player counts the keys carrying it among the frames it
// executes.
inline constexpr std::int32_t INTRUDER_ARG = 7777;  // the value every key of an intruder carries

// A bare UDP socket on 127.0.0.1: the intruder's tool.
class RawUdp {
public:
    // Port 0 lets the system pick a free port, which Port() then reports. The socket is
    // non-blocking, so Receive returns at once when nothing is waiting.
    explicit RawUdp(int port = 0) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            // Marks the socket as failed, so that Ok() is false and the destructor does not close
            // the descriptor a second time.
            m_fd = -1;
        }
    }
    ~RawUdp() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // The destructor closes m_fd, so a copy would close the same descriptor twice.
    RawUdp(const RawUdp&) = delete;
    RawUdp& operator=(const RawUdp&) = delete;

    bool Ok() const { return m_fd >= 0; }
    int Port() const {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        return ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 ? ntohs(addr.sin_port) : 0;
    }
    void SendTo(int port, const std::vector<std::uint8_t>& data) const {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        ::sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    // One waiting datagram and its sender's port, or nothing.
    std::optional<std::pair<std::vector<std::uint8_t>, int>> Receive() const {
        // Larger than any UDP payload over IPv4 (65507 bytes), so recvfrom does not cut a datagram
        // short.
        std::vector<std::uint8_t> buffer(65536);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        // A negative result covers both nothing waiting and an error. A datagram without data
        // gives 0 and is returned as an empty vector.
        if (n < 0) return std::nullopt;
        buffer.resize(static_cast<std::size_t>(n));
        return std::make_pair(std::move(buffer), static_cast<int>(ntohs(from.sin_port)));
    }

private:
    int m_fd = -1;
};

// Writes the encoded head first and the payload directly behind it, with len set to the payload's
// size so that a reader can find the segment's end. The caller chooses sn, so numbers may be
// repeated or skipped.
inline std::vector<std::uint8_t> Segment(std::uint32_t sn, const std::vector<std::uint8_t>& payload) {
    KCP::SegmentHead head;
    head.conv = 1;
    head.cmd = KCP::CMD_PUSH;
    head.wnd = 128;
    head.ts = KCPSocket::GetClockMS();
    head.sn = sn;
    head.len = static_cast<std::uint32_t>(payload.size());
    std::vector<std::uint8_t> out(KCP::OVERHEAD + payload.size());
    KCP::EncodeHead(head, out.data());
    std::copy(payload.begin(), payload.end(), out.begin() + KCP::OVERHEAD);
    return out;
}

// The data of every push segment of a datagram.
inline std::vector<std::vector<std::uint8_t>> Pushes(const std::vector<std::uint8_t>& datagram) {
    std::vector<std::vector<std::uint8_t>> out;
    std::size_t at = 0;
    // Stops when fewer bytes than a whole head remain, so an empty or very short datagram yields
    // no payloads.
    while (at + KCP::OVERHEAD <= datagram.size()) {
        const KCP::SegmentHead head = KCP::DecodeHead(datagram.data() + at);
        at += KCP::OVERHEAD;
        // The loop condition keeps at within the datagram here, so the subtraction cannot wrap.
        // With 10 bytes left, a len of 11 ends the walk, and the payloads found so far are kept.
        if (head.len > datagram.size() - at) break;
        if (head.cmd == KCP::CMD_PUSH && head.len > 0)
            out.emplace_back(datagram.begin() + static_cast<std::ptrdiff_t>(at),
                             datagram.begin() + static_cast<std::ptrdiff_t>(at + head.len));
        // Segments of other kinds are stepped over by their length too, otherwise the next head
        // would be read from the wrong place.
        at += head.len;
    }
    return out;
}

// Lockstep frames (anything but the authentication challenge) in what the server sent.
inline int GameFramesIn(const std::vector<std::vector<std::uint8_t>>& datagrams) {
    int frames = 0;
    for (const auto& d : datagrams) {
        for (const auto& push : Pushes(d)) {
            // Each payload is parsed on its own, and one that does not parse is skipped. Frame
            // numbers are not remembered, so a frame that was sent twice counts twice.
            const auto data = PBSerializer::NDeserialize<FSPDataS2C>(push.data(), push.size());
            if (!data) continue;
            for (const FSPFrame& f : data->frames()) {
                // Frame number 0 alone is not enough, since state commands such as ROUND_BEGIN
                // also travel in frame 0. Only a frame 0 with AUTH as its single key is left out.
                const bool challenge =
                    f.frameid() == 0 && f.vkeys_size() == 1 && f.vkeys(0).vkey() == FSPVKeyBase::AUTH;
                if (!challenge) ++frames;
            }
        }
    }
    return frames;
}

inline std::vector<std::uint8_t> KeysMessage(std::uint32_t sid, int keys) {
    FSPDataC2S data;
    data.set_sid(sid);
    for (int i = 0; i < keys; ++i) SetVKey(*data.add_vkeys(), 11, INTRUDER_ARG, 0);
    return PBSerializer::NSerialize(data);
}

// One honest player: a room client and a lockstep manager that plays a round without end.
struct Player {
    // The handlers capture this, so a Player must stay at the same address once it is built. Port
    // 0 lets several players run side by side.
    explicit Player(std::uint32_t userId) : userId(userId), rpc(IPEndPoint::Parse("127.0.0.1", 0)) {
        rpc.Bind("_RPC_NotifyGameStart", [this](const Bytes& bytes, const IPEndPoint&) {
            start = PBSerializer::NDeserialize<FSPGameStartParam>(bytes);
        });
        rpc.Bind("_RPC_OnJoinRoom", [this](const IPEndPoint&) { joined = true; });
        rpc.Bind("_RPC_UpdateRoomInfo", [this](const Bytes&, const IPEndPoint&) { ++roomUpdates; });
        rpc.Bind("_RPC_NotifyGameResult", [](std::int32_t, const IPEndPoint&) {});
    }

    // Needs start to be filled, which happens when the game start notification arrives. The
    // listeners form a chain: SendGameBegin leads to onGameBegin, which sends the round begin,
    // whose event sends the control start, and only that event sets controlling. They are added
    // before the first message goes out, so no answer can come too early.
    void StartLockstep() {
        std::uint32_t playerId = 0;
        for (const auto& p : start->players()) {
            if (p.userid() == userId) playerId = p.id();
        }
        manager.onGameBegin.Add([this](std::int32_t) { manager.SendRoundBegin(); });
        manager.onRoundBegin.Add([this](std::int32_t) { manager.SendControlStart(); });
        manager.onControlStart.Add([this](std::int32_t) { controlling = true; });
        manager.Start(start->fspparam(), playerId);
        manager.SetFrameListener([this](std::int32_t id, const FSPFrame* frame) {
            // Empty steps arrive as null and state frames as id 0; neither enters the timing
            // figures or the key counts.
            if (frame != nullptr && id > 0) OnFrame(*frame);
        });
        manager.SendGameBegin();
    }

    void OnFrame(const FSPFrame& frame) {
        const auto now = std::chrono::steady_clock::now();
        // The first frame has nothing to be measured against, so intervals holds one entry fewer
        // than frames.
        if (lastFrame) intervals.push_back(now - *lastFrame);
        ++frames;
        if (lastFrame) longestGap = std::max(longestGap, now - *lastFrame);
        lastFrame = now;
        int counts[32] = {};
        for (const FSPVKey& key : frame.vkeys()) {
            // Values from 100 up are state commands, such as 101 for ROUND_BEGIN, not player
            // input.
            if (key.vkey() >= 100) continue;
            if (FirstArg(key) == INTRUDER_ARG) ++intruderKeys;
            // The counts start afresh with each frame. The remainder keeps the index inside the
            // array, so ids 1 and 33 would share a slot.
            const int& n = ++counts[key.playeridorclientframeid() % 32];
            mostKeysOfOnePlayer = std::max(mostKeysOfOnePlayer, n);
        }
    }

    void Step() {
        rpc.RPCTick();
        if (!manager.IsRunning()) return;
        manager.EnterFrame();
        // steps advances only while controlling, and one step in four sends a key. Its argument
        // stays below 1000, so a regular key is never mistaken for INTRUDER_ARG.
        if (controlling && ++steps % 4 == 0) manager.SendFSP(11, steps % 1000);
    }

    std::uint32_t userId;
    RPCService rpc;
    FSPManager manager;
    bool joined = false;
    int roomUpdates = 0;
    std::optional<FSPGameStartParam> start;
    bool controlling = false;
    int steps = 0;
    long frames = 0;
    std::optional<std::chrono::steady_clock::time_point> lastFrame;
    std::chrono::steady_clock::duration longestGap{};
    std::vector<std::chrono::steady_clock::duration> intervals;  // between executed frames
    int intruderKeys = 0;
    int mostKeysOfOnePlayer = 0;
};

}  // namespace LockstepTest
