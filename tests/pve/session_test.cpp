// The single-player session: the clock of time-limited games, pause, the user's death and the
// wait before it is announced, restart and reborn, terminate and stop, and the module's hold
// on its game. The arena runs for real on the headless engine loop.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "SessionTestSupport.h"
#include "progression/PrefsManager.h"
#include "runtime/MonoHelper.h"

namespace {

using namespace SessionTest;

// Adds event counters and a clock jump to the shared fixture. There is no page in these tests, so
// they create the user's snake themselves and lift the pause after a death, which the windows do
// in play.
class Session : public SessionFixture {
protected:
    // One counter for each event Listen attaches to; exact counts show both missing and repeated
    // calls.
    struct Counts {
        int die = 0, end = 0, kill = 0, restart = 0, magnet = 0, magnifier = 0, mul = 0, speed = 0, rank = 0;
    };
    // The handlers keep a reference to `c`, so it must be alive whenever the game raises an event.
    static void Listen(PVEGame& game, Counts& c) {
        game.onMainPlayerDie.Add([&c] { ++c.die; });
        game.onGameEnd.Add([&c] { ++c.end; });
        game.onMyKillInfo.Add([&c](std::uint32_t, std::uint32_t) { ++c.kill; });
        game.onRestart.Add([&c] { ++c.restart; });
        game.onMagnet.Add([&c](float) { ++c.magnet; });
        game.onMagnifier.Add([&c](float) { ++c.magnifier; });
        game.onMul.Add([&c](float) { ++c.mul; });
        game.onSpeedUp.Add([&c](float) { ++c.speed; });
        game.onPlayerRank.Add([&c](const PVEGame::RankList&) { ++c.rank; });
    }
    // Steps the game to arena frame `frame` (one fixed step from frame - 1).
    void StepTo(PVEGame& game, int frame) {
        // The frames in between are skipped, not played: however far the jump, snakes and arena
        // get one step.
        game.m_frameIndex = frame - 1;
        Frames(1);
        // Fails when the step was not counted, as in a paused game. The ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_EQ(game.m_frameIndex, frame);
    }
};

// At 50 frames a second, 300 seconds would be 15000 frames, but a second counts as used as soon as
// it begins, so the game ends on the first frame of the last one.
TEST_F(Session, TimeLimitedClockCountsDownAndEndsAtFrame14951) {
    auto game = Start(Data::GameMode::TimelimitPVE);
    ASSERT_TRUE(game);
    Counts c;
    Listen(*game, c);
    EXPECT_TRUE(game->IsTimelimited());
    EXPECT_EQ(game->GetRemainTime(), 300);
    struct Point {
        int frame, remain;
    };
    // The values follow 300 minus frame / 50 rounded up: frame 50 gives 300 - 1 = 299, frame 51
    // gives 300 - 2 = 298, and frame 14950 gives 300 - 299 = 1.
    for (const Point p :
         {Point{1, 299}, Point{50, 299}, Point{51, 298}, Point{7500, 150}, Point{14949, 1}, Point{14950, 1}}) {
        StepTo(*game, p.frame);
        EXPECT_EQ(game->GetRemainTime(), p.remain) << "frame " << p.frame;
        EXPECT_EQ(c.end, 0) << "frame " << p.frame;
    }
    // One step further, 14951 / 50 rounds up to 300 and nothing remains: the end is raised and the
    // game pauses itself.
    Frames(1);
    EXPECT_EQ(game->m_frameIndex, 14951);
    EXPECT_EQ(game->GetRemainTime(), 0);
    EXPECT_EQ(c.end, 1);
    EXPECT_TRUE(game->m_pause);
    Frames(20);  // paused: neither the clock nor the end come again
    EXPECT_EQ(game->m_frameIndex, 14951);
    EXPECT_EQ(c.end, 1);
}

TEST_F(Session, EndlessGameHasNoClockAndNeverEndsByTime) {
    auto game = Start(Data::GameMode::EndlessPVE);
    Counts c;
    Listen(*game, c);
    // Well past frame 14951, where a time-limited game would have ended.
    StepTo(*game, 20000);
    Frames(10);
    EXPECT_FALSE(game->IsTimelimited());
    EXPECT_EQ(game->GetRemainTime(), 0);
    // Elapsed time is rounded down: frame 20010 / 50 = 400.2 gives 400.
    EXPECT_EQ(game->GetElapsedTime(), 400);
    EXPECT_EQ(c.end, 0);
    EXPECT_FALSE(game->m_pause);
}

TEST_F(Session, PauseFreezesTheClockButNotTheKeys) {
    auto game = Start(Data::GameMode::TimelimitPVE);
    game->CreatePlayer();
    SnakePlayer* me = gm.GetPlayer(1);
    ASSERT_NE(me, nullptr);
    // Lets the clock move first, so that a frozen value differs from the starting one.
    Frames(60);
    game->Pause();
    const int frame = game->m_frameIndex;
    const int remain = game->GetRemainTime();
    Frames(200);
    EXPECT_EQ(game->m_frameIndex, frame);
    EXPECT_EQ(game->GetRemainTime(), remain);
    View::GameInput::OnVkey(Data::GameVKey::MoveX, 0.5f);  // the controls' path
    View::GameInput::OnVkey(Data::GameVKey::MoveY, -0.5f);
    // No frame runs between the keys and this check: the direction must reach the snake at once,
    // even while the game is paused.
    EXPECT_TRUE(me->InputMoveDirection().Same({0.5f, -0.5f}));
    game->Resume();
    Frames(10);
    EXPECT_GT(game->m_frameIndex, frame);
}

// The death pauses the game, yet the wait before the announcement has to go on. It therefore
// cannot be counted in the game's own frames, which stand still.
TEST_F(Session, UserDeathPausesAtOnceAndIsAnnouncedOneSecondLater) {
    auto game = Start(Data::GameMode::EndlessPVE);
    Counts c;
    Listen(*game, c);
    gm.onPlayerDie(150);  // a computer snake: nothing
    Frames(60);
    EXPECT_EQ(c.die, 0);
    EXPECT_FALSE(game->m_pause);

    KillUser();
    EXPECT_TRUE(game->m_pause);
    const int frame = game->m_frameIndex;
    Frames(45);  // 0.9 s
    EXPECT_EQ(c.die, 0);
    // Now 55 frames, or 1.1 s, have passed; the 50 frames of the one-second wait lie between the
    // two checks.
    Frames(10);
    EXPECT_EQ(c.die, 1);
    EXPECT_EQ(game->m_frameIndex, frame);
    // Two more seconds, to show that the announcement does not come again and that no game end
    // follows it.
    Frames(100);
    EXPECT_EQ(c.die, 1);
    EXPECT_EQ(c.end, 0);
}

// Death and time-up fall into the same step. The death must win, or the user would get the game's
// end as well as the announcement.
TEST_F(Session, DeathInTheStepWhereTimeRunsOutOpensOnlyTheDeath) {
    auto game = Start(Data::GameMode::TimelimitPVE);
    Counts c;
    Listen(*game, c);
    game->m_frameIndex = 14950;  // the next step is the time-up step
    // Places the user's snake so that the single step below kills it.
    ASSERT_NE(UserAtBorder(), nullptr);
    Frames(1);
    ASSERT_EQ(gm.GetPlayer(1), nullptr);
    EXPECT_EQ(game->m_frameIndex, 14951);
    EXPECT_EQ(c.end, 0);
    Frames(60);
    EXPECT_EQ(c.die, 1);
    EXPECT_EQ(c.end, 0);
}

TEST_F(Session, QuitOrStopWithinASecondOfADeathCancelsTheAnnouncement) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "terminate");
        auto game = Start(Data::GameMode::EndlessPVE);
        Counts c;
        Listen(*game, c);
        KillUser();
        // Half a second, so the announcement is still waiting when the game is stopped or
        // terminated.
        Frames(25);
        EXPECT_TRUE(game->DeathPending());
        if (stop) {
            game->Stop();
        } else {
            game->Terminate();
        }
        Frames(100);
        EXPECT_EQ(c.die, 0);
        // Terminate raises the game's end itself, while Stop raises nothing.
        EXPECT_EQ(c.end, stop ? 0 : 1);
        EXPECT_FALSE(game->DeathPending());
        // In the "stop" pass the module has already let go of its game, so StopGame must also cope
        // with having none.
        module->StopGame();
    }
}

TEST_F(Session, TerminateReleasesTheUserSnakeSoAgainStartsFromAFreshRecord) {
    auto game = Start(Data::GameMode::EndlessPVE);
    Counts c;
    Listen(*game, c);
    game->CreatePlayer();
    ASSERT_NE(gm.GetPlayer(1), nullptr);
    // Values that differ from a new record's, so a record carried over into the next game would
    // show up below.
    gm.getUserPlayerData()->killNum = 4;
    gm.getUserPlayerData()->snakeData.m_experience = 900;
    Frames(30);
    game->Terminate();  // the pause box's "quit"
    EXPECT_EQ(c.end, 1);
    EXPECT_TRUE(game->m_pause);
    EXPECT_EQ(gm.GetPlayer(1), nullptr);
    // "Again": the settlement clears the pause and restarts.
    game->m_pause = false;
    game->RestartPlayer();
    SnakePlayer* me = gm.GetPlayer(1);
    ASSERT_NE(me, nullptr);
    // Compares the record itself, not its values: a snake still holding the old one would add its
    // kills and length where nobody reads them.
    EXPECT_EQ(me->DataShared(), gm.GetPlayerDataShared(1));  // the snake plays the fresh record
    EXPECT_EQ(gm.getUserPlayerData()->killNum, 0);
    EXPECT_EQ(me->getExp(), Constants::SNAKE_INIT_NODES);
    EXPECT_EQ(c.restart, 1);
}

// Reborn goes on with the same game, so the kills stay at 3. Restart begins a new one with 0 kills
// and the initial length, but only a time-limited clock returns to frame 0.
TEST_F(Session, RestartResetsRecordAndClockRebornKeepsTheRecord) {
    for (const auto mode : {Data::GameMode::EndlessPVE, Data::GameMode::TimelimitPVE}) {
        const bool timed = mode == Data::GameMode::TimelimitPVE;
        SCOPED_TRACE(timed ? "time-limited" : "endless");
        auto game = Start(mode);
        game->CreatePlayer();
        StepTo(*game, 5000);
        gm.getUserPlayerData()->killNum = 3;
        // Death and reborn: the game's kills go on.
        KillUser();
        Frames(60);
        // The death has paused the game, and here the test lifts the pause before the reborn, as
        // it does again before the restart.
        game->m_pause = false;
        game->RebornPlayer();
        ASSERT_NE(gm.GetPlayer(1), nullptr);
        EXPECT_EQ(gm.getUserPlayerData()->killNum, 3);
        // Restart: a fresh record, and the clock starts again in time-limited games only.
        KillUser();
        Frames(60);
        // Read while the death still holds the game paused, so the restart alone could change it.
        const int before = game->m_frameIndex;
        game->m_pause = false;
        game->RestartPlayer();
        EXPECT_EQ(gm.getUserPlayerData()->killNum, 0);
        ASSERT_NE(gm.GetPlayer(1), nullptr);
        EXPECT_EQ(gm.GetPlayer(1)->getExp(), Constants::SNAKE_INIT_NODES);
        if (timed) {
            EXPECT_EQ(game->m_frameIndex, 0);
            Frames(1);
            EXPECT_EQ(game->GetRemainTime(), 299);
            // The map remembers a frame number of its own, which must go back with the clock; an
            // old one would lie ahead of the frames that now count from 0.
            EXPECT_EQ(gm.getMap()->m_lastActionFrame, 0);
        } else {
            EXPECT_EQ(game->m_frameIndex, before);
            Frames(1);
            // The clock went on from just above frame 5000, and 5000 / 50 gives 100 whole seconds.
            EXPECT_EQ(game->GetElapsedTime(), 100);
        }
        module->StopGame();
    }
}

// Each duration is 10 seconds plus the level: 0 gives 10, 10 gives 20, 3 gives 13 and 7 gives 17.
// Four different levels make a mix-up between the power-ups visible.
TEST_F(Session, PowerUpDurationsComeFromTheSkinsUpgradeLevels) {
    const int skin = PrefsManager::getSkinId();
    // Levels are stored per skin, so they are set for the skin in use, and before Start, which
    // fills the user's record from them.
    PrefsManager::SetMagnetLevel(skin, 0);
    PrefsManager::SetMagnifierLevel(skin, 10);
    PrefsManager::SetMulLevel(skin, 3);
    PrefsManager::SetSpeedUpLevel(skin, 7);
    auto game = Start(Data::GameMode::EndlessPVE);
    const Data::SnakeData& d = gm.getUserPlayerData()->snakeData;
    EXPECT_FLOAT_EQ(d.MAGNET_CD_SECOND, 10.0f);
    EXPECT_FLOAT_EQ(d.MAGNIFIER_CD_SECOND, 20.0f);
    EXPECT_FLOAT_EQ(d.MUL_CD_SECOND, 13.0f);
    EXPECT_FLOAT_EQ(d.SPEEDUP_CD_SECOND, 17.0f);
    EXPECT_EQ(d.m_experience, Constants::SNAKE_INIT_NODES);
    EXPECT_EQ(gm.getUserPlayerData()->name, UserManager::Instance().MainUserData()->name);
}

// A second arena is refused while the lobby's runs. The failed start must leave no game in the
// module and no input object, and the lobby must go on untouched.
TEST_F(Session, StartIsAbortedWhenTheArenaIsRefused) {
    gm.CreateGame(Data::GameParam{}, true);  // the lobby arena still runs
    ASSERT_TRUE(gm.IsRunning());
    EXPECT_FALSE(module->StartGame(Data::GameMode::EndlessPVE));
    EXPECT_EQ(module->GetCurrentGame(), nullptr);
    EXPECT_EQ(View::GameInput::Instance(), nullptr);
    EXPECT_TRUE(gm.IsLobby());
    const int lobbyFrame = gm.m_frameIndex;
    Frames(10);  // only the lobby's own step runs
    // The context must still carry the lobby's own frame number; a session left half started could
    // write another into it.
    EXPECT_EQ(gm.Context()->currentFrameIndex, gm.m_frameIndex);
    EXPECT_GT(gm.m_frameIndex, lobbyFrame);
}

TEST_F(Session, ModuleForgetsItsGameWhenTheGameStops) {
    auto game = Start(Data::GameMode::TimelimitPVE);
    Counts c;
    Listen(*game, c);
    game->Stop();  // the settlement's "back" stops the game directly
    EXPECT_EQ(module->GetCurrentGame(), nullptr);
    EXPECT_FALSE(gm.IsRunning());
    EXPECT_EQ(View::GameInput::Instance(), nullptr);
    game->Terminate();  // then terminates it: its handlers are gone
    EXPECT_EQ(c.end, 0);
    // Stop has dropped the context, so the Terminate after it had to manage without one.
    EXPECT_EQ(game->m_context, nullptr);
    // A new game starts cleanly afterwards.
    EXPECT_TRUE(module->StartGame(Data::GameMode::EndlessPVE));
    // `game` still keeps the old object alive, so its address cannot be reused and the comparison
    // really tells the two games apart.
    EXPECT_NE(module->GetCurrentGame(), game);
}

TEST_F(Session, AfterThreeGamesEachArenaEventReachesEachHandlerOnce) {
    // A map does not move its elements when others are added, so the references held by the
    // handlers stay valid.
    std::map<int, Counts> counts;
    // Keeps the stopped games alive, so a handler they left on the arena could still run and be
    // counted.
    std::shared_ptr<PVEGame> games[3];
    for (int i = 0; i < 3; ++i) {
        games[i] = Start(i == 1 ? Data::GameMode::TimelimitPVE : Data::GameMode::EndlessPVE);
        Listen(*games[i], counts[i]);
        if (i < 2) games[i]->Stop();
    }
    // Neither id is the user's 1, yet the running game must pass the kill on.
    gm.onPlayerKill(100, 101);
    gm.onMagnet(10);
    gm.onMagnifier(10);
    gm.onMul(10);
    gm.onSpeedUp(10);
    // Sorting raises the rank event, which the last counter checks.
    gm.SortTheSnakes();
    for (int i = 0; i < 3; ++i) {
        const Counts& c = counts[i];
        // Only the third game is still running; the two stopped ones must hear nothing.
        const int want = i == 2 ? 1 : 0;
        EXPECT_EQ(c.kill, want) << "game " << i;
        EXPECT_EQ(c.magnet, want) << "game " << i;
        EXPECT_EQ(c.magnifier, want) << "game " << i;
        EXPECT_EQ(c.mul, want) << "game " << i;
        EXPECT_EQ(c.speed, want) << "game " << i;
        EXPECT_EQ(c.rank, want) << "game " << i;
    }
    // Back home: the lobby's kills reach no game.
    module->StopGame();
    gm.CreateGame(Data::GameParam{}, true);
    gm.onPlayerKill(100, 101);
    EXPECT_EQ(counts[2].kill, 1);
    // Counts attached handlers, not calls: after StopGame none may remain on the arena or the
    // input.
    EXPECT_EQ(gm.onPlayerKill.Count(), 0u);
    EXPECT_EQ(gm.onPlayerRank.Count(), 0u);
    EXPECT_EQ(View::GameInput::OnVkey.Count(), 0u);
}

// The hand-over has two stages: the lobby's arena is released within the call, and the new game
// appears only in the frames after it.
TEST_F(Session, HomeHandOverReleasesTheLobbyAndShowsTheModeAFrameLater) {
    gm.CreateGame(Data::GameParam{}, true);
    PVEModule::EnterFromHome(Data::GameMode::TimelimitPVE);
    EXPECT_FALSE(gm.IsRunning());
    EXPECT_EQ(module->GetCurrentGame(), nullptr);
    Frames(2);
    auto game = module->GetCurrentGame();
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->IsTimelimited());
    EXPECT_FALSE(gm.IsLobby());
    // A message with something else than a single-player mode starts nothing.
    module->StopGame();
    // The argument is an int here and a string below, and neither has the type GameMode.
    ModuleManager::Instance().ShowModule(PVEModule::NAME, 2);
    ModuleManager::Instance().ShowModule(PVEModule::NAME, std::string("endless"));
    EXPECT_EQ(module->GetCurrentGame(), nullptr);
}

}  // namespace
