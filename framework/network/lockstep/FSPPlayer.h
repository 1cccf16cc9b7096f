// FSPPlayer: the server's view of one player of a lockstep game: its session, whether the
// session has authenticated, when it was last heard, and the frames it has not yet taken.
//
// A session is moved to a new endpoint only by an AUTH from there that proves this player's
// authId for that endpoint's challenge (FSPAuth.h); any other datagram from an unknown endpoint
// is dropped, so a device that guesses a session id, or replays a captured AUTH, can neither
// inject commands nor divert the player's frames.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "network/lockstep/FSPSession.h"
#include "proto/fsp.pb.h"

namespace Tarn::Network::FSPLite::Server {

class FSPPlayer {
public:
    using Listener = std::function<void(FSPPlayer& player, const FSPVKey& cmd)>;
    using Clock = std::function<std::int32_t()>;  // server milliseconds since start

    FSPPlayer(std::uint32_t playerId, std::int32_t timeout, std::int32_t authId, std::shared_ptr<FSPSession> session,
              Listener listener, Clock clock);
    ~FSPPlayer() { Dispose(); }
    FSPPlayer(const FSPPlayer&) = delete;
    FSPPlayer& operator=(const FSPPlayer&) = delete;

    std::uint32_t Id() const { return m_id; }
    bool HasAuth() const { return m_HasAuth; }
    std::uint32_t Sid() const { return m_Session ? m_Session->Id() : 0; }
    std::int32_t AuthId() const { return m_AuthId; }
    // Marks the player authenticated when auth is its authId; false (and no change) otherwise.
    bool SetAuth(std::int32_t auth);

    void OnSessionReceive(const FSPDataC2S& data, const IPEndPoint& from);
    // Queues frame (unless it is already queued) and hands the queue over in order:
    // 1 when everything went, -1 when the session refused one (the rest waits).
    int SendToClient(const std::shared_ptr<FSPFrame>& frame);
    bool TryAddToSession(const FSPFrame& frame);
    // Silent for longer than the time-out, or nobody takes its frames any more (its link is
    // dead, or more than MAX_QUEUED_FRAMES wait for it).
    bool IsLose() const;
    static constexpr std::size_t MAX_QUEUED_FRAMES = 1024;
    void ClearRound();  // empties the queue; numbered frames count from 1 again
    void Dispose();     // drops the session and the queue

    bool WaitForExit = false;  // sent GAME_EXIT: leaves after the current frame

    std::size_t QueuedFrames() const { return m_FrameCache.size(); }
    std::int32_t LastRecvTime() const { return m_LastRecvTime; }

    std::int32_t ChallengeFor(const IPEndPoint& from) const;  // the nonce an AUTH from there must answer

private:
    static constexpr const char* LOG_TAG = "FSPPlayer";
    void OnAuth(const FSPVKey& cmd, const IPEndPoint& from);

    std::uint32_t m_id;
    std::shared_ptr<FSPSession> m_Session;
    bool m_HasAuth = false;
    std::int32_t m_AuthId;
    Listener m_RecvListener;
    Clock m_Clock;
    std::int32_t m_LastAddFrameId = 0;
    std::int32_t m_LastRecvTime = 0;
    std::int32_t m_Timeout;
    std::deque<std::shared_ptr<FSPFrame>> m_FrameCache;
    bool m_FramesOverflowed = false;
    std::uint64_t m_Secret[2] = {0, 0};  // this player's challenges derive from it
    std::uint32_t m_ChallengesInSecond = 0;
    std::int32_t m_ChallengeSecond = 0;
};

}  // namespace Tarn::Network::FSPLite::Server
