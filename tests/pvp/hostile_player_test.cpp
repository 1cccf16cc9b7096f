// A hostile player inside a running game: the dedicated server and two honest vermio players
// (real processes on loopback), and a third player built from the lockstep client classes that
// plays the handshake like anyone but sends what no client of ours would: a speed of 2^31-1, the
// value a careless float-to-integer conversion makes of NaN, a key without argument, a key code
// nobody knows, and a thousand keys in one message. Every computer must keep its pace (the
// timed game ends on time, within a limit that only catches a hang), no snake may speed up (the
// honest record holds no speed key and replays to the game's hash) and both honest players
// must end with the same hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostilePeers.h"
#include "LockstepTestUtil.h"
#include "ServerProcess.h"
#include "network/lockstep/FSPClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using LockstepTest::PumpUntil;
using LockstepTest::ServerProcess;
using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using Tarn::Network::FSPLite::Client::FSPClient;
using Tarn::Network::FSPLite::Client::FSPManager;

constexpr int TIME_LIMIT = 15;  // seconds of the timed game
constexpr int SPEED_UP = 1, MOVE_X = 11, MOVE_Y = 12, CREATE_PLAYER = 20;
constexpr std::int32_t LARGEST = std::numeric_limits<std::int32_t>::max();
// x86 converts a NaN (or anything out of range) to this "integer indefinite" value.
constexpr std::int32_t NAN_AS_INT = std::numeric_limits<std::int32_t>::min();

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FinalLine(const std::string& log) {
    const std::size_t at = log.find("PVP final frame ");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

// The hostile player: a room peer and a lockstep manager of our own classes.
struct HostilePlayer {
    explicit HostilePlayer(std::uint32_t userId) : peer(userId) {}

    void Start() {
        for (const auto& p : peer.start->players()) {
            if (p.userid() == peer.userId) playerId = p.id();
        }
        FSPManager& m = peer.manager;
        m.onGameBegin.Add([&m](std::int32_t) { m.SendRoundBegin(); });
        m.onRoundBegin.Add([&m](std::int32_t) { m.SendControlStart(); });
        m.onControlStart.Add([this, &m](std::int32_t) {
            controlAt = Clock::now();
            m.SendFSP(CREATE_PLAYER, 0);
            // Agreeing to end at once changes nothing: the round ends when everyone agrees.
            m.SendRoundEnd();
        });
        m.onRoundEnd.Add([&m](std::int32_t) { m.SendGameEnd(); });
        m.onGameEnd.Add([this](std::int32_t) { endAt = Clock::now(); });
        m.Start(peer.start->fspparam(), playerId);
        m.SetFrameListener([this](std::int32_t id, const FSPFrame*) {
            if (id <= 0) return;
            const auto now = Clock::now();
            if (lastFrame) longestGap = std::max(longestGap, now - *lastFrame);
            lastFrame = now;
            ++frames;
        });
        m.SendGameBegin();
    }

    // One fixed step: the manager's work, then an attack every 100 frames of the round.
    void Step() {
        peer.rpc.RPCTick();
        FSPManager& m = peer.manager;
        if (!m.IsRunning() || endAt) return;
        m.EnterFrame();
        if (!controlAt || m.CurrentFrameIndex() < nextAttack) return;
        nextAttack += 100;
        ++attacks;
        m.SendFSP(SPEED_UP, LARGEST);
        m.SendFSP(SPEED_UP, NAN_AS_INT);
        m.SendFSP(MOVE_X, NAN_AS_INT);
        m.SendFSP(MOVE_Y, LARGEST);
        m.SendFSP(77, 12345);  // nobody knows 77
        FSPClient* client = m.Client();
        FSPDataC2S bare;
        bare.set_sid(client->SessionId());
        bare.add_vkeys()->set_vkey(SPEED_UP);  // no argument
        client->SendMessage(bare);
        FSPDataC2S flood;
        flood.set_sid(client->SessionId());
        for (int i = 0; i < 1000; ++i) SetVKey(*flood.add_vkeys(), SPEED_UP, LARGEST, 0);
        client->SendMessage(flood);
    }

    LockstepTest::Player peer;
    std::uint32_t playerId = 0;
    std::int32_t nextAttack = 100;
    int attacks = 0;
    long frames = 0;
    std::optional<Clock::time_point> controlAt, endAt, lastFrame;
    Clock::duration longestGap{};
};

TEST(HostilePlayer, StallsNobodySpeedsNoSnakeUpAndLeavesTheHashesEqual) {
    const std::string dir = ::testing::TempDir() + "vermio-hostile-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    ServerProcess server(VERMIO_SERVER_EXE,
                         {"--bind", "127.0.0.1", "--mode", "timed", "--time-limit", std::to_string(TIME_LIMIT),
                          "--seed", "5151", "--min-players", "3"},
                         dir + "server.log");
    ASSERT_TRUE(server.Started());
    const auto line = server.ReadLine(20000ms);
    ASSERT_TRUE(line && line->rfind("ROOM ", 0) == 0) << "no ROOM line from vermio-server";
    const std::string room = line->substr(5);

    std::vector<std::unique_ptr<ServerProcess>> honest;
    for (const char* name : {"a", "b"}) {
        const std::string base = dir + name;
        honest.push_back(std::make_unique<ServerProcess>(
            VERMIO_EXE,
            std::vector<std::string>{"--headless", "--join", room, "--ready", "--bind", "127.0.0.1", "--data-dir", base,
                                     "--record", base + ".rec"},
            base + ".err", base + ".log"));
        ASSERT_TRUE(honest.back()->Started());
    }

    HostilePlayer hostile(6666);
    const IPEndPoint roomPoint = IPEndPoint::Parse("127.0.0.1", std::stoi(room.substr(room.find(':') + 1)));
    // Its own player record is junk: every computer decodes it to the defaults.
    hostile.peer.rpc.RPC(roomPoint, "_RPC_JoinRoom", hostile.peer.userId, std::string("hostile"), Bytes(40, 0xFF));
    ASSERT_TRUE(PumpUntil([&] { return hostile.peer.joined; }, [&] { hostile.peer.rpc.RPCTick(); }));
    hostile.peer.rpc.RPC(roomPoint, "_RPC_RoomReady", hostile.peer.userId);
    ASSERT_TRUE(PumpUntil([&] { return hostile.peer.start.has_value(); }, [&] { hostile.peer.rpc.RPCTick(); }, 60s))
        << "the game did not start";
    hostile.Start();

    // Fixed steps of 20 ms of real time until every honest player has ended.
    const auto deadline = Clock::now() + 120s;  // the game takes TIME_LIMIT s: only a hang reaches this
    auto next = Clock::now();
    const auto honestRunning = [&] {
        return std::any_of(honest.begin(), honest.end(), [](auto& p) { return p->ExitCode() < 0; });
    };
    while (honestRunning() && Clock::now() < deadline) {
        hostile.Step();
        next += 20ms;
        std::this_thread::sleep_until(next);
    }
    ASSERT_FALSE(honestRunning()) << "an honest player did not end within the limit";
    ASSERT_TRUE(hostile.controlAt.has_value()) << "the round never began";
    EXPECT_GE(hostile.attacks, 5);

    std::vector<std::string> finals;
    for (std::size_t i = 0; i < honest.size(); ++i) {
        EXPECT_EQ(honest[i]->ExitCode(), 0) << "honest player " << i;
        finals.push_back(FinalLine(ReadFile(dir + (i == 0 ? "a" : "b") + ".log")));
        ASSERT_FALSE(finals.back().empty()) << "no final line from honest player " << i;
    }
    EXPECT_EQ(finals[0], finals[1]);
    std::istringstream parts(finals[0]);
    std::string word, hash;
    long frames = 0;
    parts >> word >> word >> word >> frames >> word >> hash;
    EXPECT_GE(frames, (TIME_LIMIT - 1) * 50) << "the timed game did not run to its end";

    // No speed key at all reached an arena (the honest players never boost), the hostile player's
    // keys that did are legal steering, and the record alone reproduces the game.
    const std::string record = ReadFile(dir + "a.rec");
    std::istringstream keys(record);
    std::string text;
    int hostileKeys = 0;
    while (std::getline(keys, text)) {
        if (text.empty() || text[0] == '#' || text.rfind("player", 0) == 0) continue;
        int frame = 0, vkey = 0;
        float arg = 0;
        unsigned player = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %f %u", &frame, &vkey, &arg, &player), 4) << text;
        EXPECT_NE(vkey, SPEED_UP) << text;
        if (player == hostile.playerId) {
            ++hostileKeys;
            EXPECT_TRUE(vkey == CREATE_PLAYER || ((vkey == MOVE_X || vkey == MOVE_Y) && arg >= -1 && arg <= 1)) << text;
        }
    }
    EXPECT_GT(hostileKeys, 0) << "the hostile player's snake was never created";
    const std::string replay = dir + "replay.txt";
    const std::string command = std::string(ARENA_RUN_EXE) + " --mode 3 --seed 5151 --frames " +
                                std::to_string(frames) + " --step-all --fps 0 --hash-every 0 --script " + dir +
                                "a.rec --expect " + hash + " >" + replay + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(replay);

    EXPECT_TRUE(server.Alive());
    EXPECT_EQ(server.Terminate(10000ms), 0);
    // The thousand keys never reached a frame: the server refused the message unread.
    EXPECT_NE(ReadFile(dir + "server.log").find("DoReceive() 无法解析的消息"), std::string::npos);
    std::printf(
        "FIGURES hostile: %s; %d attacks; hostile client executed %ld frames, longest gap %.0f ms; control "
        "to end %.1f s\n",
        finals[0].c_str(), hostile.attacks, hostile.frames,
        std::chrono::duration<double, std::milli>(hostile.longestGap).count(),
        hostile.endAt ? std::chrono::duration<double>(*hostile.endAt - *hostile.controlAt).count() : -1.0);
    if (!std::getenv("KEEP")) std::filesystem::remove_all(dir);
}

}  // namespace
