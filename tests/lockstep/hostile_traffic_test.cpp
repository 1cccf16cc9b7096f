// The dedicated server attacked on loopback while two honest players play a round. Each case runs
// its attack until both honest players have executed a number of further frames: a stalled server
// never gets there, and the generous deadline only catches that. Then the server's memory and log
// must have stayed bounded and the intruder must have got nothing. Each run prints its figures
// (frames, longest gap, server CPU, RSS, log bytes) on a "FIGURES" line.
//
// VERMIO_ATTACK_SERVER=path runs the cases against another build of vermio-server.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdlib.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostilePeers.h"
#include "ServerProcess.h"
#include "network/KCPSocket.h"
#include "network/PBSerializer.h"
#include "network/kcp/KCP.h"
#include "network/lockstep/FSPAuth.h"
#include "network/lockstep/FSPClient.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPManager.h"
#include "network/lockstep/FSPRecords.h"
#include "network/rpc/RPCService.h"
#include "runtime/Debuger.h"

namespace {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using LockstepTest::GameFramesIn;
using LockstepTest::INTRUDER_ARG;
using LockstepTest::KeysMessage;
using LockstepTest::Player;
using LockstepTest::RawUdp;
using LockstepTest::Segment;
using Tarn::Network::FSPLite::Client::FSPManager;
using Tarn::Network::RPCLite::RPCService;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr long RSS_GROWTH_LIMIT_KB = 64 * 1024;
constexpr long LOG_LIMIT_BYTES = 256 * 1024;

long FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A player of our own making on the lockstep socket: it joins, authenticates and walks to the
// control phase like a client, but sends whatever messages the test gives it.
struct HandPlayer {
    explicit HandPlayer(std::uint32_t userId) : userId(userId), rpc(IPEndPoint::Parse("127.0.0.1", 0)), socket(0, 1) {
        rpc.Bind("_RPC_NotifyGameStart", [this](const Bytes& bytes, const IPEndPoint&) {
            start = PBSerializer::NDeserialize<FSPGameStartParam>(bytes);
        });
        rpc.Bind("_RPC_OnJoinRoom", [this](const IPEndPoint&) { joined = true; });
        rpc.Bind("_RPC_UpdateRoomInfo", [](const Bytes&, const IPEndPoint&) {});
        rpc.Bind("_RPC_NotifyGameResult", [](std::int32_t, const IPEndPoint&) {});
    }

    void StartLockstep() {
        const FSPParam& param = start->fspparam();
        server = IPEndPoint::Parse("127.0.0.1", param.port());
        socket.AddReceiveListener(server, [this](const std::uint8_t* buffer, int size, const IPEndPoint&) {
            const auto data = PBSerializer::NDeserialize<FSPDataS2C>(buffer, static_cast<std::size_t>(size));
            if (!data) return;
            for (const FSPFrame& f : data->frames()) {
                for (const FSPVKey& key : f.vkeys()) {
                    if (key.vkey() == FSPVKeyBase::AUTH && f.frameid() == 0) {  // the challenge
                        Send(FSPVKeyBase::AUTH, {AuthProof(start->fspparam().authid(), FirstArg(key))});
                        Send(FSPVKeyBase::GAME_BEGIN, {0});
                    } else if (key.vkey() == FSPVKeyBase::GAME_BEGIN) {
                        Send(FSPVKeyBase::ROUND_BEGIN, {0});
                    } else if (key.vkey() == FSPVKeyBase::ROUND_BEGIN) {
                        Send(FSPVKeyBase::CONTROL_START, {0});
                    }
                }
                if (f.frameid() > 0) ++frames;
            }
        });
        // The authentication as the server of this build asks for it: a request for a challenge,
        // and for a server that takes the value itself, the value.
        Send(FSPVKeyBase::AUTH, {});
        if (std::getenv("VERMIO_ATTACK_SERVER")) {
            Send(FSPVKeyBase::AUTH, {start->fspparam().authid()});
            Send(FSPVKeyBase::GAME_BEGIN, {0});
        }
    }

    FSPDataC2S Message(int vkey, const std::vector<std::int32_t>& args, int keys = 1) const {
        FSPDataC2S data;
        data.set_sid(start->fspparam().sid());
        for (int i = 0; i < keys; ++i) {
            FSPVKey* key = data.add_vkeys();
            key->set_vkey(vkey);
            for (const std::int32_t a : args) key->add_args(a);
        }
        return data;
    }
    void Send(int vkey, const std::vector<std::int32_t>& args, int keys = 1) { Send(Message(vkey, args, keys)); }
    void Send(const FSPDataC2S& data) {
        const Bytes bytes = PBSerializer::NSerialize(data);
        socket.SendTo(bytes.data(), static_cast<int>(bytes.size()), server);
    }
    void Step() {
        rpc.RPCTick();
        socket.Update();
    }

    std::uint32_t userId;
    RPCService rpc;
    KCPSocket socket;
    IPEndPoint server;
    bool joined = false;
    std::optional<FSPGameStartParam> start;
    long frames = 0;
};

struct Figures {
    bool kept = false;  // every honest player got the frames asked for before the deadline
    std::vector<long> frames;
    double seconds = 0, longestGapMs = 0, cpuPercent = 0;
    long rssBeforeKB = 0, rssMaxKB = 0, logBytes = 0;
    long RssGrowthKB() const { return rssMaxKB - rssBeforeKB; }
};

class HostileTraffic : public ::testing::Test {
protected:
    static std::string ServerExe() {
        const char* other = std::getenv("VERMIO_ATTACK_SERVER");
        return other ? other : VERMIO_SERVER_EXE;
    }

    void SetUp() override { Tarn::Debuger::EnableLog = false; }
    void TearDown() override {
        StopAttack();
        players.clear();
        hands.clear();
        if (server) {
            EXPECT_TRUE(server->Alive()) << "vermio-server died";
            server->Terminate(5000ms);
        }
        if (!logPath.empty() && !std::getenv("VERMIO_ATTACK_KEEP_LOG")) std::remove(logPath.c_str());
        Tarn::Debuger::EnableLog = true;
    }

    // A server and `count` players in the control phase of round 1, each with a few frames.
    void StartGame(int count = 2, int handCount = 0) {
        static int run = 0;
        logPath =
            ::testing::TempDir() + "vermio-attack-" + std::to_string(::getpid()) + "-" + std::to_string(++run) + ".log";
        // Under the sanitizer, freed memory waits in a quarantine of up to 256 MB before it is
        // reused; a small one keeps the server's RSS a measure of what it holds.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                    "quarantine_size_mb=8:thread_local_quarantine_size_kb=64";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        server = std::make_unique<LockstepTest::ServerProcess>(
            ServerExe(),
            std::vector<std::string>{"--bind", "127.0.0.1", "--frame-ms", "20", "--timeout-ms", "0", "--quiet"},
            logPath);
        ASSERT_TRUE(server->Started());
        const auto line = server->ReadLine(10000ms);
        ASSERT_TRUE(line.has_value()) << "no ROOM line from vermio-server";
        ASSERT_EQ(line->rfind("ROOM 127.0.0.1:", 0), 0u) << *line;
        roomPort = std::stoi(line->substr(std::string("ROOM 127.0.0.1:").size()));
        room = IPEndPoint::Parse("127.0.0.1", roomPort);

        for (int i = 0; i < count; ++i) players.push_back(std::make_unique<Player>(9001 + i));
        for (int i = 0; i < handCount; ++i) hands.push_back(std::make_unique<HandPlayer>(9501 + i));
        for (auto& p : players) p->rpc.RPC(room, "_RPC_JoinRoom", p->userId, "p" + std::to_string(p->userId), Bytes{});
        for (auto& h : hands) h->rpc.RPC(room, "_RPC_JoinRoom", h->userId, std::string("hand"), Bytes{});
        const auto allHands = [&](const std::function<bool(HandPlayer&)>& test) {
            for (auto& h : hands) {
                if (!test(*h)) return false;
            }
            return true;
        };
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Every([](Player& p) { return p.joined; }) && allHands([](HandPlayer& h) { return h.joined; });
            },
            20s));
        for (auto& p : players) p->rpc.RPC(room, "_RPC_RoomReady", p->userId);
        for (auto& h : hands) h->rpc.RPC(room, "_RPC_RoomReady", h->userId);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Every([](Player& p) { return p.start.has_value(); }) &&
                       allHands([](HandPlayer& h) { return h.start.has_value(); });
            },
            20s));
        gamePort = players[0]->start->fspparam().port();
        if (beforeLockstep) beforeLockstep();
        for (auto& p : players) p->StartLockstep();
        for (auto& h : hands) h->StartLockstep();
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Every([](Player& p) { return p.controlling && p.frames >= 10; }) &&
                       allHands([](HandPlayer& h) { return h.frames >= 10; });
            },
            30s))
            << "the round did not start";
    }

    bool Every(const std::function<bool(Player&)>& test) {
        for (auto& p : players) {
            if (!test(*p)) return false;
        }
        return true;
    }

    void Pump() {
        for (auto& p : players) p->Step();
        for (auto& h : hands) h->Step();
        if (eachStep) eachStep();
        std::this_thread::sleep_for(2ms);
    }
    bool PumpUntil(const std::function<bool()>& done, Clock::duration limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            Pump();
            if (done()) return true;
        }
        return done();
    }

    // Runs attackStep over and over on a thread of its own until the first two players have
    // executed `frames` more frames each (or the deadline), and measures.
    Figures UnderAttack(const char* name, std::function<void()> attackStep, long frames = 60,
                        Clock::duration limit = 60s) {
        Figures f;
        std::vector<long> before;
        for (int i = 0; i < 2; ++i) {
            before.push_back(players[static_cast<std::size_t>(i)]->frames);
            players[static_cast<std::size_t>(i)]->longestGap = {};
            players[static_cast<std::size_t>(i)]->lastFrame.reset();
        }
        f.rssBeforeKB = f.rssMaxKB = server->RssKB();
        const long logBefore = FileSize(logPath);
        const long cpuBefore = server->CpuTicks();
        const auto t0 = Clock::now();
        StartAttack(std::move(attackStep), t0 + limit);
        auto nextSample = t0;
        f.kept = PumpUntil(
            [&] {
                if (Clock::now() >= nextSample) {
                    f.rssMaxKB = std::max(f.rssMaxKB, server->RssKB());
                    nextSample = Clock::now() + 100ms;
                }
                return players[0]->frames - before[0] >= frames && players[1]->frames - before[1] >= frames;
            },
            limit);
        StopAttack();
        f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        f.rssMaxKB = std::max(f.rssMaxKB, server->RssKB());
        f.cpuPercent = 100.0 * static_cast<double>(server->CpuTicks() - cpuBefore) /
                       static_cast<double>(sysconf(_SC_CLK_TCK)) / f.seconds;
        f.logBytes = FileSize(logPath) - logBefore;
        for (int i = 0; i < 2; ++i) {
            const Player& p = *players[static_cast<std::size_t>(i)];
            f.frames.push_back(p.frames - before[static_cast<std::size_t>(i)]);
            f.longestGapMs = std::max(f.longestGapMs, std::chrono::duration<double, std::milli>(p.longestGap).count());
        }
        std::printf(
            "FIGURES %s: frames %ld/%ld in %.1f s, longest gap %.0f ms, server CPU %.0f %%, RSS %ld -> %ld kB, log %ld "
            "bytes\n",
            name, f.frames[0], f.frames[1], f.seconds, f.longestGapMs, f.cpuPercent, f.rssBeforeKB, f.rssMaxKB,
            f.logBytes);
        std::fflush(stdout);
        return f;
    }

    void ExpectBounded(const Figures& f) {
        EXPECT_TRUE(f.kept) << "the honest players' frames stalled: " << f.frames[0] << "/" << f.frames[1];
        EXPECT_LT(f.RssGrowthKB(), RSS_GROWTH_LIMIT_KB);
        EXPECT_LT(f.logBytes, LOG_LIMIT_BYTES);
        EXPECT_TRUE(server->Alive());
    }

    void StartAttack(std::function<void()> step, Clock::time_point end) {
        m_stop = false;
        m_attacker = std::thread([this, step = std::move(step), end] {
            while (!m_stop && Clock::now() < end) step();
        });
    }
    void StopAttack() {
        m_stop = true;
        if (m_attacker.joinable()) m_attacker.join();
    }

    std::unique_ptr<LockstepTest::ServerProcess> server;
    std::string logPath;
    int roomPort = 0, gamePort = 0;
    IPEndPoint room;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<HandPlayer>> hands;  // stepped by Pump; keep them off the attack thread
    std::function<void()> beforeLockstep;            // after the start records, before the lockstep clients connect
    std::function<void()> eachStep;                  // run by Pump on the test's thread

private:
    std::atomic<bool> m_stop{false};
    std::thread m_attacker;
};

TEST_F(HostileTraffic, StrangerFloodingASessionWithKeysStallsNothing) {
    StartGame();
    RawUdp intruder;
    ASSERT_TRUE(intruder.Ok());
    // Valid KCP, naming session 1: large messages packed with keys and small ones that look
    // like a client's, both from an endpoint that never authenticated.
    const auto large = KeysMessage(1, 200);
    const auto small = KeysMessage(1, 8);
    std::uint32_t sn = 0;
    std::vector<std::vector<std::uint8_t>> got;
    const Figures f = UnderAttack("stranger-keys", [&] {
        intruder.SendTo(gamePort, Segment(sn, sn % 2 == 0 ? large : small));
        ++sn;
        while (auto d = intruder.Receive()) got.push_back(std::move(d->first));
    });
    ExpectBounded(f);
    EXPECT_GT(sn, 1000u);
    EXPECT_EQ(GameFramesIn(got), 0) << "the intruder received frames";
    for (auto& p : players) EXPECT_EQ(p->intruderKeys, 0) << "the intruder's keys reached a frame";
}

TEST_F(HostileTraffic, PlayerSendingThousandsOfKeysInOneFrameFreezesNobody) {
    StartGame(2, 1);
    HandPlayer& cheat = *hands[0];
    const long cheatFrames = cheat.frames;
    // An authenticated player: 3,000 keys of two values (one a ten-byte varint) in messages
    // packed with keys, 800 in small ones of 8, and keys with many values. A client frame of
    // ours sends one key with one value.
    for (int i = 0; i < 50; ++i) cheat.Send(cheat.Message(11, {INTRUDER_ARG, -1}, 60));
    for (int i = 0; i < 100; ++i) cheat.Send(cheat.Message(11, {INTRUDER_ARG}, 8));
    cheat.Send(cheat.Message(11, std::vector<std::int32_t>(20, INTRUDER_ARG), 1));
    cheat.socket.Update();
    const Figures f = UnderAttack(
        "3000-keys", [] { std::this_thread::sleep_for(10ms); }, 120);
    ExpectBounded(f);
    EXPECT_GT(cheat.frames - cheatFrames, 60) << "the sender's own frames stopped";
    for (auto& p : players) {
        EXPECT_GT(p->intruderKeys, 0) << "small messages are a player's right";
        EXPECT_LE(p->mostKeysOfOnePlayer, FSPLimits::MAX_KEYS_PER_PLAYER_FRAME);
    }
}

TEST_F(HostileTraffic, PeerTableFloodsLeaveJoinsAndPortReuseWorking) {
    StartGame();
    int sources = 0;
    const auto first = Segment(0, {0x0A, 0x01, 'x'});  // a well-formed first segment, junk inside
    const Figures f = UnderAttack("peer-table", [&] {
        if (sources >= 3000) {
            std::this_thread::sleep_for(10ms);
            return;
        }
        RawUdp a, b;
        a.SendTo(roomPort, {0x01});  // one byte from a fresh port, to both sockets
        a.SendTo(gamePort, {0x01});
        b.SendTo(roomPort, first);  // and a conversation opened from another
        b.SendTo(gamePort, first);
        ++sources;
    });
    ExpectBounded(f);
    EXPECT_EQ(sources, 3000) << "the flood did not finish";

    // A new player can still join.
    Player late(9100);
    late.rpc.RPC(room, "_RPC_JoinRoom", late.userId, std::string("late"), Bytes{});
    EXPECT_TRUE(PumpUntil(
        [&] {
            late.Step();
            return late.joined;
        },
        20s))
        << "the room did not answer a new join";

    // A program that gets the port of an earlier one talks a new conversation.
    int port = 0;
    int answered = 0;
    for (int run = 0; run < 10; ++run) {
        RPCService ping(IPEndPoint::Parse("127.0.0.1", port));
        ASSERT_TRUE(ping.IsRunning());
        port = ping.SelfPort();
        std::optional<std::int32_t> answer;
        ping.Bind("_RPC_OnPing", [&](std::int32_t arg, const IPEndPoint&) { answer = arg; });
        ping.RPC(room, "_RPC_Ping", std::int32_t{100 + run});
        PumpUntil(
            [&] {
                ping.RPCTick();
                return answer.has_value();
            },
            10s);
        answered += answer == 100 + run ? 1 : 0;
    }
    EXPECT_EQ(answered, 10) << "pings from a reused port went unanswered or got an old answer";
}

TEST_F(HostileTraffic, LargeDatagramsFromManyPortsKeepMemoryBounded) {
    StartGame();
    std::vector<std::unique_ptr<RawUdp>> sources;
    for (int i = 0; i < 64; ++i) sources.push_back(std::make_unique<RawUdp>());
    std::vector<std::uint8_t> junk(4000, 0xEE);  // not KCP: the first word is no conversation of ours
    const Figures f = UnderAttack(
        "large-datagrams",
        [&] {
            for (const auto& s : sources) {
                s->SendTo(gamePort, junk);
                s->SendTo(roomPort, junk);
            }
        },
        150);
    ExpectBounded(f);
}

TEST_F(HostileTraffic, JoinWithASeatedUserIdFromElsewhereTakesNothingOver) {
    StartGame();
    RPCService intruder(IPEndPoint::Parse("127.0.0.1", 0));
    int gotAnything = 0;
    intruder.Bind("_RPC_OnJoinRoom", [&gotAnything](const IPEndPoint&) { ++gotAnything; });
    intruder.Bind("_RPC_UpdateRoomInfo", [&gotAnything](const Bytes&, const IPEndPoint&) { ++gotAnything; });
    intruder.Bind("_RPC_NotifyGameStart", [&gotAnything](const Bytes&, const IPEndPoint&) { ++gotAnything; });
    int joins = 0;
    const std::uint32_t victim = players[0]->userId;  // every room broadcast shows it
    const Figures f = UnderAttack("seated-userid", [&] {
        intruder.RPC(room, "_RPC_JoinRoom", victim, std::string("me"), Bytes{});
        intruder.RPC(room, "_RPC_RoomReady", victim);
        ++joins;
        for (int i = 0; i < 10; ++i) {
            intruder.RPCTick();
            std::this_thread::sleep_for(5ms);
        }
    });
    ExpectBounded(f);
    EXPECT_GT(joins, 5);
    EXPECT_EQ(gotAnything, 0) << "the intruder was answered as the seated player";
}

TEST_F(HostileTraffic, ReplayedAuthFromAnotherPortMovesNothingAndReconnectsStillWork) {
    // Player 1's lockstep datagrams pass a relay that keeps a copy, as a listener on the LAN would.
    RawUdp front, back;
    std::vector<std::vector<std::uint8_t>> captured;
    int playerPort = 0;
    beforeLockstep = [&] { players[0]->start->mutable_fspparam()->set_port(front.Port()); };
    eachStep = [&] {
        while (auto d = front.Receive()) {
            playerPort = d->second;
            if (captured.size() < 64) captured.push_back(d->first);
            back.SendTo(gamePort, d->first);
        }
        while (auto d = back.Receive()) {
            if (playerPort != 0) front.SendTo(playerPort, d->first);
        }
    };
    StartGame();
    ASSERT_FALSE(captured.empty());

    RawUdp replayer;
    std::vector<std::vector<std::uint8_t>> got;
    const std::vector<std::vector<std::uint8_t>> replay = captured;  // the relay goes on capturing
    const Figures f = UnderAttack("auth-replay", [&] {
        for (const auto& d : replay) replayer.SendTo(gamePort, d);
        for (int i = 0; i < 10; ++i) {
            while (auto d = replayer.Receive()) got.push_back(std::move(d->first));
            std::this_thread::sleep_for(2ms);
        }
    });
    ExpectBounded(f);
    EXPECT_EQ(GameFramesIn(got), 0) << "the replayer received the victim's frames";

    // The other player reconnects from a new port and keeps playing.
    Client::FSPClient* client = players[1]->manager.Client();
    ASSERT_NE(client, nullptr);
    const int oldPort = client->LocalPort();
    client->Reconnect();
    EXPECT_NE(client->LocalPort(), oldPort);
    ExpectBounded(UnderAttack(
        "after-reconnect", [] { std::this_thread::sleep_for(10ms); }, 60));
}

TEST_F(HostileTraffic, OversizedRecordsAndSeatGrabbingLeaveTheRoomWorking) {
    StartGame();
    int answers = 0;
    std::vector<std::unique_ptr<RPCService>> intruders;
    for (int i = 0; i < 4; ++i) {
        intruders.push_back(std::make_unique<RPCService>(IPEndPoint::Parse("127.0.0.1", 0)));
        intruders.back()->Bind("_RPC_OnJoinRoom", [&answers](const IPEndPoint&) { ++answers; });
        intruders.back()->Bind("_RPC_UpdateRoomInfo", [](const Bytes&, const IPEndPoint&) {});
    }
    const int updatesBefore = players[0]->roomUpdates;
    bool sent = false;
    const Figures f = UnderAttack("room-records", [&] {
        if (!sent) {
            // Three 60 kB player records, then one endpoint asking for every seat.
            for (int i = 0; i < 3; ++i)
                intruders[static_cast<std::size_t>(i)]->RPC(room, "_RPC_JoinRoom", std::uint32_t(7001 + i),
                                                            std::string("big"), Bytes(60000, 0x55));
            for (std::uint32_t user = 7100; user < 7131; ++user)
                intruders[3]->RPC(room, "_RPC_JoinRoom", user, std::string("seat"), Bytes{});
            sent = true;
        }
        for (auto& i : intruders) i->RPCTick();
        std::this_thread::sleep_for(5ms);
    });
    ExpectBounded(f);
    EXPECT_EQ(answers, 1) << "only one seat for the one endpoint, none for the oversized records";
    // The room's broadcast of that one seat still reached the players.
    EXPECT_TRUE(PumpUntil([&] { return players[0]->roomUpdates > updatesBefore; }, 20s));
}

TEST_F(HostileTraffic, PeerThatNeverAcknowledgesIsDroppedAndTheOthersPlayOn) {
    StartGame(3);
    // Player 3 goes deaf: it keeps sending its keys (and its resends) but takes nothing in.
    LinkConditions deaf;
    deaf.recvLossPercent = 100;
    players[2]->manager.Client()->SetLinkConditions(deaf);
    const Figures f = UnderAttack(
        "never-acks", [] { std::this_thread::sleep_for(10ms); }, 100);
    ExpectBounded(f);
    EXPECT_TRUE(PumpUntil([&] { return ReadFile(logPath).find("玩家超时! playerId = 3") != std::string::npos; }, 90s))
        << "the deaf player was never dropped";
    ExpectBounded(UnderAttack(
        "after-drop", [] { std::this_thread::sleep_for(10ms); }, 60));
}

TEST_F(HostileTraffic, NetworkTextCannotForgeLogLinesNorFloodTheLog) {
    StartGame();
    RPCService intruder(IPEndPoint::Parse("127.0.0.1", 0));
    const std::string forged = "x\n[00:00:00.000 ]FSPServer_Main::forged\x1b[2J";
    intruder.RPC(room, forged, std::int32_t{1});
    int calls = 0;
    const Figures f = UnderAttack(
        "log-forgery",
        [&] {
            for (int i = 0; i < 20; ++i, ++calls)
                intruder.RPC(room, "nope" + std::to_string(calls) + std::string(300, 'n'));
            intruder.RPCTick();
            std::this_thread::sleep_for(2ms);
        },
        100);
    ExpectBounded(f);
    EXPECT_GT(calls, 1000);
    const std::string log = ReadFile(logPath);
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "an ESC from the network reached the log";
    EXPECT_EQ(log.find("\n[00:00:00.000 ]FSPServer_Main::forged"), std::string::npos) << "a forged line";
    EXPECT_NE(log.find("\\x0A[00:00:00.000 ]FSPServer_Main::forged\\x1B[2J"), std::string::npos)
        << "the unknown call was not logged in escaped form";
}

}  // namespace
