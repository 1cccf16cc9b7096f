// The server's frame grid, the server itself and the room, over loopback sockets. The server
// runs with an external frame tick: the test drives its frames, so nothing depends on timing
// beyond loopback delivery, which every wait below bounds.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LockstepTestUtil.h"
#include "network/PBSerializer.h"
#include "network/lockstep/FSPClient.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPFrameClock.h"
#include "network/lockstep/FSPRecords.h"
#include "network/lockstep/FSPRoom.h"
#include "network/lockstep/FSPServer.h"
#include "network/rpc/RPCService.h"

namespace {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using namespace Tarn::Network::FSPLite::Server;
using LockstepTest::LogCapture;
using LockstepTest::PumpUntil;
using Tarn::Network::FSPLite::Client::FSPClient;
using Tarn::Network::RPCLite::RPCService;

const IPAddress LOOPBACK = IPAddress::IPv4(127, 0, 0, 1);

// True when one of the texts contains the fragment; an empty list gives false. The tests search
// printed frames with it, since a frame's text holds more than the part of interest.
bool Any(const std::vector<std::string>& texts, const std::string& fragment) {
    for (const auto& t : texts) {
        if (t.find(fragment) != std::string::npos) return true;
    }
    return false;
}

// The interval is a whole number of ticks, 10,000,000 / 15 cut down to 666666, so the fifteenth
// slot lies at 9,999,990. A poll at 9,990,000 is too early for it and only the one at 10,000,000
// finds it, which is why the loop includes its upper end.
TEST(FrameClock, FifteenFramesInOneSecondOnAFixedGrid) {
    FSPFrameClock clock;
    clock.Reset(0);
    std::vector<std::int64_t> slots;
    for (std::int64_t now = 0; now <= 10'000'000; now += 10'000) {  // a poll every millisecond
        // LastTicks() gives the slot on the grid, not the time of the poll that found it, so a
        // coarse poll adds no drift to the values compared below.
        if (clock.Poll(now)) slots.push_back(clock.LastTicks());
    }
    ASSERT_EQ(slots.size(), 15u);
    for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], static_cast<std::int64_t>(i + 1) * 666666);
}

TEST(FrameClock, ALateWakeRunsOneFrameAndKeepsTheGrid) {
    FSPFrameClock clock;
    clock.Reset(0);
    // A frame is due only after its boundary has passed: 666667 runs the first one, 666666 would
    // not. NextDueTicks() is therefore a boundary plus one.
    ASSERT_TRUE(clock.Poll(666667));
    EXPECT_FALSE(clock.Poll(clock.NextDueTicks() - 1));
    // 200 ms late: one frame, not three; the slot moves to the boundary just passed.
    ASSERT_TRUE(clock.Poll(666666 + 666667 + 2'000'000));
    // The poll came at 3,333,333 and the last boundary before it is 5 * 666666 = 3,333,330. Slots
    // 2 to 4 are dropped, and the next frame is due at 3,999,997, measured from the grid and not
    // from the late poll.
    EXPECT_EQ(clock.LastTicks(), 5 * 666666);
    EXPECT_FALSE(clock.Poll(6 * 666666));  // no catching up
    EXPECT_EQ(clock.NextDueTicks(), 6 * 666666 + 1);
    EXPECT_TRUE(clock.Poll(clock.NextDueTicks()));
}

// --- a room peer: an RPC service of its own that records the room's calls to it

struct RoomPeer {
    // Port 0 lets the system pick a free port, so several peers can run side by side. The handlers
    // capture this, so a peer must stay at one address for as long as rpc lives; the fixture holds
    // each one in a unique_ptr for that reason.
    explicit RoomPeer(std::uint32_t userId) : userId(userId), rpc(IPEndPoint(LOOPBACK, 0)) {
        rpc.Bind("_RPC_OnJoinRoom", [this](const IPEndPoint&) { calls.push_back("OnJoinRoom"); });
        rpc.Bind("_RPC_OnExitRoom", [this](const IPEndPoint&) { calls.push_back("OnExitRoom"); });
        rpc.Bind("_RPC_UpdateRoomInfo", [this](const Bytes& bytes, const IPEndPoint&) {
            calls.push_back("UpdateRoomInfo");
            // Bytes that do not decode leave an empty room. The call has already been recorded, so
            // a wait on the count still ends and Me() then gives null.
            room = PBSerializer::NDeserialize<FSPRoomData>(bytes).value_or(FSPRoomData());
        });
        rpc.Bind("_RPC_NotifyGameStart", [this](const Bytes& bytes, const IPEndPoint&) {
            calls.push_back("NotifyGameStart");
            start = PBSerializer::NDeserialize<FSPGameStartParam>(bytes).value_or(FSPGameStartParam());
        });
        rpc.Bind("_RPC_OnPing",
                 [this](std::int32_t arg, const IPEndPoint&) { calls.push_back("OnPing " + std::to_string(arg)); });
        rpc.Bind("_RPC_NotifyGameResult", [this](std::int32_t reason, const IPEndPoint&) {
            calls.push_back("NotifyGameResult " + std::to_string(reason));
        });
    }
    // Compares the whole text, argument included: "NotifyGameResult 2" does not count a result
    // with another reason.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    // Looks this peer up in its own last copy of the room, not in the server's data. Null before
    // the first update or when the peer is no longer listed. The pointer goes into room, which the
    // next UpdateRoomInfo replaces, so fetch it again after each pump.
    const FSPPlayerData* Me() const {
        for (const auto& p : room.players()) {
            if (p.userid() == userId) return &p;
        }
        return nullptr;
    }

    std::uint32_t userId;
    RPCService rpc;
    // The calls in order of arrival, with the argument appended where a test needs it. Tests
    // compare counts before and after a step, and in one case the order of the last two entries.
    std::vector<std::string> calls;
    FSPRoomData room;
    FSPGameStartParam start;
};

// Runs a real server on loopback and steps it together with its peers and clients on the test's
// thread. A test makes peers with Peer(), brings them in with Join(), and once a start record has
// arrived opens the lockstep connection with ClientFor(). The server's time is now, which stands
// still until a test sets it, so time-outs happen only on purpose. The server is declared first
// and so destroyed last; TearDown closes it while now, which its clock reads, still exists.
struct ServerFixture : ::testing::Test {
    FSPServer server;
    // Server time in ticks of 100 ns: 10,000,000 is one second.
    std::atomic<std::int64_t> now{0};
    std::vector<std::unique_ptr<RoomPeer>> peers;
    std::vector<std::unique_ptr<FSPClient>> clients;

    // Address, tick mode and clock are set before Start. Port 0 asks for free ports, so tests must
    // read RoomPort() and GamePort() afterwards. A failed ASSERT here makes gtest skip the test
    // body.
    void SetUp() override {
        server.SetBindAddress(LOOPBACK);
        server.SetUseExternFrameTick(true);
        server.SetClock([this] { return now.load(); });
        ASSERT_TRUE(server.Start(0));
    }
    void TearDown() override {
        clients.clear();
        server.Close();
    }
    IPEndPoint RoomAddress() const { return IPEndPoint(LOOPBACK, server.RoomPort()); }
    // The returned reference stays valid when more peers are added: the vector moves its pointers,
    // not the peers.
    RoomPeer& Peer(std::uint32_t userId) {
        peers.push_back(std::make_unique<RoomPeer>(userId));
        return *peers.back();
    }
    // One round: the server first, then the room peers, then the lockstep clients. A reply may
    // need several rounds to arrive, so tests pump for a condition instead of counting steps.
    void Step() {
        server.EnterFrame();
        for (auto& peer : peers) peer->rpc.RPCTick();
        for (auto& client : clients) client->EnterFrame();
    }
    bool Pump(const std::function<bool()>& done) {
        return PumpUntil(done, [this] { Step(); });
    }
    void Join(RoomPeer& peer, const std::string& name) {
        // The count is taken before the call and has to grow, because a peer may already hold
        // updates from other players' joins. Waiting for "at least one" would then end at once.
        const int before = peer.Count("UpdateRoomInfo");
        // The three bytes are the player's custom data; the start record is later checked for the
        // same bytes. A failed ASSERT in this helper leaves only the helper, not the test that
        // called it.
        peer.rpc.RPC(RoomAddress(), "_RPC_JoinRoom", peer.userId, name, Bytes{1, 2, 3});
        ASSERT_TRUE(Pump([&] { return peer.Count("UpdateRoomInfo") > before; }));
    }
    // Sends a call and pumps until peer has seen one more room state.
    void CallAndWait(RoomPeer& from, RoomPeer& watcher, const char* name, std::uint32_t userId) {
        const int before = watcher.Count("UpdateRoomInfo");
        from.rpc.RPC(RoomAddress(), name, userId);
        ASSERT_TRUE(Pump([&] { return watcher.Count("UpdateRoomInfo") > before; }));
    }
    // Builds the lockstep connection from the peer's own start record. Session id and authId are
    // set before Connect. The reference stays valid until TearDown, as clients holds pointers.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    FSPClient& ClientFor(const FSPGameStartParam& start) {
        clients.push_back(std::make_unique<FSPClient>());
        FSPClient& client = *clients.back();
        client.SetSessionId(start.fspparam().sid());
        client.SetFSPAuthInfo(start.fspparam().authid());
        EXPECT_TRUE(client.Connect(start.fspparam().host(), start.fspparam().port()));
        return client;
    }
};

TEST_F(ServerFixture, StartTwiceKeepsTheFirstAndCloseForgetsEverything) {
    LogCapture log;
    const int roomPort = server.RoomPort();
    EXPECT_GT(roomPort, 0);
    EXPECT_GT(server.GamePort(), 0);
    // The refused second Start must leave the running server as it was: still running and on the
    // same room port.
    EXPECT_FALSE(server.Start(0));
    EXPECT_TRUE(log.Contains("Start() 不能重复创建启动Server！"));
    EXPECT_TRUE(server.IsRunning());
    EXPECT_EQ(server.RoomPort(), roomPort);

    server.Close();
    EXPECT_FALSE(server.IsRunning());
    // After Close the port reads 0 and the address is empty, so neither may be kept from before.
    // The last line then starts the same object again.
    EXPECT_EQ(server.RoomPort(), 0);
    EXPECT_EQ(server.GameIP(), "");
    EXPECT_TRUE(server.Start(0));  // a stopped server starts again
}

TEST_F(ServerFixture, ParamIsACopyWithTheLockstepAddress) {
    FSPParam param = server.GetParam();
    EXPECT_EQ(param.host(), "127.0.0.1");
    EXPECT_EQ(param.port(), server.GamePort());
    // Changes only the local copy; the next GetParam() still shows 15000.
    param.set_servertimeout(1);
    EXPECT_EQ(server.GetParam().servertimeout(), 15000);
    server.SetServerTimeout(0);
    EXPECT_EQ(server.GetParam().servertimeout(), 15000);  // 0 does not travel: it decodes as the default
    server.SetFrameInterval(50, 3);
    EXPECT_EQ(server.GetFrameInterval(), 50);
    // 50 ms at 10,000 ticks per millisecond gives 500000. The second argument of SetFrameInterval
    // comes back as the client frame rate multiple.
    EXPECT_EQ(server.FrameTickInterval(), 500000);
    EXPECT_EQ(server.GetParam().clientframeratemultiple(), 3);
}

TEST_F(ServerFixture, SessionsAndUnknownSenders) {
    LogCapture log;
    const auto session = server.AddSession(4);
    // Adding an id twice hands back the session that exists and logs it; a second object would cut
    // off whoever holds the first.
    EXPECT_EQ(server.AddSession(4), session);
    EXPECT_TRUE(log.Contains("AddSession() SID已经存在 = 4"));
    FSPFrame frame;
    EXPECT_FALSE(session->Send(frame));  // never heard from its client: nowhere to send

    FSPClient client;
    // Only session 4 was added, so the server knows no session 9 and names the id in its log. This
    // client is a local and not in clients, so the pump below steps it and the server by hand
    // instead of calling Step().
    client.SetSessionId(9);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GamePort()));
    EXPECT_TRUE(client.SendFSP(11, 1, 0));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("DoReceive() 收到一个未知的SID = 9"); },
                          [&] {
                              client.EnterFrame();
                              server.EnterFrame();
                          }));
    server.DelSession(4);
    EXPECT_EQ(server.GetSession(4), nullptr);
}

TEST(FSPClientAlone, RefusesWhatItCannotDo) {
    LogCapture log;
    FSPClient client;
    EXPECT_FALSE(client.SendFSP(11, 1, 0));  // before Connect
    client.SetSessionId(7);
    EXPECT_EQ(client.LogTag(), "FSPClient_Main<0007>");
    client.SetSessionId(70000);
    // The session id is cut to 16 bits: 70000 - 65536 = 4464. Ids that differ by 65536 are
    // therefore the same to the client.
    EXPECT_EQ(client.SessionId(), 4464);
    // The .invalid domain is reserved and never resolves, so the look-up fails on every network.
    // The failed call leaves the client stopped, and the Connect below can still succeed.
    EXPECT_FALSE(client.Connect("no-such-host.invalid", 5000));
    EXPECT_TRUE(log.Contains("Connect() 无法将Host解析为IP！"));
    EXPECT_FALSE(client.IsRunning());
    // No server is started for this test: Connect opens the local side and does not wait for an
    // answer. Only a second Connect without closing is refused, and the first connection goes on
    // running.
    ASSERT_TRUE(client.Connect("127.0.0.1", 9));  // a literal address: no look-up
    EXPECT_FALSE(client.Connect("127.0.0.1", 9));
    EXPECT_TRUE(log.Contains("Connect() 无法建立连接，需要先关闭上一次连接！"));
    EXPECT_TRUE(client.IsRunning());
    EXPECT_TRUE(client.SendFSP(11, 1, 0));
}

TEST_F(ServerFixture, TwoReadyPlayersEachGetTheirOwnStartRecord) {
    RoomPeer& ann = Peer(1001);
    RoomPeer& bob = Peer(1002);
    Join(ann, "Ann");
    Join(bob, "Bob");
    EXPECT_EQ(ann.calls.front(), "OnJoinRoom");
    ASSERT_EQ(bob.room.players_size(), 2);
    EXPECT_EQ(bob.room.players(0).id(), 1u);
    EXPECT_EQ(bob.room.players(1).id(), 2u);
    EXPECT_EQ(bob.room.players(1).name(), "Bob");

    // These bytes must reach both players unchanged in the start record, so they are set before
    // the last player gets ready.
    server.Room()->SetCustomGameParam({9, 8, 7});
    CallAndWait(ann, ann, "_RPC_RoomReady", 1001);
    // One of two players is ready, so no game exists yet.
    EXPECT_EQ(server.Game(), nullptr);
    // The argument is spelled as uint32_t because a bare 1002 would be an int, while the other
    // room calls pass their user id as uint32_t.
    bob.rpc.RPC(RoomAddress(), "_RPC_RoomReady", std::uint32_t{1002});
    ASSERT_TRUE(Pump([&] { return ann.Count("NotifyGameStart") == 1 && bob.Count("NotifyGameStart") == 1; }));

    std::set<std::int32_t> authIds;
    for (RoomPeer* peer : {&ann, &bob}) {
        // The order matters to a client: the room state with everyone in it comes just before the
        // start call, and nothing follows the start.
        EXPECT_EQ(peer->calls.back(), "NotifyGameStart");
        EXPECT_EQ(peer->calls[peer->calls.size() - 2], "UpdateRoomInfo");
        const FSPParam& fsp = peer->start.fspparam();
        // Ann joined first and has player id 1, Bob has 2. The session id equals the player id,
        // and players are listed in join order, hence the index id - 1 below.
        const std::uint32_t id = peer == &ann ? 1 : 2;
        EXPECT_EQ(fsp.sid(), id);
        EXPECT_EQ(fsp.host(), "127.0.0.1");
        EXPECT_EQ(fsp.port(), server.GamePort());
        EXPECT_NE(fsp.authid(), 0);
        EXPECT_EQ(peer->start.customgameparam(), std::string("\x09\x08\x07"));
        EXPECT_EQ(peer->start.players(static_cast<int>(id) - 1).customplayerdata(), std::string("\x01\x02\x03"));
        authIds.insert(fsp.authid());
        ASSERT_EQ(peer->start.players_size(), 2);
        for (const auto& p : peer->start.players()) {
            EXPECT_TRUE(p.isready());
            EXPECT_EQ(p.sid(), p.id());
        }
    }
    // A set drops duplicates, so two entries mean that each player got an authId of his own.
    EXPECT_EQ(authIds.size(), 2u);
    ASSERT_NE(server.Game(), nullptr);
    EXPECT_EQ(server.Game()->GetPlayerCount(), 2);
    EXPECT_EQ(server.SessionCount(), 2u);
}

// Players used to stay ready after a start, so any later ready or exit replaced the running game.
TEST_F(ServerFixture, AStartClearsReadyAndNothingReplacesTheRunningGame) {
    // Half a second instead of the default 15000 ms, so that setting now to one second further
    // down is enough to end the game. It is set before the game is made.
    server.SetServerTimeout(500);
    RoomPeer& ann = Peer(1001);
    RoomPeer& bob = Peer(1002);
    RoomPeer& cid = Peer(1003);
    Join(ann, "Ann");
    Join(bob, "Bob");
    CallAndWait(ann, ann, "_RPC_RoomReady", 1001);
    bob.rpc.RPC(RoomAddress(), "_RPC_RoomReady", std::uint32_t{1002});
    ASSERT_TRUE(Pump([&] { return ann.Count("NotifyGameStart") == 1 && bob.Count("NotifyGameStart") == 1; }));
    const FSPGame* game = server.Game();
    ASSERT_NE(game, nullptr);
    for (const auto& p : ann.start.players()) EXPECT_TRUE(p.isready());  // the record shows who started it
    // The server's own list is already cleared, although the record sent to the players still
    // shows them ready.
    for (const auto& p : server.Room()->Data().players()) EXPECT_FALSE(p.isready()) << p.name();

    // During the game: a newcomer readies, a player readies for the next game, the newcomer leaves.
    Join(cid, "Cid");
    CallAndWait(cid, cid, "_RPC_RoomReady", 1003);
    CallAndWait(bob, ann, "_RPC_RoomReady", 1002);
    CallAndWait(cid, ann, "_RPC_ExitRoom", 1003);
    // Compares the object itself: a replaced game would have the same players but another address.
    EXPECT_EQ(server.Game(), game);
    EXPECT_EQ(ann.Count("NotifyGameStart"), 1);
    EXPECT_EQ(bob.Count("NotifyGameStart"), 1);
    EXPECT_EQ(cid.Count("NotifyGameStart"), 0);

    // Nobody connects: the game ends after the time-out. Bob said he is ready for the next
    // game, Ann did not: the room waits for her.
    now = 10'000'000;
    ASSERT_TRUE(Pump([&] { return ann.Count("NotifyGameResult 2") == 1 && server.Game() == nullptr; }));
    // Bob's ready, given during the game, outlives its end, and Ann's was cleared by the start.
    // Her call below is then the only one missing for the second game.
    ASSERT_TRUE(Pump([&] { return ann.Me() != nullptr && !ann.Me()->isready() && bob.Me()->isready(); }));
    ann.rpc.RPC(RoomAddress(), "_RPC_RoomReady", std::uint32_t{1001});
    ASSERT_TRUE(Pump([&] { return ann.Count("NotifyGameStart") == 2 && bob.Count("NotifyGameStart") == 2; }));
}

TEST_F(ServerFixture, EveryoneReadyForTheNextGameStartsItWhenTheGameEnds) {
    server.SetServerTimeout(500);
    RoomPeer& ann = Peer(1001);
    RoomPeer& bob = Peer(1002);
    Join(ann, "Ann");
    Join(bob, "Bob");
    for (RoomPeer* p : {&ann, &bob}) p->rpc.RPC(RoomAddress(), "_RPC_RoomReady", p->userId);
    ASSERT_TRUE(Pump([&] { return ann.Count("NotifyGameStart") == 1 && bob.Count("NotifyGameStart") == 1; }));
    CallAndWait(ann, ann, "_RPC_RoomReady", 1001);
    CallAndWait(bob, ann, "_RPC_RoomReady", 1002);
    // Both are ready again, but a running game holds back the next start.
    EXPECT_EQ(ann.Count("NotifyGameStart"), 1);

    now = 10'000'000;  // nobody connected: the game ends, and the next begins without another call
    ASSERT_TRUE(Pump([&] { return ann.Count("NotifyGameStart") == 2 && bob.Count("NotifyGameStart") == 2; }));
    EXPECT_EQ(ann.Count("NotifyGameResult 2"), 1);
    ASSERT_NE(server.Game(), nullptr);
    // State Create and two players show a fresh game made from the room's list, not the ended one.
    // now is not moved again, so server time stands still from here on.
    EXPECT_EQ(server.Game()->State(), FSPGameState::Create);
    EXPECT_EQ(server.Game()->GetPlayerCount(), 2);
}

TEST_F(ServerFixture, AMinimumPartyWaitsForItsLastPlayer) {
    // With a minimum of three, two players who are both ready do not start a game. Their ready
    // state is kept while Cid joins, so his call alone completes the party.
    server.Room()->SetMinPlayers(3);
    RoomPeer& ann = Peer(1001);
    RoomPeer& bob = Peer(1002);
    RoomPeer& cid = Peer(1003);
    Join(ann, "Ann");
    Join(bob, "Bob");
    CallAndWait(ann, ann, "_RPC_RoomReady", 1001);
    CallAndWait(bob, ann, "_RPC_RoomReady", 1002);
    EXPECT_EQ(server.Game(), nullptr);
    Join(cid, "Cid");
    cid.rpc.RPC(RoomAddress(), "_RPC_RoomReady", std::uint32_t{1003});
    ASSERT_TRUE(Pump([&] { return cid.Count("NotifyGameStart") == 1; }));
    EXPECT_EQ(server.Game()->GetPlayerCount(), 3);
}

TEST_F(ServerFixture, ReadyAloneJoinAgainAndPing) {
    RoomPeer& ann = Peer(1001);
    RoomPeer& bob = Peer(1002);
    Join(ann, "Ann");
    CallAndWait(ann, ann, "_RPC_RoomReady", 1001);
    ASSERT_NE(ann.Me(), nullptr);
    EXPECT_TRUE(ann.Me()->isready());
    // Every player in the room is ready here, yet one player is not enough for a game when no
    // minimum was set.
    EXPECT_EQ(ann.Count("NotifyGameStart"), 0);

    Join(ann, "Ann again");  // keeps the id, clears ready
    EXPECT_EQ(ann.Me()->id(), 1u);
    EXPECT_FALSE(ann.Me()->isready());
    EXPECT_EQ(ann.Me()->name(), "Ann again");

    Join(bob, "Bob");
    ann.rpc.RPC(RoomAddress(), "_RPC_Ping", std::int32_t{77});
    ASSERT_TRUE(Pump([&] { return ann.Count("OnPing 77") == 1; }));
    // That something does not arrive cannot be waited for, so a fixed number of rounds gives a
    // stray answer time to reach Bob. The answer to a ping goes only to the one who sent it.
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(bob.Count("OnPing 77"), 0);
}

TEST_F(ServerFixture, RoomCallsFromAnotherEndPointAreRefused) {
    LogCapture log;
    RoomPeer& ann = Peer(1001);
    RoomPeer& bob = Peer(1002);
    Join(ann, "Ann");
    Join(bob, "Bob");
    CallAndWait(ann, ann, "_RPC_RoomReady", 1001);

    // Bob names Ann in every call: nothing changes for her.
    bob.rpc.RPC(RoomAddress(), "_RPC_CancelReady", std::uint32_t{1001});
    bob.rpc.RPC(RoomAddress(), "_RPC_ExitRoom", std::uint32_t{1001});
    bob.rpc.RPC(RoomAddress(), "_RPC_RoomReady", std::uint32_t{1002});  // his own: accepted
    ASSERT_TRUE(Pump([&] { return server.Game() != nullptr; }));        // both ready: the game starts
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "拒绝来自其他地址的调用"), 2);
    EXPECT_EQ(bob.Count("OnExitRoom"), 0);
    // Ann's copy of the room comes by broadcast and may trail the game's start.
    EXPECT_TRUE(Pump([&] { return ann.Me() != nullptr && ann.Me()->isready(); }));
}

TEST_F(ServerFixture, PlayerIdsAreTheSmallestFreeOnes) {
    RoomPeer& a = Peer(1);
    RoomPeer& b = Peer(2);
    RoomPeer& c = Peer(3);
    RoomPeer& d = Peer(4);
    Join(a, "a");
    Join(b, "b");
    Join(c, "c");
    // Frees id 2 while ids 1 and 3 stay in use, so the next id cannot be taken from the number of
    // players, which would give 3.
    CallAndWait(b, a, "_RPC_ExitRoom", 2);
    ASSERT_TRUE(Pump([&] { return b.Count("OnExitRoom") == 1; }));
    Join(d, "d");
    ASSERT_NE(d.Me(), nullptr);
    EXPECT_EQ(d.Me()->id(), 2u);  // not 3, which c holds
    EXPECT_EQ(d.Me()->sid(), 2u);

    // A full room refuses the 32nd player (direct calls: the test drives the server's frames).
    LogCapture log;
    FSPRoom& room = *server.Room();
    // Three players are in the room (a, c and d), so users 100 to 127 fill it to 31. They start at
    // 100 to stay clear of the peers' user ids 1 to 4. All share one address, so an address need
    // not be unique in the room.
    for (std::uint32_t user = 100; room.Data().players_size() < 31; ++user) {
        ASSERT_NE(room.AddPlayer(user, "p", {}, IPEndPoint(LOOPBACK, 1)), nullptr);
    }
    std::set<std::uint32_t> ids;
    for (const auto& p : room.Data().players()) ids.insert(p.id());
    EXPECT_EQ(ids.size(), 31u);
    // 31 different ids with 31 as the largest: the gaps were filled and no id ran past the limit.
    EXPECT_EQ(*ids.rbegin(), 31u);
    // The refusal gives null and leaves the list as it was, so callers have to check the pointer.
    EXPECT_EQ(room.AddPlayer(999, "late", {}, IPEndPoint(LOOPBACK, 1)), nullptr);
    EXPECT_TRUE(log.Contains("房间已满"));
    EXPECT_EQ(room.Data().players_size(), 31);
}

TEST_F(ServerFixture, ExitingTheGameLeavesTheRoomAndTheResultReachesEveryone) {
    // Shortened for the last part of the test, where one second of server time must count as
    // silence.
    server.SetServerTimeout(500);
    RoomPeer& ann = Peer(1001);
    RoomPeer& bob = Peer(1002);
    RoomPeer& cid = Peer(1003);
    Join(ann, "Ann");
    Join(bob, "Bob");
    Join(cid, "Cid");
    for (RoomPeer* p : {&ann, &bob, &cid}) p->rpc.RPC(RoomAddress(), "_RPC_RoomReady", p->userId);
    ASSERT_TRUE(Pump(
        [&] { return ann.Count("NotifyGameStart") && bob.Count("NotifyGameStart") && cid.Count("NotifyGameStart"); }));

    std::vector<std::vector<std::string>> seen(3);
    FSPClient* lockstep[3];
    RoomPeer* who[3] = {&ann, &bob, &cid};
    for (int i = 0; i < 3; ++i) {
        lockstep[i] = &ClientFor(who[i]->start);
        // seen is a local of the test, while the clients live until TearDown, which drops them
        // without stepping them again. i is captured by value, since the loop changes it.
        lockstep[i]->SetFSPListener([&seen, i](const FSPFrame& f) { seen[i].push_back(ToString(f)); });
        lockstep[i]->VerifyAuth();
        // Each client proves itself first and then reports GAME_BEGIN. The wait below covers both
        // the game's state and a first frame for Cid, so he is known to receive frames before he
        // leaves.
        lockstep[i]->SendFSP(FSPVKeyBase::GAME_BEGIN, 0, 0);
    }
    ASSERT_TRUE(Pump([&] { return server.Game()->State() == FSPGameState::GameBegin && !seen[2].empty(); }));

    // Cid leaves the game: he is removed from the room, the others see it.
    const int before = ann.Count("UpdateRoomInfo");
    lockstep[2]->SendFSP(FSPVKeyBase::GAME_EXIT, 0, 0);
    ASSERT_TRUE(Pump([&] { return ann.Count("UpdateRoomInfo") > before; }));
    EXPECT_EQ(ann.room.players_size(), 2);
    EXPECT_EQ(ann.Me()->id(), 1u);
    // The room's address list shrinks with the player list; otherwise later broadcasts would still
    // go to Cid.
    EXPECT_EQ(server.Room()->GetAllAddress().size(), 2u);
    // His GAME_EXIT comes back in a frame, marked with his player id 3, and still reaches his own
    // client although the room has already let him go.
    ASSERT_TRUE(Pump([&] { return Any(seen[2], "vkey:105,arg:0,playerIdOrClientFrameId:3"); }));

    // Ann and Bob fall silent: both are lost, the game ends for everyone still in the room.
    now = 10'000'000;  // one second of server time later
    ASSERT_TRUE(Pump([&] { return ann.Count("NotifyGameResult 2") == 1 && bob.Count("NotifyGameResult 2") == 1; }));
    EXPECT_EQ(server.Game(), nullptr);
    // Cid left the room before the end, so the result, which goes to the room's players, does not
    // reach him.
    EXPECT_EQ(cid.Count("NotifyGameResult 2"), 0);
}

TEST_F(ServerFixture, ReconnectedClientIsFollowedAndAStrangerIsNot) {
    RoomPeer& ann = Peer(1001);
    RoomPeer& bob = Peer(1002);
    Join(ann, "Ann");
    Join(bob, "Bob");
    for (RoomPeer* p : {&ann, &bob}) p->rpc.RPC(RoomAddress(), "_RPC_RoomReady", p->userId);
    ASSERT_TRUE(Pump([&] { return ann.Count("NotifyGameStart") && bob.Count("NotifyGameStart"); }));

    std::vector<std::string> annFrames;
    FSPClient& annClient = ClientFor(ann.start);
    FSPClient& bobClient = ClientFor(bob.start);
    annClient.SetFSPListener([&](const FSPFrame& f) { annFrames.push_back(ToString(f)); });
    annClient.VerifyAuth();
    bobClient.VerifyAuth();
    for (FSPClient* c : {&annClient, &bobClient}) c->SendFSP(FSPVKeyBase::GAME_BEGIN, 0, 0);
    ASSERT_TRUE(Pump([&] { return !annFrames.empty(); }));

    // A stranger that knows Ann's session id but not her authId.
    FSPClient& stranger = *clients.emplace_back(std::make_unique<FSPClient>());
    stranger.SetSessionId(ann.start.fspparam().sid());
    // Any value but Ann's own will do; the session id alone must not be enough to take over her
    // session.
    stranger.SetFSPAuthInfo(ann.start.fspparam().authid() + 1);
    ASSERT_TRUE(stranger.Connect("127.0.0.1", server.GamePort()));
    stranger.VerifyAuth();
    stranger.SendFSP(FSPVKeyBase::GAME_EXIT, 0, 0);
    // A fixed number of rounds, because the expected outcome is that nothing changes.
    for (int i = 0; i < 30; ++i) Step();
    const auto session = server.GetSession(ann.start.fspparam().sid());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->EndPoint().port, annClient.LocalPort());
    // The stranger's GAME_EXIT was not taken for Ann's: she is not marked as leaving and both
    // players are still in the game.
    EXPECT_FALSE(server.Game()->GetPlayer(1)->WaitForExit);
    EXPECT_EQ(server.Game()->GetPlayerCount(), 2);

    // Ann reconnects from a new port: her AUTH moves the session, her commands count again.
    const int oldPort = annClient.LocalPort();
    // Opens a new local port and sends the AUTH by itself; the test does not call VerifyAuth()
    // again. session was fetched before, and the same object must show the new port, so the
    // session is moved and not replaced.
    annClient.Reconnect();
    EXPECT_NE(annClient.LocalPort(), oldPort);
    ASSERT_TRUE(Pump([&] { return session->EndPoint().port == annClient.LocalPort(); }));
    annClient.SendFSP(FSPVKeyBase::ROUND_BEGIN, 0, 0);
    bobClient.SendFSP(FSPVKeyBase::ROUND_BEGIN, 0, 0);
    // Both clients send arg 0, so a frame with arg 1 was written by the game itself and is no
    // echo. It comes only when the round has begun, which needs Ann's command from the new port.
    ASSERT_TRUE(Pump([&] { return Any(annFrames, "vkey:101,arg:1,"); }));
    EXPECT_EQ(server.Game()->State(), FSPGameState::RoundBegin);
}

}  // namespace
