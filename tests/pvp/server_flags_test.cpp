// vermio-server's game settings reach every player: the real program on loopback, two room
// peers that join, declare ready and decode their start records.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "HostilePeers.h"
#include "LockstepTestUtil.h"
#include "ServerProcess.h"
#include "proto/arena.pb.h"

namespace {

using namespace std::chrono_literals;
using LockstepTest::Player;
using LockstepTest::PumpUntil;
using LockstepTest::ServerProcess;
using Tarn::Network::IPEndPoint;
using Tarn::Network::PBSerializer;

// The room's address from the server's first line, or none.
IPEndPoint RoomOf(ServerProcess& server) {
    // Waits up to 20 seconds for the line. No line at all, or one that starts differently, gives a
    // default endpoint, which the caller detects with IsNone().
    const auto line = server.ReadLine(20000ms);
    const std::string prefix = "ROOM 127.0.0.1:";
    // rfind with position 0 can match only at the start, so this is a starts-with test that does
    // not search the rest of the line.
    if (!line || line->rfind(prefix, 0) != 0) return {};
    return IPEndPoint::Parse("127.0.0.1", std::stoi(line->substr(prefix.size())));
}

TEST(ServerFlags, SeedModeAndTimeLimitReachEveryPlayer) {
    struct Case {
        std::vector<std::string> args;
        Vermio::Proto::GameMode mode;
        int seed;  // -1: any
        // Expected limitedtime; 300 in the cases that pass no --time-limit.
        int limit;
    };
    const std::vector<Case> cases = {
        {{"--seed", "77", "--mode", "timed", "--time-limit", "25"}, Vermio::Proto::TimelimitPVP, 77, 25},
        {{"--seed", "2147483647", "--mode", "endless"}, Vermio::Proto::EndlessPVP, 2147483647, 300},
        {{}, Vermio::Proto::EndlessPVP, -1, 300},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--bind", "127.0.0.1", "--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ServerProcess server(VERMIO_SERVER_EXE, args);
        ASSERT_TRUE(server.Started());
        const IPEndPoint room = RoomOf(server);
        ASSERT_FALSE(room.IsNone()) << "no ROOM line";

        std::vector<std::unique_ptr<Player>> players;
        for (std::uint32_t user : {501u, 502u}) players.push_back(std::make_unique<Player>(user));
        // Both peers are ticked in every step, since each wait below ends only when both have
        // their answer.
        const auto step = [&] {
            for (auto& p : players) p->rpc.RPCTick();
        };
        for (auto& p : players) p->rpc.RPC(room, "_RPC_JoinRoom", p->userId, std::string("p"), Tarn::Network::Bytes{});
        // Joining is waited for before anyone declares ready, so both players are in the room when
        // it starts.
        ASSERT_TRUE(PumpUntil([&] { return players[0]->joined && players[1]->joined; }, step));
        for (auto& p : players) p->rpc.RPC(room, "_RPC_RoomReady", p->userId);
        ASSERT_TRUE(PumpUntil([&] { return players[0]->start && players[1]->start; }, step));

        for (auto& p : players) {
            // The start record carries the game parameters as a byte string that is itself a
            // serialised GameParam, so it needs a second decode.
            const std::string& bytes = p->start->customgameparam();
            const auto game = PBSerializer::NDeserialize<Vermio::Proto::GameParam>(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ASSERT_TRUE(game.has_value()) << "the start record's game parameters do not decode";
            EXPECT_EQ(game->mode(), c.mode);
            // With -1 no --seed was passed and no value can be expected; comparing both players'
            // bytes after the loop still shows that they share one seed.
            if (c.seed >= 0) {
                EXPECT_EQ(game->randseed(), c.seed);
            }
            EXPECT_EQ(game->limitedtime(), c.limit);
            // The game's pace: 25 server frames a second, two client frames each.
            EXPECT_EQ(p->start->fspparam().serverframeinterval(), 40);
            EXPECT_EQ(p->start->fspparam().clientframeratemultiple(), 2);
        }
        EXPECT_EQ(players[0]->start->customgameparam(), players[1]->start->customgameparam());
        EXPECT_EQ(server.Terminate(10000ms), 0);
    }
}

TEST(ServerFlags, BadValuesAreRefusedWithExitCodeTwo) {
    // 2147483648 is one above the largest seed accepted in the test above, and the lone --seed has
    // no value after it.
    const std::vector<std::vector<std::string>> bad = {
        {"--mode", "fast"},     {"--time-limit", "9"},    {"--time-limit", "3601"},
        {"--seed", "-1"},       {"--seed", "2147483648"}, {"--seed"},
        {"--min-players", "1"}, {"--min-players", "32"},
    };
    for (const auto& args : bad) {
        ServerProcess server(VERMIO_SERVER_EXE, args);
        ASSERT_TRUE(server.Started());
        // -1 stands for still running: the condition stores each polled exit code here and ends
        // the wait at the first one that is not negative.
        int code = -1;
        ASSERT_TRUE(PumpUntil([&] { return (code = server.ExitCode()) >= 0; }, [] {}, 20000ms)) << args[0];
        EXPECT_EQ(code, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

}  // namespace
