// FSPServer: the lockstep server one device runs for the others. It owns the lockstep socket
// (every player's client talks to it), the room (an RPC service on a second socket), the
// current game and one session per player, and ticks them on its own thread at a fixed frame
// rate. One server per process is reached as FSPServer::Instance(); tests and the dedicated
// server may also own one directly.
//
// Threads: the server thread runs every frame (socket update, room calls, game step, sends);
// the main thread calls Start, Close, GetParam, the address queries and the setters. The
// session list has its own lock, the parameters another. Between frames the thread sleeps
// until the next grid boundary (or until Close wakes it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "module/Module.h"
#include "network/IPUtils.h"
#include "network/lockstep/FSPFrameClock.h"
#include "network/lockstep/FSPGame.h"
#include "network/lockstep/FSPSession.h"
#include "proto/fsp.pb.h"

namespace Tarn::Network {
class KCPSocket;
}

namespace Tarn::Network::FSPLite::Server {

class FSPRoom;

class FSPServer : public Tarn::Singleton<FSPServer>, public IFSPGameHost {
public:
    static constexpr const char* LOG_TAG_SEND = "FSPServer_Send";
    static constexpr const char* LOG_TAG_RECV = "FSPServer_Recv";
    static constexpr const char* LOG_TAG_MAIN = "FSPServer_Main";
    static constexpr std::int64_t DEFAULT_FRAME_TICK_INTERVAL = 666666;  // 66.6666 ms, 15 per second
    using Clock = std::function<std::int64_t()>;                         // 100 ns ticks

    FSPServer();
    ~FSPServer() override;
    FSPServer(const FSPServer&) = delete;
    FSPServer& operator=(const FSPServer&) = delete;

    // --- settings, before Start
    // Local address both sockets bind (none or any-address: every interface); a specific
    // address is also what GameIP and RoomIP report.
    void SetBindAddress(const IPAddress& address) { m_BindAddress = address; }
    void SetRoomPort(int port) { m_RoomPort = port; }  // 0: chosen by the system
    void SetClock(Clock clock);                        // tests: a virtual clock
    // Called on the server thread at the start of every frame with the clock's ticks
    // (pacing measurements); set before Start.
    void SetFrameObserver(std::function<void(std::int64_t ticks)> observer) { m_FrameObserver = std::move(observer); }

    // --- lifecycle (main thread)
    bool Start(int port);  // port is only logged: the lockstep socket's port is chosen by the system
    void Close();
    bool IsRunning() const { return m_IsRunning.load(); }

    // --- games (server thread, from the room)
    FSPGame* StartGame();  // replaces any running game
    void StopGame();       // the game is disposed now and destroyed after the frame
    FSPGame* Game() const { return m_Game.get(); }
    FSPRoom* Room() const { return m_Room.get(); }

    // --- parameters
    FSPParam GetParam();  // a copy carrying the lockstep socket's address
    void SetFrameInterval(int serverFrameInterval, int clientFrameRateMultiple);
    int GetFrameInterval() const { return static_cast<int>(m_FrameTickInterval.load() / FSPFrameClock::TICKS_PER_MS); }
    std::int64_t FrameTickInterval() const { return m_FrameTickInterval.load(); }
    void SetServerTimeout(int serverTimeout);  // ms; 0 turns the lost-player check off
    bool UseExternFrameTick() const { return m_UseExternFrameTick.load(); }
    void SetUseExternFrameTick(bool value) { m_UseExternFrameTick = value; }

    // --- addresses
    std::string GameIP() const;
    int GamePort() const;
    std::string RoomIP() const;
    int RoomPort() const;

    std::int32_t RealtimeSinceStartupMS() const override;

    // --- sessions (any thread)
    std::shared_ptr<FSPSession> GetSession(std::uint32_t sid);
    std::shared_ptr<FSPSession> AddSession(std::uint32_t sid) override;
    void DelSession(std::uint32_t sid) override;
    void DelAllSession();
    std::size_t SessionCount();

    // --- frames
    void OnReceive(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint);
    void EnterFrame();  // one server frame; called by the server thread (or the owner when extern)
    std::uint64_t FrameCount() const { return m_FrameCount.load(); }

private:
    void Thread_Main();
    void DoMainLoop();
    std::string AddressText() const;
    std::int64_t NowTicks() const;

    FSPParam m_Param;
    mutable std::mutex m_ParamLock;
    std::atomic<std::int64_t> m_FrameTickInterval{DEFAULT_FRAME_TICK_INTERVAL};
    std::atomic<bool> m_UseExternFrameTick{false};
    std::atomic<bool> m_IsRunning{false};
    std::thread m_ThreadMain;
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
    FSPFrameClock m_FrameClock;  // server thread only (and Start, before the thread)
    std::int64_t m_RealTicksAtStart = 0;
    Clock m_Clock;
    std::function<void(std::int64_t)> m_FrameObserver;
    std::atomic<std::uint64_t> m_FrameCount{0};

    IPAddress m_BindAddress;
    int m_RoomPort = 0;
    std::unique_ptr<KCPSocket> m_GameSocket;
    std::unique_ptr<FSPRoom> m_Room;
    std::unique_ptr<FSPGame> m_Game;
    std::vector<std::unique_ptr<FSPGame>> m_RetiredGames;  // disposed during a frame, freed after it

    // Conversations of deleted sessions stay until KCP has delivered what they hold (the frame
    // with GAME_END, a leaver's GAME_EXIT) or LINGER_TICKS have passed: a lost datagram is
    // still resent after its game is gone.
    struct Lingering {
        IPEndPoint endPoint;
        std::int64_t deadline;
    };
    static constexpr std::int64_t LINGER_TICKS = 5 * 10'000'000;
    void DetachSessionLocked(FSPSession& session);
    void CloseLingering(bool all);

    std::mutex m_SessionLock;  // guards m_ListSession and m_Lingering
    std::vector<std::shared_ptr<FSPSession>> m_ListSession;
    std::vector<Lingering> m_Lingering;
    FSPDataC2S m_RecvData;  // reused for every received message
};

}  // namespace Tarn::Network::FSPLite::Server
