/*
 * Runs the lockstep server's frames on a thread of its own and owns what they touch: the game
 * socket, the room, the current game and the sessions. Start builds these and launches the thread
 * last; Close joins the thread first and then takes them down in dependency order. In a frame the
 * socket is updated, then the room, then the game, and then the sessions are flushed. A message is
 * matched to its session by sid. Stopped games and the conversations of deleted sessions are set
 * aside and cleaned up at the end of a frame.
 */
#include "network/lockstep/FSPServer.h"

#include <chrono>
#include <exception>

#include "network/KCPSocket.h"
#include "network/LogText.h"
#include "network/PBSerializer.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPRecords.h"
#include "network/lockstep/FSPRoom.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::FSPLite::Server {

FSPServer::FSPServer() = default;

FSPServer::~FSPServer() {
    // After a complete Close none of these holds, so the destructor does not close a second time.
    if (m_IsRunning.load() || m_ThreadMain.joinable() || m_GameSocket || m_Room) Close();
}

void FSPServer::SetClock(Clock clock) { m_Clock = std::move(clock); }

std::int64_t FSPServer::NowTicks() const {
    if (m_Clock) return m_Clock();
    // A monotonic clock: a change of the wall clock must not stall or burst the frame grid.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // Converts the steady clock to 100 ns ticks, so one second is 10,000,000.
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool FSPServer::Start(int port) {
    if (m_IsRunning.load()) {
        Debuger::LogWarning(LOG_TAG_MAIN, "Start() 不能重复创建启动Server！");
        return false;
    }
    Debuger::Log(LOG_TAG_MAIN, "Start()  port = {0}", port);
    // The server is not running at this point, so this also drops lingering conversations of an
    // earlier run before a new socket takes the place of the old one.
    DelAllSession();

    // One reading serves both uptime and the frame grid, so the two count from the same instant.
    m_RealTicksAtStart = NowTicks();
    m_FrameClock.SetInterval(m_FrameTickInterval.load());
    m_FrameClock.Reset(m_RealTicksAtStart);
    m_FrameCount = 0;

    // An unset address and the any-address are treated alike: both sockets then listen on every
    // interface.
    const bool anyAddress = m_BindAddress.IsNone() || m_BindAddress.IsAny();
    m_GameSocket = anyAddress ? std::make_unique<KCPSocket>(0, 1, AddressFamily::IPv4)
                              : std::make_unique<KCPSocket>(IPEndPoint(m_BindAddress, 0), 1);
    if (!m_GameSocket->IsRunning()) {
        Debuger::LogError(LOG_TAG_MAIN, "Start() 无法创建游戏Socket!");
        // Close copes with a half-built server: it skips whatever was not created, including the
        // thread.
        Close();
        return false;
    }
    m_GameSocket->SetAcceptRaw(false);  // lockstep traffic is KCP only
    m_GameSocket->AddReceiveListener(
        [this](const std::uint8_t* buffer, int size, const IPEndPoint& remote) { OnReceive(buffer, size, remote); });
    // Set before the thread exists, because its loop tests this flag and would end at once if it
    // were false.
    m_IsRunning = true;

    const IPEndPoint roomBind(anyAddress ? IPUtils::IPEP_Any.address : m_BindAddress, m_RoomPort);
    m_Room = std::make_unique<FSPRoom>(*this, roomBind);
    if (!m_Room->IsRunning()) {
        Debuger::LogError(LOG_TAG_MAIN, "Start() 无法创建房间, port = {0}", m_RoomPort);
        Close();
        return false;
    }
    m_Room->Create();

    Debuger::Log(LOG_TAG_MAIN, "Start()  创建服务器线程");
    // Last step: the thread uses the socket, the room and the clock without a lock, so they must
    // be complete before it runs.
    m_ThreadMain = std::thread([this] { Thread_Main(); });
    return true;
}

void FSPServer::Close() {
    Debuger::Log(LOG_TAG_MAIN, "Close()");
    {
        // The flag changes under the lock the sleeping thread uses. Otherwise the change could
        // fall between its test of the flag and its sleep, the wake would be missed, and Close
        // would wait out the rest of the frame interval.
        std::lock_guard lock(m_WakeLock);
        m_IsRunning = false;
    }
    m_Wake.notify_all();
    if (m_ThreadMain.joinable()) {
        // A thread cannot join itself, so a call from within a frame only clears the flag and
        // leaves everything allocated.
        if (m_ThreadMain.get_id() == std::this_thread::get_id()) {
            // Closing from inside a frame: the thread ends after it; the owner's Close frees.
            Debuger::LogWarning(LOG_TAG_MAIN, "Close() 不能在服务器线程中关闭!");
            return;
        }
        m_ThreadMain.join();  // nothing below runs while the thread is inside a frame
    }
    // The game goes before the room, since its callbacks point into the room.
    if (m_Game) {
        m_Game->Dispose();
        m_Game.reset();
    }
    m_RetiredGames.clear();
    if (m_Room) {
        m_Room->Dispose();
        m_Room.reset();
    }
    DelAllSession();  // sessions refer to the socket: they go first
    if (m_GameSocket) {
        m_GameSocket->Dispose();
        m_GameSocket.reset();
    }
}

FSPGame* FSPServer::StartGame() {
    // A game that is replaced is disposed but not destroyed, because a caller further up the stack
    // may still be inside it.
    if (m_Game) {
        m_Game->Dispose();
        m_RetiredGames.push_back(std::move(m_Game));
    }
    m_Game = std::make_unique<FSPGame>(*this);
    FSPParam param;
    {
        // The new game works from a snapshot, so the lock is not held while it is created.
        std::lock_guard lock(m_ParamLock);
        param = m_Param;
    }
    m_Game->Create(param);
    return m_Game.get();
}

void FSPServer::StopGame() {
    if (!m_Game) return;
    m_Game->Dispose();
    // The move leaves m_Game null, so Game() reports no game at once, although the object lives on
    // until the frame ends.
    m_RetiredGames.push_back(std::move(m_Game));
}

FSPParam FSPServer::GetParam() {
    // The address is read before the lock is taken, as it does not depend on the parameters.
    const std::string host = GameIP();
    const int port = GamePort();
    std::lock_guard lock(m_ParamLock);
    // Written into m_Param itself and not just the copy, so a game started after this call gets
    // the address as well.
    m_Param.set_host(host);
    if (port == 0) {
        m_Param.clear_port();
    } else {
        m_Param.set_port(port);
    }
    return Clone(m_Param);
}

void FSPServer::SetFrameInterval(int serverFrameInterval, int clientFrameRateMultiple) {
    // A rejected interval changes neither the pace of the server nor the parameters sent to
    // players.
    if (serverFrameInterval <= 0) {
        Debuger::LogError(LOG_TAG_MAIN, "SetFrameInterval() 帧间隔无效! serverFrameInterval = {0}",
                          serverFrameInterval);
        return;
    }
    // Milliseconds become 100 ns ticks: 50 ms gives 500,000. The server thread reads this value on
    // each pass of its loop, so a change works while it is running.
    m_FrameTickInterval = static_cast<std::int64_t>(serverFrameInterval) * FSPFrameClock::TICKS_PER_MS;
    std::lock_guard lock(m_ParamLock);
    m_Param.set_serverframeinterval(serverFrameInterval);
    m_Param.set_clientframeratemultiple(clientFrameRateMultiple);
}

void FSPServer::SetServerTimeout(int serverTimeout) {
    std::lock_guard lock(m_ParamLock);
    m_Param.set_servertimeout(serverTimeout);
}

std::string FSPServer::AddressText() const {
    if (!m_BindAddress.IsNone() && !m_BindAddress.IsAny()) return m_BindAddress.ToString();
    // The any-address is no use to a client as a destination, so the device's own address is
    // reported instead.
    return IPUtils::SelfIP();
}

std::string FSPServer::GameIP() const { return m_GameSocket ? AddressText() : std::string(); }
int FSPServer::GamePort() const { return m_GameSocket ? m_GameSocket->SelfPort() : 0; }
std::string FSPServer::RoomIP() const { return m_Room ? AddressText() : std::string(); }
int FSPServer::RoomPort() const { return m_Room ? m_Room->SelfPort() : 0; }

std::int32_t FSPServer::RealtimeSinceStartupMS() const {
    // The division drops part milliseconds: 19,999 ticks after the start give 1.
    return static_cast<std::int32_t>((NowTicks() - m_RealTicksAtStart) / FSPFrameClock::TICKS_PER_MS);
}

// --- sessions

std::shared_ptr<FSPSession> FSPServer::GetSession(std::uint32_t sid) {
    std::lock_guard lock(m_SessionLock);
    for (const auto& session : m_ListSession) {
        // The shared pointer keeps the session alive for the caller even if another thread deletes
        // it from the list meanwhile.
        if (session->Id() == sid) return session;
    }
    return nullptr;
}

std::shared_ptr<FSPSession> FSPServer::AddSession(std::uint32_t sid) {
    std::lock_guard lock(m_SessionLock);
    for (const auto& session : m_ListSession) {
        if (session->Id() != sid) continue;
        Debuger::LogWarning(LOG_TAG_MAIN, "AddSession() SID已经存在 = " + std::to_string(sid));
        // A sid already in the list gets its existing session back, with whatever state that has.
        return session;
    }
    Debuger::Log(LOG_TAG_MAIN, "AddSession() SID = " + std::to_string(sid));
    // The session holds a plain pointer to the socket, so sessions must be detached before the
    // socket is freed.
    auto session = std::make_shared<FSPSession>(sid, m_GameSocket.get());
    m_ListSession.push_back(session);
    return session;
}

void FSPServer::DelSession(std::uint32_t sid) {
    Debuger::Log(LOG_TAG_MAIN, "DelSession() sid = {0}", sid);
    std::lock_guard lock(m_SessionLock);
    for (auto it = m_ListSession.begin(); it != m_ListSession.end(); ++it) {
        if ((*it)->Id() != sid) continue;
        // Detached before the erase, because the session supplies the endpoint that may have to
        // linger. An unknown sid changes nothing.
        DetachSessionLocked(**it);
        m_ListSession.erase(it);
        return;
    }
}

void FSPServer::DetachSessionLocked(FSPSession& session) {
    const IPEndPoint endPoint = session.Detach();
    // The caller holds m_SessionLock, which also guards this list. The deadline is 50,000,000
    // ticks, or 5 seconds, from now.
    if (!endPoint.IsNone()) m_Lingering.push_back({endPoint, NowTicks() + LINGER_TICKS});
}

void FSPServer::CloseLingering(bool all) {
    const std::int64_t now = NowTicks();
    std::lock_guard lock(m_SessionLock);
    if (!m_GameSocket) {
        m_Lingering.clear();
        return;
    }
    for (auto it = m_Lingering.begin(); it != m_Lingering.end();) {
        bool reused = false;
        // A live session may have taken over the same endpoint. The entry is then dropped but the
        // conversation stays open, as closing it would cut that session off.
        for (const auto& session : m_ListSession) reused = reused || session->EndPoint() == it->endPoint;
        const auto proxy = m_GameSocket->GetKcp(it->endPoint, false);
        // WaitSnd counts the segments KCP has queued or not yet had acknowledged. An endpoint
        // without a conversation has nothing left to deliver.
        const bool delivered = !proxy || proxy->Kcp().WaitSnd() == 0;
        // An entry waits only while all of these hold. Added at second 100 with data pending, it
        // is kept at 103, closed earlier if the data is acknowledged, and closed at 105
        // regardless.
        if (!reused && !all && !delivered && now < it->deadline) {
            ++it;
            continue;
        }
        if (!reused) m_GameSocket->CloseKcp(it->endPoint);
        it = m_Lingering.erase(it);
    }
}

void FSPServer::DelAllSession() {
    Debuger::Log(LOG_TAG_MAIN, "DelAllSession()");
    {
        std::lock_guard lock(m_SessionLock);
        for (const auto& session : m_ListSession) DetachSessionLocked(*session);
        m_ListSession.clear();
    }
    // While the server runs, its frames close these conversations as they finish; once stopped, no
    // frame will, so they are closed now. The block above has released the lock by then, since
    // CloseLingering takes the same non-recursive mutex.
    if (!m_IsRunning.load()) CloseLingering(true);
}

std::size_t FSPServer::SessionCount() {
    std::lock_guard lock(m_SessionLock);
    return m_ListSession.size();
}

// --- frames

void FSPServer::OnReceive(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint) {
    // Anyone can send these: the refusals cost a few log lines per second, not one per message.
    static LogLimiter refusals;
    std::uint32_t held = 0;
    // Our clients send one small command per message: anything larger is refused unread.
    if (size > FSPLimits::MAX_C2S_MESSAGE_BYTES ||
        !PBSerializer::NDeserialize(buffer, static_cast<std::size_t>(size), m_RecvData)) {
        if (refusals.Allow(held))
            Debuger::LogWarning(LOG_TAG_RECV, "DoReceive() 无法解析的消息, size = {0}, from = {1}{2}", size,
                                remotePoint.ToString(), HeldText(held));
        return;
    }
    // Size alone does not bound the number of commands, so it is checked separately, before a
    // session is looked up.
    if (m_RecvData.vkeys_size() > FSPLimits::MAX_KEYS_PER_MESSAGE) {
        if (refusals.Allow(held))
            Debuger::LogWarning(LOG_TAG_RECV, "DoReceive() 命令过多的消息被丢弃, keys = {0}, from = {1}{2}",
                                m_RecvData.vkeys_size(), remotePoint.ToString(), HeldText(held));
        return;
    }
    // The session lock is released again when this returns, so it is not held while the session
    // handles the message.
    std::shared_ptr<FSPSession> session = GetSession(m_RecvData.sid());
    if (!session) {
        if (refusals.Allow(held))
            Debuger::LogWarning(LOG_TAG_RECV, "DoReceive() 收到一个未知的SID = {0}, from = {1}{2}", m_RecvData.sid(),
                                remotePoint.ToString(), HeldText(held));
        return;
    }
    // The session decides, through its player, whether this sender may speak for it.
    session->Receive(m_RecvData, remotePoint);
}

void FSPServer::EnterFrame() {
    if (!m_IsRunning.load()) return;
    m_FrameCount.fetch_add(1);
    m_GameSocket->Update();
    // The room comes before the game, so a game started by a room call takes its first step in
    // this same frame.
    if (m_Room) m_Room->RPCTick();
    if (m_Game) m_Game->EnterFrame();
    // The frame just sent leaves now instead of with the next frame's update, a frame later.
    {
        std::lock_guard lock(m_SessionLock);
        for (const auto& session : m_ListSession) session->Flush();
    }
    // No game code is on the stack any more, so the games stopped during this frame can be
    // destroyed.
    m_RetiredGames.clear();
    CloseLingering(false);
}

void FSPServer::Thread_Main() {
    Debuger::Log(LOG_TAG_MAIN, "Thread_Main() Begin ......");
    while (m_IsRunning.load()) {
        // An exception ends the current pass, not the thread. The short sleep keeps a frame that
        // fails repeatedly from spinning the processor and flooding the log.
        try {
            DoMainLoop();
        } catch (const std::exception& e) {
            Debuger::LogError(LOG_TAG_MAIN, std::string("Thread_Main() ") + e.what() + "\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    Debuger::Log(LOG_TAG_MAIN, "Thread_Main() End!");
}

void FSPServer::DoMainLoop() {
    m_FrameClock.SetInterval(m_FrameTickInterval.load());
    const std::int64_t now = NowTicks();
    if (m_FrameClock.Poll(now)) {
        if (m_FrameObserver) m_FrameObserver(now);
        // With an external tick the clock and the observer still run here, but the owner has to
        // call EnterFrame.
        if (!m_UseExternFrameTick.load()) EnterFrame();
        // Returns without sleeping, so the clock is polled again right away and a further frame
        // already due is not delayed.
        return;
    }
    // Sleep to the next boundary; Close wakes the thread at once.
    const auto wait = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>(m_FrameClock.NextDueTicks() - now);
    std::unique_lock lock(m_WakeLock);
    // A boundary 300,000 ticks ahead means a sleep of up to 30 ms. The condition is tested before
    // sleeping too, so a Close that came just before is noticed at once.
    m_Wake.wait_for(lock, wait, [this] { return !m_IsRunning.load(); });
}

}  // namespace Tarn::Network::FSPLite::Server
