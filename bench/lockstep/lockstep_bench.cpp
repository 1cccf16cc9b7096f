// Lockstep server under load, on loopback:
//   BM_FramePacing      in-process server, 4 clients playing: intervals between frame starts
//                       (goal: p99 within 2 ms of 66.67 ms)
//   BM_ServerProcessCpu vermio-server as a process, 4 clients playing: its CPU use from
//                       /proc/<pid>/stat (goal: below 2 % of one core); quiet and logging
//   BM_Server31Players  31 players each sending a key every client frame; server frames run
//                       back to back: the frame rate the server sustains
// Clients step at 50 Hz (the engine's fixed step) and send one MoveX per executed client frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "network/PBSerializer.h"
#include "network/lockstep/FSPClient.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPGame.h"
#include "network/lockstep/FSPManager.h"
#include "network/lockstep/FSPServer.h"
#include "network/rpc/RPCService.h"
#include "runtime/Debuger.h"

namespace {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using Tarn::Network::FSPLite::Client::FSPClient;
using Tarn::Network::FSPLite::Client::FSPManager;
using Tarn::Network::FSPLite::Server::FSPGame;
using Tarn::Network::FSPLite::Server::FSPServer;
using Tarn::Network::RPCLite::RPCService;
using Clock = std::chrono::steady_clock;

// Length of each timed run. Unset, zero, negative or non-numeric text all give 30.
int BenchSeconds() {
    const char* text = std::getenv("LOCKSTEP_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 30;
    return seconds > 0 ? seconds : 30;
}

// A player that joins through the room and plays until stopped, keying every client frame.
struct Player {
    // The handlers here and in Begin keep this, so a Player must stay at its address. The lists
    // hold it by unique_ptr and can grow without moving it.
    Player(std::uint32_t userId) : userId(userId), rpc(IPEndPoint::Parse("127.0.0.1", 0)) {
        rpc.Bind("_RPC_NotifyGameStart", [this](const Bytes& bytes, const IPEndPoint&) {
            // Only stores the parameters. SetUpGame calls Begin once every player has them.
            start = PBSerializer::NDeserialize<FSPGameStartParam>(bytes);
        });
        // The room's other messages get empty handlers: this player needs nothing from them.
        rpc.Bind("_RPC_OnJoinRoom", [](const IPEndPoint&) {});
        rpc.Bind("_RPC_UpdateRoomInfo", [](const Bytes&, const IPEndPoint&) {});
    }
    // Needs start to be set, as it is read without a check. The player id is looked up by user id
    // and stays 0 if the list does not name this user.
    void Begin() {
        std::uint32_t playerId = 0;
        for (const auto& p : start->players()) {
            if (p.userid() == userId) playerId = p.id();
        }
        // Each phase's event asks for the next phase: game begin, round begin, control start, then
        // controlling. The handlers are added before SendGameBegin below sets the chain off.
        manager.onGameBegin.Add([this](std::int32_t) { manager.SendRoundBegin(); });
        manager.onRoundBegin.Add([this](std::int32_t) { manager.SendControlStart(); });
        manager.onControlStart.Add([this](std::int32_t) { controlling = true; });
        manager.Start(start->fspparam(), playerId);
        manager.SetFrameListener([this](std::int32_t id, const FSPFrame*) {
            // No key goes out before control. The argument packs player and frame into four
            // digits: user 7002 at frame 345 sends 2 * 100 + 45 = 245.
            if (controlling) manager.SendFSP(11, static_cast<std::int32_t>(userId % 100) * 100 + id % 100);
        });
        manager.SendGameBegin();
    }
    void Step() {
        rpc.RPCTick();
        // The manager is stepped only after Begin has started it; the RPC side is needed from the
        // start, for the messages that lead there.
        if (manager.IsRunning()) manager.EnterFrame();
    }
    std::uint32_t userId;
    RPCService rpc;
    FSPManager manager;
    std::optional<FSPGameStartParam> start;
    bool controlling = false;
};

// Steps every player at 50 Hz until done() or the limit.
bool Run(std::vector<std::unique_ptr<Player>>& players, const std::function<bool()>& done,
         std::chrono::milliseconds limit) {
    // A done that always returns false turns this into a timed run of length limit, which the
    // benchmarks use for their measuring time.
    const auto end = Clock::now() + limit;
    auto next = Clock::now();
    while (Clock::now() < end) {
        for (auto& p : players) p->Step();
        if (done()) return true;
        // The deadline moves by a fixed 20 ms, whatever the step took. After a slow step
        // sleep_until returns at once until the lost time is made up, so the average stays at 50
        // Hz.
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
    }
    return done();
}

// Joins and readies n players in the room at roomPort and steps them into control.
bool SetUpGame(std::vector<std::unique_ptr<Player>>& players, int n, int roomPort) {
    const IPEndPoint room = IPEndPoint::Parse("127.0.0.1", roomPort);
    for (int i = 0; i < n; ++i) players.push_back(std::make_unique<Player>(7000 + i));
    for (auto& p : players) p->rpc.RPC(room, "_RPC_JoinRoom", p->userId, std::string("bench"), Bytes{});
    // Nothing here records that a join was answered, so the players are simply stepped for 300 ms
    // before they report ready.
    Run(
        players, [] { return false; }, std::chrono::milliseconds(300));
    for (auto& p : players) p->rpc.RPC(room, "_RPC_RoomReady", p->userId);
    const bool started = Run(
        players,
        [&] { return std::all_of(players.begin(), players.end(), [](const auto& p) { return p->start.has_value(); }); },
        std::chrono::milliseconds(5000));
    // Begin reads start, so no player may begin unless all of them have it.
    if (!started) return false;
    for (auto& p : players) p->Begin();
    return Run(
        players,
        [&] { return std::all_of(players.begin(), players.end(), [](const auto& p) { return p->controlling; }); },
        std::chrono::milliseconds(5000));
}

// Rounds to the nearest index: for 10 values and q 0.99, 8.91 + 0.5 is cut to 9, the largest
// value. min keeps the index inside the list.
double Percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at =
        std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5));
    return values[at];
}

void BM_FramePacing(benchmark::State& state) {
    Tarn::Debuger::EnableLog = false;
    for (auto _ : state) {
        // Declared before the server, so it outlives the observer that refers to it, on the early
        // returns too.
        std::vector<std::int64_t> ticks;
        ticks.reserve(8192);
        FSPServer server;
        server.SetBindAddress(IPAddress::IPv4(127, 0, 0, 1));
        server.SetFrameObserver([&ticks](std::int64_t now) {
            // Stops at the reserved capacity, so the list is never reallocated during the run. At
            // 15 frames a second 8192 entries last about 546 s; later frames are not recorded.
            if (ticks.size() < ticks.capacity()) ticks.push_back(now);
        });
        if (!server.Start(0)) {
            state.SkipWithError("server did not start");
            return;
        }
        std::vector<std::unique_ptr<Player>> players;
        if (!SetUpGame(players, 4, server.RoomPort())) {
            state.SkipWithError("game did not reach control");
            return;
        }
        const std::size_t first = ticks.size();  // from here on, a game of 4 is running
        Run(
            players, [] { return false; }, std::chrono::seconds(BenchSeconds()));
        // Players and server are shut down before the intervals are worked out from ticks.
        players.clear();
        server.Close();

        std::vector<double> intervals;
        // Starting at first + 1 makes both ends of the first interval frames of the running game.
        // Ticks are 100 ns units, so dividing by 1e4 gives milliseconds: 666,700 becomes 66.67.
        for (std::size_t i = first + 1; i < ticks.size(); ++i)
            intervals.push_back(static_cast<double>(ticks[i] - ticks[i - 1]) / 1e4);
        const double p50 = Percentile(intervals, 0.5);
        const double p99 = Percentile(intervals, 0.99);
        // The empty check is needed because max_element would return the end iterator, which must
        // not be dereferenced.
        const double max = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
        const double min = intervals.empty() ? 0 : *std::min_element(intervals.begin(), intervals.end());
        state.counters["frames"] = static_cast<double>(intervals.size());
        state.counters["p50_ms"] = p50;
        state.counters["p99_ms"] = p99;
        state.counters["max_ms"] = max;
        state.counters["min_ms"] = min;
        std::printf(
            "frame pacing over %d s with 4 clients: %zu intervals, p50 %.3f ms, p99 %.3f ms, max %.3f ms, min %.3f ms"
            " (goal p99 within 2 ms of 66.667 ms)\n",
            BenchSeconds(), intervals.size(), p50, p99, max, min);
    }
}
// A single iteration covers set-up and the whole timed run, so the reported time is not the
// result; the counters are.
BENCHMARK(BM_FramePacing)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// --- the dedicated server as a process

void BM_ServerProcessCpu(benchmark::State& state) {
    Tarn::Debuger::EnableLog = false;
    // Argument 1 runs the server with --quiet, 0 with its log on.
    const bool quiet = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"--bind", "127.0.0.1"};
        if (quiet) args.push_back("--quiet");
        LockstepTest::ServerProcess server(VERMIO_SERVER_EXE, args);
        const auto line = server.ReadLine(std::chrono::seconds(10));
        // The port is what follows the last colon of the first line. No line or no colon gives
        // port 0, and the test below then skips the set-up.
        const auto colon = line ? line->rfind(':') : std::string::npos;
        const int port = colon == std::string::npos ? 0 : std::atoi(line->c_str() + colon + 1);
        std::vector<std::unique_ptr<Player>> players;
        if (port == 0 || !SetUpGame(players, 4, port)) {
            state.SkipWithError("game did not reach control");
            return;
        }
        // Read only once all players are in control, so starting the process and joining do not
        // count.
        const long before = server.CpuTicks();
        const auto t0 = Clock::now();
        Run(
            players, [] { return false; }, std::chrono::seconds(BenchSeconds()));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const long after = server.CpuTicks();
        // Ticks become seconds, then a share of the wall time: 60 ticks at 100 a second over 30 s
        // are 0.6 s, or 2 %, just at the goal.
        const double cpu = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
        const double percent = 100.0 * cpu / wall;
        state.counters["cpu_percent"] = percent;
        std::printf("vermio-server%s, 4 clients for %.1f s: %.2f s of CPU = %.2f %% of one core (goal below 2 %%)\n",
                    quiet ? " --quiet" : " (information log on)", wall, cpu, percent);
        // The clients go while the server process still runs; it ends with the iteration.
        players.clear();
    }
}
BENCHMARK(BM_ServerProcessCpu)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// --- 31 players, server frames back to back

void BM_Server31Players(benchmark::State& state) {
    Tarn::Debuger::EnableLog = false;
    constexpr int PLAYERS = 31;
    FSPServer server;
    server.SetBindAddress(IPAddress::IPv4(127, 0, 0, 1));
    // Frames are driven by the EnterFrame calls below, so they can follow each other without
    // waiting for the frame period and be timed one by one.
    server.SetUseExternFrameTick(true);
    if (!server.Start(0)) {
        state.SkipWithError("server did not start");
        return;
    }
    // The game is started directly on the server, with no room and no RPC, so players and clients
    // are paired by hand below.
    FSPGame* game = server.StartGame();
    const FSPParam param = server.GetParam();
    std::vector<std::unique_ptr<FSPClient>> clients;
    std::vector<long> received(PLAYERS, 0);
    for (int id = 1; id <= PLAYERS; ++id) {
        // The game and the client must be given the same session id and the same code, 1000 + id.
        // Ids run from 1, hence id - 1 as the index into received.
        game->AddPlayer(id, id, 1000 + id);
        auto client = std::make_unique<FSPClient>();
        client->SetSessionId(id);
        client->SetFSPAuthInfo(1000 + id);
        client->Connect("127.0.0.1", param.port());
        client->SetFSPListener([&received, id](const FSPFrame&) { ++received[id - 1]; });
        client->VerifyAuth();
        clients.push_back(std::move(client));
    }
    // Sends one key from every client; used for the phase keys.
    auto everyone = [&](int vkey) {
        for (auto& c : clients) c->SendFSP(vkey, 0, 0);
    };
    // Steps all clients, then the server, and sleeps 2 ms so that datagrams can cross the
    // loopback. pump(20) takes at least 40 ms.
    auto pump = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            for (auto& c : clients) c->EnterFrame();
            server.EnterFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    // The first pump lets the authentication through before any phase key. Each key is then pumped
    // before the next, so that the game can change phase in between.
    pump(20);
    everyone(FSPVKeyBase::GAME_BEGIN);
    pump(20);
    everyone(FSPVKeyBase::ROUND_BEGIN);
    pump(20);
    everyone(FSPVKeyBase::CONTROL_START);
    pump(20);
    // Without control the loop would time a game that is not being played, so it stops here.
    if (game->State() != FSPGameState::ControlStart) {
        state.SkipWithError("game did not reach control");
        return;
    }

    // Adds up server.EnterFrame alone, while wall below takes in the clients' work as well. The
    // gap between the two rates is the cost of the 31 clients.
    double serverSeconds = 0;
    long frames = 0;
    int clientFrame = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        // Two client frames per server frame: every player sends two keys.
        for (int k = 0; k < 2; ++k, ++clientFrame) {
            // The argument is kept below 10,000: client frame 12,345 would send 2345. The
            // registered 3000 iterations end at 6000 client frames.
            for (auto& c : clients) c->SendFSP(11, clientFrame % 10000, clientFrame);
        }
        // Stays outside the timed part, between queueing the keys and the server's frame.
        for (auto& c : clients) c->EnterFrame();
        const auto s0 = Clock::now();
        server.EnterFrame();
        serverSeconds += std::chrono::duration<double>(Clock::now() - s0).count();
        ++frames;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // Counts since the clients connected, set-up included. The lowest shows whether any client
    // fell behind the others.
    long minReceived = received[0];
    for (long r : received) minReceived = std::min(minReceived, r);
    // Frames over the server's own seconds: 3000 frames in 0.6 s would be 5000 a second, or 200 us
    // each.
    state.counters["server_fps"] = static_cast<double>(frames) / serverSeconds;
    state.counters["loop_fps"] = static_cast<double>(frames) / wall;
    state.counters["server_us_per_frame"] = 1e6 * serverSeconds / static_cast<double>(frames);
    std::printf(
        "31 players, 2 keys each per server frame: %ld frames, server %.1f us per frame = %.0f frames/s"
        " sustainable; whole loop with the 31 clients %.0f frames/s; fewest frames received by a client %ld\n",
        frames, 1e6 * serverSeconds / static_cast<double>(frames), static_cast<double>(frames) / serverSeconds,
        static_cast<double>(frames) / wall, minReceived);
    clients.clear();
    server.Close();
}
// An iteration is one server frame, so a run has 3000 of them and 6000 keys from each player.
BENCHMARK(BM_Server31Players)->Iterations(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
