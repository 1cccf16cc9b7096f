// End to end over loopback: the dedicated server as a process and three lockstep clients that
// join its room, play one round with game keys and end the game. Every client must execute the
// same frames in the same order, also when a fifth of the lockstep datagrams are lost and
// others reordered. Bounded: the server is ended by its pid, every wait has a limit.
#include <gtest/gtest.h>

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
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPManager.h"
#include "network/lockstep/FSPRecords.h"
#include "network/rpc/RPCService.h"
#include "runtime/Debuger.h"

namespace {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using Tarn::Network::FSPLite::Client::FSPManager;
using Tarn::Network::RPCLite::RPCService;
using Clock = std::chrono::steady_clock;

// One player: a room client and a lockstep manager that plays a fixed script.
struct Player {
    static constexpr int KEYS = 40;

    // Port 0 lets the system pick a free port, so three players can share one address. The
    // handlers capture this, so a Player must stay at one address for its whole life. They only
    // store what the room reports; the waits in PlayOneGame poll those fields.
    Player(std::uint32_t userId, int index) : userId(userId), index(index), rpc(IPEndPoint::Parse("127.0.0.1", 0)) {
        rpc.Bind("_RPC_NotifyGameStart", [this](const Bytes& bytes, const IPEndPoint&) {
            start = PBSerializer::NDeserialize<FSPGameStartParam>(bytes);
        });
        rpc.Bind("_RPC_OnJoinRoom", [this](const IPEndPoint&) { joined = true; });
        rpc.Bind("_RPC_UpdateRoomInfo", [](const Bytes&, const IPEndPoint&) {});
        rpc.Bind("_RPC_NotifyGameResult", [this](std::int32_t reason, const IPEndPoint&) { result = reason; });
    }

    // Needs start to be set, as it is dereferenced without a check. The handlers form a chain in
    // which each event sends the request for the next stage: game begin, round begin, control
    // start, then round end leads to game end. Only the keys and the request to end the round come
    // from Step().
    void StartLockstep(const LinkConditions& link) {
        // The lockstep id is looked up in the room's player list by user id. It stays 0 if this
        // user is not listed.
        std::uint32_t playerId = 0;
        for (const auto& p : start->players()) {
            if (p.userid() == userId) playerId = p.id();
        }
        manager.SetLinkConditions(link);
        manager.onGameBegin.Add([this](std::int32_t) {
            events.push_back("GameBegin");
            manager.SendRoundBegin();
        });
        manager.onRoundBegin.Add([this](std::int32_t round) {
            events.push_back("RoundBegin " + std::to_string(round));
            manager.SendControlStart();
        });
        manager.onControlStart.Add([this](std::int32_t) {
            events.push_back("ControlStart");
            controlling = true;
        });
        manager.onRoundEnd.Add([this](std::int32_t round) {
            events.push_back("RoundEnd " + std::to_string(round));
            controlling = false;
            manager.SendGameEnd();
        });
        manager.onGameEnd.Add([this](std::int32_t reason) {
            events.push_back("GameEnd " + std::to_string(reason));
            done = true;
        });
        manager.Start(start->fspparam(), playerId);
        // A trace entry is the executed id followed by the frame's text, such as "0{frameId:0,
        // ...", or by "-" when there is no frame, such as "3-". Comparing traces therefore
        // compares order and content at once.
        manager.SetFrameListener([this](std::int32_t id, const FSPFrame* frame) {
            trace.push_back(std::to_string(id) + (frame ? ToString(*frame) : "-"));
        });
        manager.SendGameBegin();
    }

    void Step() {
        // Runs even when the manager is not running, because the room's messages arrive before
        // lockstep starts and its result after the game has ended.
        rpc.RPCTick();
        if (!manager.IsRunning()) return;
        manager.EnterFrame();
        if (controlling && keysSent < KEYS) {
            // The argument tells who sent the key and when: player 2's fifth key is 2 * 1000 + 4 =
            // 2004. With 40 keys the players' ranges cannot overlap, so a swapped or reordered key
            // changes the trace.
            manager.SendFSP(11, index * 1000 + keysSent);  // MoveX, a fixed-point argument
            ++keysSent;
            // Sent once, right after the last key. controlling stays true until the round end
            // comes back, but the key count already stops further sending.
            if (keysSent == KEYS) manager.SendRoundEnd();
        }
    }

    std::uint32_t userId;
    int index;
    RPCService rpc;
    FSPManager manager;
    bool joined = false;
    std::optional<FSPGameStartParam> start;
    std::optional<std::int32_t> result;
    bool controlling = false;
    bool done = false;
    int keysSent = 0;
    std::vector<std::string> events;
    std::vector<std::string> trace;
};

// Steps all players in turn on the calling thread, so their handlers need no locks. The condition
// is tested only after a full pass over the players.
bool PumpAll(std::vector<std::unique_ptr<Player>>& players, const std::function<bool()>& until,
             std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        for (auto& p : players) p->Step();
        if (until()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return until();
}

// Returns void because the ASSERT macros leave the function by a plain return. The destructors of
// quiet, server and players still run then.
void PlayOneGame(const LinkConditions& link) {
    // Information lines off for the run (warnings and errors still show), back on after it.
    struct QuietLog {
        QuietLog() { Tarn::Debuger::EnableLog = false; }
        ~QuietLog() { Tarn::Debuger::EnableLog = true; }
    } quiet;
    // VERMIO_E2E_SERVER_LOG=file keeps the server's full log there (diagnosing a failure).
    std::vector<std::string> args = {"--bind", "127.0.0.1", "--frame-ms", "20", "--timeout-ms", "0"};
    const char* log = std::getenv("VERMIO_E2E_SERVER_LOG");
    if (!log) args.push_back("--quiet");
    LockstepTest::ServerProcess server(VERMIO_SERVER_EXE, args, log ? log : "");
    ASSERT_TRUE(server.Started());
    const auto line = server.ReadLine(std::chrono::milliseconds(10000));
    ASSERT_TRUE(line.has_value()) << "no ROOM line from vermio-server";
    ASSERT_EQ(line->rfind("ROOM 127.0.0.1:", 0), 0u) << *line;
    const int roomPort = std::stoi(line->substr(std::string("ROOM 127.0.0.1:").size()));
    const IPEndPoint room = IPEndPoint::Parse("127.0.0.1", roomPort);

    std::vector<std::unique_ptr<Player>> players;
    // Held by pointer because the handlers captured each player's address, which growth of the
    // vector must not change.
    for (int i = 0; i < 3; ++i) players.push_back(std::make_unique<Player>(5001 + i, i + 1));
    for (auto& p : players)
        p->rpc.RPC(room, "_RPC_JoinRoom", p->userId, std::string("p") + std::to_string(p->index), Bytes{});
    ASSERT_TRUE(PumpAll(
        players, [&] { return players[0]->joined && players[1]->joined && players[2]->joined; },
        std::chrono::milliseconds(5000)));
    for (auto& p : players) p->rpc.RPC(room, "_RPC_RoomReady", p->userId);
    ASSERT_TRUE(PumpAll(
        players, [&] { return players[0]->start && players[1]->start && players[2]->start; },
        std::chrono::milliseconds(5000)));

    // The link conditions reach only the lockstep managers; the room calls above and the result
    // below do not pass through them.
    for (auto& p : players) p->StartLockstep(link);
    const bool finished = PumpAll(
        players, [&] { return players[0]->done && players[1]->done && players[2]->done; },
        std::chrono::milliseconds(30000));
    if (!finished) {
        for (auto& p : players) {
            ADD_FAILURE() << "player " << p->index << " stalled: " << ::testing::PrintToString(p->events) << " "
                          << p->manager.ToDebugString() << " locked " << p->manager.ClientLockedFrame();
        }
        return;
    }
    // The server ends the game and tells the room.
    ASSERT_TRUE(PumpAll(
        players, [&] { return players[0]->result && players[1]->result && players[2]->result; },
        std::chrono::milliseconds(5000)));

    const std::vector<std::string> expectedEvents = {"GameBegin", "RoundBegin 1", "ControlStart", "RoundEnd 1",
                                                     "GameEnd 0"};
    int keysInFrames = 0;
    for (const auto& t : players[0]->trace) {
        // The comma keeps longer key numbers that begin with 11 from matching. Searching on from
        // at + 1 counts several keys within one frame.
        for (std::size_t at = t.find("vkey:11,"); at != std::string::npos; at = t.find("vkey:11,", at + 1))
            ++keysInFrames;
    }
    for (auto& p : players) {
        EXPECT_EQ(p->events, expectedEvents) << "player " << p->index;
        EXPECT_EQ(p->trace, players[0]->trace) << "player " << p->index << " executed other frames";
        EXPECT_EQ(*p->result, 0);
        // The ids of one round's numbered frames count up without gaps: no frame was lost.
        int expectId = 0;
        for (const auto& t : p->trace) {
            // An entry such as "10{" does not start with "0{", so only id 0 is skipped. stoi then
            // reads the leading digits and stops at the brace or dash. Counting from 1 fits a
            // single round, since the server restarts its numbers with each round.
            if (t.rfind("0{", 0) == 0) continue;  // unnumbered state frames
            const int id = std::stoi(t);
            EXPECT_EQ(id, expectId + 1) << "player " << p->index;
            expectId = id;
        }
    }
    // One player sends at most 40 keys, so more than 40 needs at least two senders. All 120 are
    // not demanded, because the server drops keys collected in the frame that ends the round.
    EXPECT_GT(keysInFrames, Player::KEYS);  // keys of several players reached every client
    EXPECT_EQ(server.Terminate(std::chrono::milliseconds(5000)), 0) << "vermio-server did not close cleanly";
}

TEST(LockstepEndToEnd, ThreeClientsExecuteTheSameFrames) { PlayOneGame(LinkConditions{}); }

TEST(LockstepEndToEnd, ThreeClientsAgreeOverALossyLink) {
    LinkConditions link;
    // Loss is applied in the clients for both directions, as the server is started with no such
    // option.
    link.sendLossPercent = 20;
    link.recvLossPercent = 20;
    link.reorderPercent = 20;
    link.seed = 7;
    PlayOneGame(link);
}

}  // namespace
