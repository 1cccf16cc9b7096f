// The server's game state machine with its players, over fake sessions and a virtual clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LockstepTestUtil.h"
#include "network/lockstep/FSPAuth.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPGame.h"
#include "network/lockstep/FSPRecords.h"

namespace {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using namespace Tarn::Network::FSPLite::Server;

// A session that records what it is sent instead of using a socket.
class RecordingSession : public FSPSession {
public:
    explicit RecordingSession(std::uint32_t sid) : FSPSession(sid, nullptr) {}
    bool Send(const FSPFrame& frame) override {
        if (!HasEndPoint() || closed) return false;
        frames.push_back(ToString(frame));
        return true;
    }
    void Close() override { closed = true; }
    std::vector<std::string> frames;
    bool closed = false;
};

class FakeHost : public IFSPGameHost {
public:
    std::shared_ptr<FSPSession> AddSession(std::uint32_t sid) override {
        auto& slot = sessions[sid];
        if (!slot) slot = std::make_shared<RecordingSession>(sid);
        return slot;
    }
    void DelSession(std::uint32_t sid) override {
        auto it = sessions.find(sid);
        if (it == sessions.end()) return;
        it->second->Close();
        deleted.push_back(sid);
        sessions.erase(it);
    }
    std::int32_t RealtimeSinceStartupMS() const override { return nowMs; }

    std::map<std::uint32_t, std::shared_ptr<RecordingSession>> sessions;
    std::vector<std::uint32_t> deleted;
    std::int32_t nowMs = 0;
};

IPEndPoint EndPointOf(std::uint32_t sid, int offset = 0) {
    return IPEndPoint::Parse("127.0.0.1", 20000 + static_cast<int>(sid) * 10 + offset);
}

std::string F(int id, const std::string& keys = "") {
    return "{frameId:" + std::to_string(id) + ", vkeys:[" + keys + "]}";
}
std::string K(int vkey, int arg, int field3) {
    return "{vkey:" + std::to_string(vkey) + ",arg:" + std::to_string(arg) +
           ",playerIdOrClientFrameId:" + std::to_string(field3) + "}";
}

struct GameFixture : ::testing::Test {
    FakeHost host;
    FSPGame game{host};
    FSPParam param;

    void Create(int players, int timeout = 0) {
        param.set_servertimeout(timeout);
        game.Create(param);
        for (int id = 1; id <= players; ++id) ASSERT_TRUE(game.AddPlayer(id, id, AuthOf(id)));
    }
    static std::int32_t AuthOf(std::uint32_t id) { return 0x5EED0000 + static_cast<std::int32_t>(id); }

    RecordingSession& Session(std::uint32_t sid) { return *host.sessions.at(sid); }
    void Send(std::uint32_t sid, int vkey, int arg = 0, const IPEndPoint* from = nullptr, int clientFrame = 0) {
        FSPDataC2S data;
        data.set_sid(sid);
        SetVKey(*data.add_vkeys(), vkey, arg, static_cast<std::uint32_t>(clientFrame));
        auto it = host.sessions.find(sid);
        if (it != host.sessions.end()) it->second->Receive(data, from ? *from : EndPointOf(sid));
    }
    // The AUTH a client sends for the challenge of its endpoint.
    void Auth(std::uint32_t sid, const IPEndPoint* from = nullptr) {
        Send(sid, FSPVKeyBase::AUTH,
             AuthProof(AuthOf(sid), game.GetPlayer(sid)->ChallengeFor(from ? *from : EndPointOf(sid))), from);
    }
    void AuthAll(int players) {
        for (int id = 1; id <= players; ++id) Auth(id);
    }
    void All(int players, int vkey) {
        for (int id = 1; id <= players; ++id) Send(id, vkey);
    }
    // Frames player sid received since the last call (every player's record restarts).
    std::vector<std::string> Take(std::uint32_t sid) {
        auto frames = std::move(Session(sid).frames);
        for (auto& [id, session] : host.sessions) session->frames.clear();
        return frames;
    }
    // Walks two players to ControlStart of round 1.
    void ToControlStart() {
        Create(2);
        AuthAll(2);
        All(2, FSPVKeyBase::GAME_BEGIN);
        game.EnterFrame();
        All(2, FSPVKeyBase::ROUND_BEGIN);
        game.EnterFrame();
        All(2, FSPVKeyBase::CONTROL_START);
        game.EnterFrame();
        ASSERT_EQ(game.State(), FSPGameState::ControlStart);
        Take(1);
    }
};

TEST_F(GameFixture, OnePlayerNeverLeavesCreate) {
    Create(1);
    Auth(1);
    Send(1, FSPVKeyBase::GAME_BEGIN);
    for (int i = 0; i < 5; ++i) game.EnterFrame();
    EXPECT_EQ(game.State(), FSPGameState::Create);
    EXPECT_TRUE(Take(1).empty());
}

TEST_F(GameFixture, RoundsAreNumberedFromOneBetweenUnnumberedStateFrames) {
    Create(2);
    AuthAll(2);
    game.EnterFrame();  // nothing collected outside a round: nothing sent
    EXPECT_TRUE(Take(1).empty());

    All(2, FSPVKeyBase::GAME_BEGIN);
    game.EnterFrame();
    EXPECT_EQ(Take(1), std::vector<std::string>{F(0, K(100, 0, 0))});
    EXPECT_EQ(game.State(), FSPGameState::GameBegin);

    All(2, FSPVKeyBase::ROUND_BEGIN);
    game.EnterFrame();
    game.EnterFrame();
    game.EnterFrame();
    EXPECT_EQ(Take(2), (std::vector<std::string>{F(0, K(101, 1, 0)), F(1), F(2)}));
    EXPECT_EQ(game.CurrentRoundId(), 1);

    All(2, FSPVKeyBase::CONTROL_START);
    game.EnterFrame();
    Send(2, 11, 5000, nullptr, 7);  // a game key: into the next frame as player 2's
    game.EnterFrame();
    EXPECT_EQ(Take(1), (std::vector<std::string>{F(3, K(104, 0, 0)), F(4, K(11, 5000, 2))}));

    // Keys of the server frame in which the round ends are dropped with the numbered frame.
    All(2, FSPVKeyBase::ROUND_END);
    Send(1, 12, 1);
    game.EnterFrame();
    game.EnterFrame();  // outside a round, empty frames are not sent
    EXPECT_EQ(Take(1), std::vector<std::string>{F(0, K(106, 1, 0))});
    EXPECT_EQ(game.State(), FSPGameState::RoundEnd);
    EXPECT_EQ(game.CurrentFrameId(), 0);

    // A second round restarts at 1; the players' last frame ids were reset, nothing is skipped.
    All(2, FSPVKeyBase::ROUND_BEGIN);
    game.EnterFrame();
    game.EnterFrame();
    game.EnterFrame();
    EXPECT_EQ(Take(2), (std::vector<std::string>{F(0, K(101, 2, 0)), F(1), F(2)}));

    All(2, FSPVKeyBase::CONTROL_START);
    game.EnterFrame();
    All(2, FSPVKeyBase::ROUND_END);
    game.EnterFrame();
    All(2, FSPVKeyBase::GAME_END);
    int ends = 0;
    int reason = -1;
    game.onGameEnd = [&](std::int32_t r) {
        ++ends;
        reason = r;
    };
    game.EnterFrame();
    EXPECT_EQ(game.State(), FSPGameState::GameEnd);
    EXPECT_EQ(Take(1).back(), F(0, K(107, 0, 0)));
    game.EnterFrame();
    game.EnterFrame();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(reason, static_cast<int>(FSPGameEndReason::Normal));
}

TEST_F(GameFixture, CommandsBeforeAuthAreDropped) {
    Create(2);
    Auth(1);
    Send(1, FSPVKeyBase::GAME_BEGIN);
    Send(2, FSPVKeyBase::GAME_BEGIN);  // not authenticated: dropped
    game.EnterFrame();
    EXPECT_EQ(game.State(), FSPGameState::Create);

    Auth(2);
    Send(2, FSPVKeyBase::GAME_BEGIN);
    game.EnterFrame();
    All(2, FSPVKeyBase::ROUND_BEGIN);
    game.EnterFrame();
    game.EnterFrame();
    EXPECT_EQ(Take(2), (std::vector<std::string>{F(0, K(100, 0, 0)), F(0, K(101, 1, 0)), F(1)}));
}

TEST_F(GameFixture, AuthNeedsAProofOfThePlayersOwnValueForItsEndPoint) {
    Create(2);
    const std::int32_t nonce = game.GetPlayer(1)->ChallengeFor(EndPointOf(1));
    for (const std::int32_t wrong : {AuthOf(1),                    // the value itself never passes
                                     AuthProof(AuthOf(2), nonce),  // another player's
                                     AuthProof(AuthOf(1), game.GetPlayer(1)->ChallengeFor(EndPointOf(1, 5))), 0}) {
        Send(1, FSPVKeyBase::AUTH, wrong);
        EXPECT_FALSE(Session(1).HasEndPoint()) << wrong;  // a wrong AUTH binds nothing
        EXPECT_FALSE(game.GetPlayer(1)->HasAuth()) << wrong;
    }
    Send(1, FSPVKeyBase::GAME_BEGIN);
    EXPECT_FALSE(game.GetPlayer(1)->HasAuth());
    EXPECT_NE(nonce, game.GetPlayer(2)->ChallengeFor(EndPointOf(1)));  // challenges are per player

    Auth(1);
    EXPECT_TRUE(game.GetPlayer(1)->HasAuth());
    EXPECT_EQ(Session(1).EndPoint(), EndPointOf(1));

    EXPECT_FALSE(game.GetPlayer(1)->SetAuth(AuthOf(1) + 1));
}

TEST_F(GameFixture, SecondAuthStaysOutOfFrames) {
    ToControlStart();
    Auth(1);
    game.EnterFrame();
    EXPECT_EQ(Take(1), std::vector<std::string>{F(2)});  // the others never see a proof
}

TEST_F(GameFixture, StrangerNamingASessionChangesNothing) {
    ToControlStart();
    const IPEndPoint stranger = IPEndPoint::Parse("127.0.0.9", 40000);
    Send(1, 11, 1, &stranger);                     // a key
    Send(1, FSPVKeyBase::AUTH, 12345, &stranger);  // a guessed proof
    Send(1, FSPVKeyBase::AUTH, AuthProof(AuthOf(1), game.GetPlayer(1)->ChallengeFor(EndPointOf(1))),
         &stranger);                                // the player's own proof, replayed from elsewhere
    Send(1, FSPVKeyBase::GAME_EXIT, 0, &stranger);  // an exit on the player's behalf
    game.EnterFrame();
    EXPECT_EQ(Session(1).EndPoint(), EndPointOf(1));  // frames still go to the player
    EXPECT_TRUE(game.GetPlayer(1)->HasAuth());
    EXPECT_FALSE(game.GetPlayer(1)->WaitForExit);
    EXPECT_EQ(Take(1), std::vector<std::string>{F(2)});  // nothing of the stranger's in the frame
}

TEST_F(GameFixture, ReconnectFromANewEndPointNeedsTheRightAuth) {
    ToControlStart();
    const IPEndPoint moved = EndPointOf(1, 5);
    Auth(1, &moved);
    EXPECT_EQ(Session(1).EndPoint(), moved);
    EXPECT_TRUE(Session(1).IsEndPointChanged());
    EXPECT_TRUE(game.GetPlayer(1)->HasAuth());  // moved and authenticated by the one proof

    Send(1, 11, 3, &moved);
    Send(1, 11, 4);  // from the old endpoint: no longer the player's
    game.EnterFrame();
    EXPECT_EQ(Take(1), std::vector<std::string>{F(2, K(11, 3, 1))});
}

TEST_F(GameFixture, SilentPlayersAreDroppedAtTheNextCheck) {
    Create(3, 1000);
    AuthAll(3);
    All(3, FSPVKeyBase::GAME_BEGIN);
    game.EnterFrame();
    ASSERT_EQ(game.State(), FSPGameState::GameBegin);

    host.nowMs = 900;
    Send(1, FSPVKeyBase::PING);
    Send(2, FSPVKeyBase::PING);
    const IPEndPoint stranger = IPEndPoint::Parse("127.0.0.9", 40000);
    host.nowMs = 1500;
    Send(3, FSPVKeyBase::PING, 0, &stranger);  // a stranger does not keep player 3 alive
    game.EnterFrame();
    EXPECT_EQ(game.GetPlayerCount(), 2);
    EXPECT_EQ(game.GetPlayer(3), nullptr);
    EXPECT_EQ(host.deleted, std::vector<std::uint32_t>{3});
    EXPECT_EQ(game.State(), FSPGameState::GameBegin);

    host.nowMs = 2000;
    Send(1, FSPVKeyBase::PING);
    game.EnterFrame();
    EXPECT_EQ(game.State(), FSPGameState::GameEnd);
    EXPECT_EQ(game.StateParam1(), static_cast<int>(FSPGameEndReason::AllOtherLost));
    EXPECT_NE(Take(1).back().find(K(107, 2, 0)), std::string::npos);
}

// A player that never connects must not hold the game before its begin: the room starts no
// other game while this one exists. Silence counts from the game's creation, not the server's.
TEST_F(GameFixture, PlayersThatNeverConnectEndTheGameBeforeItBegins) {
    host.nowMs = 50'000;  // the game starts long after the server
    Create(3, 1000);
    Auth(1);
    Auth(2);
    Send(1, FSPVKeyBase::GAME_BEGIN);
    game.EnterFrame();
    EXPECT_EQ(game.GetPlayerCount(), 3);  // not lost at once
    host.nowMs = 50'900;
    Send(2, FSPVKeyBase::GAME_BEGIN);
    game.EnterFrame();
    EXPECT_EQ(game.State(), FSPGameState::Create);  // player 3 still waited for

    host.nowMs = 51'500;  // 3 never spoke, 2 spoke 600 ms ago, 1 speaks now
    Send(1, FSPVKeyBase::PING);
    game.EnterFrame();
    EXPECT_EQ(game.GetPlayer(3), nullptr);
    ASSERT_EQ(game.GetPlayerCount(), 2);
    EXPECT_EQ(game.State(), FSPGameState::GameBegin);  // the two that came begin without it
}

TEST_F(GameFixture, APairWhoseSecondNeverConnectsEnds) {
    host.nowMs = 52'000;
    Create(2, 1000);
    Auth(1);
    for (int t = 52'000; t <= 53'200; t += 400) {
        host.nowMs = t;
        Send(1, FSPVKeyBase::GAME_BEGIN);
        game.EnterFrame();
    }
    EXPECT_EQ(game.State(), FSPGameState::GameEnd);
    EXPECT_EQ(game.StateParam1(), static_cast<int>(FSPGameEndReason::AllOtherLost));
}

TEST_F(GameFixture, WithoutTimeOutSilentPlayersStay) {
    Create(2, 0);
    AuthAll(2);
    All(2, FSPVKeyBase::GAME_BEGIN);
    game.EnterFrame();
    host.nowMs = 10'000'000;
    for (int i = 0; i < 3; ++i) game.EnterFrame();
    EXPECT_EQ(game.GetPlayerCount(), 2);
    EXPECT_EQ(game.State(), FSPGameState::GameBegin);
}

TEST_F(GameFixture, ExitingPlayerGetsItsExitThenLeaves) {
    ToControlStart();
    std::vector<std::uint32_t> exits;
    game.onGameExit = [&](std::uint32_t id) { exits.push_back(id); };
    Send(2, FSPVKeyBase::GAME_EXIT);
    game.EnterFrame();
    EXPECT_EQ(exits, std::vector<std::uint32_t>{2});
    EXPECT_EQ(Session(2).frames, std::vector<std::string>{F(2, K(105, 0, 2))});
    EXPECT_EQ(Take(1), std::vector<std::string>{F(2, K(105, 0, 2))});
    EXPECT_EQ(game.GetPlayerCount(), 1);
    EXPECT_TRUE(host.deleted.empty());  // the session goes at the next frame

    game.EnterFrame();
    EXPECT_EQ(host.deleted, std::vector<std::uint32_t>{2});
    EXPECT_EQ(game.State(), FSPGameState::GameEnd);
    EXPECT_EQ(game.StateParam1(), static_cast<int>(FSPGameEndReason::AllOtherExit));
}

TEST_F(GameFixture, AddingPlayers) {
    LockstepTest::LogCapture log;
    Create(31);
    EXPECT_FALSE(game.AddPlayer(32, 32, 1));
    EXPECT_TRUE(log.Contains("AddPlayer() 已经达到最大玩家数了! MaxPlayerNum = 31"));
    EXPECT_EQ(game.GetPlayerCount(), 31);

    // The same id again replaces the player and its session.
    const auto oldSession = host.sessions.at(5);
    EXPECT_TRUE(game.AddPlayer(5, 5, 99));
    EXPECT_TRUE(oldSession->closed);
    EXPECT_NE(host.sessions.at(5), oldSession);
    EXPECT_EQ(game.GetPlayerCount(), 31);
    EXPECT_EQ(game.GetPlayerList().back()->Id(), 5u);
    EXPECT_EQ(game.GetPlayer(5)->AuthId(), 99);

    AuthAll(31);
    Send(5, FSPVKeyBase::AUTH, AuthProof(99, game.GetPlayer(5)->ChallengeFor(EndPointOf(5))));
    All(31, FSPVKeyBase::GAME_BEGIN);
    game.EnterFrame();
    EXPECT_EQ(game.State(), FSPGameState::GameBegin);  // 31 bits make a full flag word
    EXPECT_FALSE(game.AddPlayer(40, 40, 1));
    EXPECT_TRUE(log.Contains("AddPlayer() 当前状态下无法AddPlayer! State = GameBegin"));
}

TEST_F(GameFixture, DisposeDeletesEverySessionAndStops) {
    ToControlStart();
    game.onGameEnd = [](std::int32_t) {};
    game.Dispose();
    EXPECT_EQ(game.State(), FSPGameState::None);
    EXPECT_EQ(game.GetPlayerCount(), 0);
    EXPECT_EQ(host.deleted.size(), 2u);
    EXPECT_FALSE(game.onGameEnd);
    game.EnterFrame();  // nothing left to send to
}

TEST(FSPPlayerQueue, RefusedFramesWaitInOrderAndRepeatsAreSkipped) {
    auto session = std::make_shared<RecordingSession>(1);
    FSPPlayer player(1, 0, 7, session, nullptr, [] { return 0; });
    auto f1 = std::make_shared<FSPFrame>();
    f1->set_frameid(1);
    auto f2 = std::make_shared<FSPFrame>();
    f2->set_frameid(2);
    EXPECT_EQ(player.SendToClient(f1), -1);  // no endpoint yet
    EXPECT_EQ(player.SendToClient(f1), -1);  // queued once only
    EXPECT_EQ(player.QueuedFrames(), 1u);
    session->SetEndPoint(EndPointOf(1));
    EXPECT_EQ(player.SendToClient(f2), 1);
    EXPECT_EQ(session->frames, (std::vector<std::string>{F(1), F(2)}));
    EXPECT_EQ(player.SendToClient(f1), 1);  // an old numbered frame: delivered already
    EXPECT_EQ(session->frames.size(), 2u);
}

}  // namespace
