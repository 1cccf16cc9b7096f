// Frame pacing of two honest players of a vermio-server on loopback while a third endpoint
// floods its lockstep port at full speed: p50/p99 of the time between the frames each player
// executes, the server's CPU and RSS, quiet and under the flood. The flood alternates KCP
// messages naming session 1 packed with keys and 4 kB datagrams that are not KCP, from one
// socket, as fast as it can send. Default 10 s of flood (FLOOD_BENCH_SECONDS), bounded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostilePeers.h"
#include "ServerProcess.h"
#include "runtime/Debuger.h"

namespace {

using namespace LockstepTest;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Figures of one measuring window. frames adds up both players, cpuPercent is a share of one core
// (a process busy on two would show 200), rssMaxKB is the highest of the samples taken, and
// datagrams stays 0 without the flood.
struct Phase {
    double p50 = 0, p99 = 0, max = 0, cpuPercent = 0;
    long frames = 0, rssMaxKB = 0, datagrams = 0;
};

// Sorts its own copy, so the caller's order is kept. The index is cut, not rounded: for 10 values
// and q 0.99, 0.99 * 9 = 8.91 picks index 8, the second largest; only q 1.0 reaches the last.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_PacingUnderFlood(benchmark::State& state) {
    Tarn::Debuger::EnableLog = false;
    const char* secondsText = std::getenv("FLOOD_BENCH_SECONDS");
    // Unset gives 10 s. Text that is no number reads as 0 and becomes 1; 600 becomes 60.
    const int floodSeconds = std::clamp(secondsText ? std::atoi(secondsText) : 10, 1, 60);
    ServerProcess server(VERMIO_SERVER_EXE, {"--bind", "127.0.0.1", "--timeout-ms", "0", "--quiet"});
    const auto line = server.ReadLine(10000ms);
    // rfind from position 0 can match only at the start of the line. The prefix is 15 characters
    // long, so substr(15) below begins at the port.
    if (!line || line->rfind("ROOM 127.0.0.1:", 0) != 0) {
        state.SkipWithError("vermio-server did not start");
        return;
    }
    const IPEndPoint room = IPEndPoint::Parse("127.0.0.1", std::stoi(line->substr(15)));
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 2; ++i) players.push_back(std::make_unique<Player>(8001 + i));
    // Steps both players on this thread about once a millisecond. The condition is asked once more
    // after the limit, so one met by the last step still counts.
    const auto pumpUntil = [&](auto done, Clock::duration limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end && !done()) {
            for (auto& p : players) p->Step();
            std::this_thread::sleep_for(1ms);
        }
        return done();
    };
    for (auto& p : players) p->rpc.RPC(room, "_RPC_JoinRoom", p->userId, std::string("p"), Bytes{});
    pumpUntil([&] { return players[0]->joined && players[1]->joined; }, 10s);
    for (auto& p : players) p->rpc.RPC(room, "_RPC_RoomReady", p->userId);
    if (!pumpUntil([&] { return players[0]->start && players[1]->start; }, 10s)) {
        state.SkipWithError("no game start");
        return;
    }
    const int gamePort = players[0]->start->fspparam().port();
    for (auto& p : players) p->StartLockstep();
    // Both players must have run more than 15 frames, so that no window includes the start of the
    // round.
    if (!pumpUntil([&] { return players[0]->frames > 15 && players[1]->frames > 15; }, 20s)) {
        state.SkipWithError("the round did not start");
        return;
    }

    // Measures one window on the connections already open. Clearing the intervals and subtracting
    // frames0 keeps the set-up and the window before out of the figures.
    const auto measure = [&](int seconds, bool flood) {
        Phase phase;
        for (auto& p : players) p->intervals.clear();
        const long frames0 = players[0]->frames + players[1]->frames;
        std::atomic<bool> stop{false};
        std::atomic<long> sent{0};
        std::thread flooder;
        if (flood) {
            // Has a thread of its own, so that sending does not hold up the players' steps. It
            // uses stop and sent by reference and must be joined before measure returns.
            flooder = std::thread([&] {
                RawUdp intruder;
                const auto keys = KeysMessage(1, 200);
                const std::vector<std::uint8_t> junk(4000, 0xEE);
                for (std::uint32_t sn = 0; !stop; ++sn) {
                    // Even sn sends a segment, odd sn the junk. Halving keeps the segment numbers
                    // without gaps: sn 0, 2, 4 give 0, 1, 2.
                    intruder.SendTo(gamePort, sn % 2 == 0 ? Segment(sn / 2, keys) : junk);
                    sent.fetch_add(1, std::memory_order_relaxed);
                    while (intruder.Receive()) {
                    }
                }
            });
        }
        const long cpu0 = server.CpuTicks();
        const auto t0 = Clock::now();
        auto nextSample = t0;
        while (Clock::now() - t0 < std::chrono::seconds(seconds)) {
            for (auto& p : players) p->Step();
            if (Clock::now() >= nextSample) {
                phase.rssMaxKB = std::max(phase.rssMaxKB, server.RssKB());
                // Counts on from the planned time, not from now, so a late turn does not shift the
                // samples after it.
                nextSample += 100ms;
            }
            std::this_thread::sleep_for(1ms);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        stop = true;
        // Joined before sent is read, so the count is final.
        if (flooder.joinable()) flooder.join();
        // Ticks over ticks per second give CPU seconds, then divided by the window: 50 ticks at
        // 100 a second over 5 s are 0.5 s, or 10 %.
        phase.cpuPercent =
            100.0 * static_cast<double>(server.CpuTicks() - cpu0) / static_cast<double>(sysconf(_SC_CLK_TCK)) / wall;
        phase.frames = players[0]->frames + players[1]->frames - frames0;
        phase.datagrams = sent.load();
        std::vector<double> ms;
        // The intervals of both players go into one list; the percentiles are not per player.
        for (auto& p : players) {
            for (const auto d : p->intervals) ms.push_back(std::chrono::duration<double, std::milli>(d).count());
        }
        phase.p50 = Percentile(ms, 0.50);
        phase.p99 = Percentile(ms, 0.99);
        phase.max = Percentile(ms, 1.0);
        return phase;
    };

    for (auto _ : state) {
        // The quiet window comes first, as the baseline from the same players and server.
        const Phase quiet = measure(5, false);
        const Phase flood = measure(floodSeconds, true);
        for (const auto& [name, p] : {std::pair{"quiet", quiet}, std::pair{"flood", flood}}) {
            std::printf(
                "%s: %ld frames executed by the two players, interval p50 %.1f ms p99 %.1f ms max %.1f ms; "
                "server CPU %.0f %%, RSS max %ld kB; %ld datagrams sent by the flooder\n",
                name, p.frames, p.p50, p.p99, p.max, p.cpuPercent, p.rssMaxKB, p.datagrams);
        }
        state.counters["flood_p50_ms"] = flood.p50;
        state.counters["flood_p99_ms"] = flood.p99;
        state.counters["flood_cpu_pct"] = flood.cpuPercent;
        state.counters["flood_rss_kB"] = static_cast<double>(flood.rssMaxKB);
        state.counters["quiet_p99_ms"] = quiet.p99;
    }
    players.clear();
    server.Terminate(5000ms);
}
// One iteration holds both windows, 5 + 10 s by default; the set-up lies before the loop and is
// not timed. Real time is used because this thread mostly sleeps.
BENCHMARK(BM_PacingUnderFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
