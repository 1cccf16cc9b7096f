// The client side without a network: the frame controller's speed decisions and the manager's
// frame buffer, state commands and local mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPFrameController.h"
#include "network/lockstep/FSPManager.h"
#include "network/lockstep/FSPRecords.h"

namespace {

using namespace Tarn::Network::FSPLite;
using Tarn::Network::FSPLite::Client::FSPFrameController;
using Tarn::Network::FSPLite::Client::FSPManager;

// Checks the client half of lockstep by feeding frames in by hand. The controller tests give a
// newest and a current frame number and read how many frames the next step should run. The manager
// tests pass server frames to AddServerFrame, advance with EnterFrame, and compare the recorded
// frames and events in order. Server frame n becomes client frame 2n, with an empty step between,
// which explains most of the numbers below. The last two tests use local mode, where the manager
// makes its own frames from what is sent.
FSPFrameController DefaultController() {
    FSPFrameController ctrl;
    ctrl.Start(FSPParam());
    return ctrl;
}

TEST(FrameController, SpeedAtNewestAndCurrentFrame) {
    // With the default parameters d is newest - current - 1, so 120 and 10 give 109. The rows lie
    // close to the limits: 109 runs 8 frames and exactly 100 runs 2, while d = 2 speeds up and d =
    // 1 does not.
    struct Case {
        int newest, current, speed;
        bool speedUp;
    } cases[] = {
        {120, 10, 8, true},  // d = 109: far behind
        {111, 10, 2, true},  // d = 100: not above 100
        {30, 10, 2, true},   // d = 19
        {12, 10, 1, false},  // d = 1: not below multiple - 1
        {13, 10, 2, true},   // d = 2: piling up
    };
    for (const Case& c : cases) {
        // A new controller for each row, so that a pause or a skip counter from one row cannot
        // affect the next.
        FSPFrameController ctrl = DefaultController();
        ctrl.AddFrameId(c.newest);
        EXPECT_EQ(ctrl.GetFrameSpeed(c.current), c.speed) << c.newest << "/" << c.current;
        EXPECT_EQ(ctrl.IsInSpeedUp(), c.speedUp) << c.newest << "/" << c.current;
    }
}

TEST(FrameController, SpeedUpOffRunsTheDefault) {
    FSPParam param;
    param.set_enablespeedup(false);
    FSPFrameController ctrl;
    ctrl.Start(param);
    // The same distance that gives speed 8 in the first row of the table above, so only the
    // switched-off option can explain the 1.
    ctrl.AddFrameId(120);
    EXPECT_EQ(ctrl.GetFrameSpeed(10), 1);
    EXPECT_FALSE(ctrl.IsInSpeedUp());
}

TEST(FrameController, PausesWhenCaughtUpAndResumesAStepAfterTheReserveIsBack) {
    FSPFrameController ctrl = DefaultController();
    // The newest frame equals the current one, so nothing is left to run and the pause begins.
    ctrl.AddFrameId(10);
    EXPECT_EQ(ctrl.GetFrameSpeed(10), 0);
    EXPECT_TRUE(ctrl.IsInBuffing());
    EXPECT_EQ(ctrl.GetFrameSpeed(10), 0);  // still nothing new
    EXPECT_TRUE(ctrl.IsInBuffing());
    ctrl.AddFrameId(12);
    EXPECT_EQ(ctrl.GetFrameSpeed(10), 0);  // the pause ends in this step ...
    EXPECT_FALSE(ctrl.IsInBuffing());
    EXPECT_EQ(ctrl.GetFrameSpeed(10), 1);  // ... and frames run from the next one
}

TEST(FrameController, ReserveDelaysTheEndOfAPause) {
    FSPParam param;
    param.set_framebuffersize(4);
    FSPFrameController ctrl;
    ctrl.Start(param);
    ctrl.AddFrameId(10);
    EXPECT_EQ(ctrl.GetFrameSpeed(10), 0);
    ctrl.AddFrameId(14);  // 14 - 10 - 4 = 0: not yet
    EXPECT_EQ(ctrl.GetFrameSpeed(10), 0);
    EXPECT_TRUE(ctrl.IsInBuffing());
    // 16 - 10 - 4 = 2 is above zero, so the reserve is back. The step that ends the pause still
    // returns 0, as in the test before.
    ctrl.AddFrameId(16);
    EXPECT_EQ(ctrl.GetFrameSpeed(10), 0);
    EXPECT_FALSE(ctrl.IsInBuffing());
}

TEST(FrameController, ShortOfFramesSkipsOneStepInFifteen) {
    // newest 12, current 11: d = 0 < multiple - 1. The counter starts at 0 here, so the first
    // step already runs it down; then one step in 15 runs nothing.
    FSPFrameController ctrl = DefaultController();
    ctrl.AddFrameId(12);
    std::vector<int> speeds;
    // Each call counts as one step and changes the counter, so the speeds are collected once and
    // compared afterwards. In 31 steps the skip falls on 0, 15 and 30, which shows two full
    // periods.
    for (int i = 0; i < 31; ++i) speeds.push_back(ctrl.GetFrameSpeed(11));
    for (int i = 0; i < 31; ++i) EXPECT_EQ(speeds[i], i % 15 == 0 ? 0 : 1) << "step " << i;

    // With current 10 (d = 1) every step runs one frame.
    FSPFrameController steady = DefaultController();
    steady.AddFrameId(12);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(steady.GetFrameSpeed(10), 1) << "step " << i;
}

// --- FSPManager without transport: frames are fed as the client would deliver them.

FSPFrame Frame(int id, std::initializer_list<std::pair<int, int>> keys, std::uint32_t player = 0) {
    FSPFrame frame;
    SetFrameId(frame, id);
    // One player id is used for all keys of a frame; a key from someone else has to be added
    // separately.
    for (auto [vkey, arg] : keys) SetVKey(*frame.add_vkeys(), vkey, arg, player);
    return frame;
}

struct ManagerFixture : ::testing::Test {
    FSPManager manager;
    std::vector<std::string> executed;  // "id:frame text" or "id:-"
    std::vector<std::string> events;

    void SetUp() override {
        FSPParam param;
        param.set_host("");  // no server: the client stays closed
        param.set_sid(2);
        manager.Start(param, 2);
        Listen();
    }
    void Listen() {
        manager.SetFrameListener([this](std::int32_t id, const FSPFrame* frame) {
            // A null frame is a step without a server frame and is recorded as "-", so the lists
            // show the empty steps in their place.
            executed.push_back(std::to_string(id) + ":" + (frame ? ToString(*frame) : "-"));
        });
        manager.onRoundBegin.Add([this](std::int32_t arg) { events.push_back("RoundBegin " + std::to_string(arg)); });
        manager.onRoundEnd.Add([this](std::int32_t arg) { events.push_back("RoundEnd " + std::to_string(arg)); });
        manager.onGameEnd.Add([this](std::int32_t arg) { events.push_back("GameEnd " + std::to_string(arg)); });
        manager.onGameExit.Add([this](std::uint32_t id) { events.push_back("GameExit " + std::to_string(id)); });
    }
};

TEST_F(ManagerFixture, ServerFrameBecomesClientFrameTimesMultiple) {
    manager.AddServerFrame(Frame(5, {{11, 100}}, 3));
    // Server frame 5 becomes client frame 10. The locked frame is 11, because the empty step after
    // it can run without waiting for server frame 6.
    EXPECT_EQ(manager.ClientLockedFrame(), 11);
    EXPECT_EQ(manager.FrameController()->NewestFrameId(), 10);
}

TEST_F(ManagerFixture, StepsRunNumberedFramesAndEmptyStepsBetween) {
    // Nothing is left to run, so this state frame is executed inside AddServerFrame: the event is
    // there before the first EnterFrame.
    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::ROUND_BEGIN, 1}}));
    ASSERT_EQ(events, std::vector<std::string>{"RoundBegin 1"});
    EXPECT_EQ(manager.GameState(), FSPGameState::RoundBegin);
    for (int id = 1; id <= 4; ++id) manager.AddServerFrame(Frame(id, {{11, id}}, 1));
    // More steps than the eight client frames need, so the manager must stop at 8 by itself.
    for (int i = 0; i < 10; ++i) manager.EnterFrame();
    const std::vector<std::string> expected = {
        "0:{frameId:0, vkeys:[{vkey:101,arg:1,playerIdOrClientFrameId:0}]}", "1:-",
        "2:{frameId:2, vkeys:[{vkey:11,arg:1,playerIdOrClientFrameId:1}]}",  "3:-",
        "4:{frameId:4, vkeys:[{vkey:11,arg:2,playerIdOrClientFrameId:1}]}",  "5:-",
        "6:{frameId:6, vkeys:[{vkey:11,arg:3,playerIdOrClientFrameId:1}]}",  "7:-",
        "8:{frameId:8, vkeys:[{vkey:11,arg:4,playerIdOrClientFrameId:1}]}",
    };
    // Caught up with the newest frame: the client pauses there; frame 9 runs once 10 is known.
    EXPECT_EQ(executed, expected);
    EXPECT_TRUE(manager.FrameController()->IsInBuffing());
    manager.AddServerFrame(Frame(5, {}));
    // Server frame 5 is client frame 10. One step only ends the pause, so more than two calls are
    // needed for 9 and 10.
    for (int i = 0; i < 4; ++i) manager.EnterFrame();  // the pause ends, then 9 and 10 run
    // Stops the test before the two lookups below could read past the end of the list.
    ASSERT_GE(executed.size(), expected.size() + 2);
    EXPECT_EQ(executed[expected.size()], "9:-");
    EXPECT_EQ(executed[expected.size() + 1], "10:{frameId:10, vkeys:[]}");
}

TEST_F(ManagerFixture, RoundBeginExecutesOnArrivalAndEmptiesTheBuffer) {
    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::ROUND_BEGIN, 1}}));
    manager.AddServerFrame(Frame(1, {}));
    manager.EnterFrame();
    manager.EnterFrame();
    // The client has now played everything it received, client frame 2 being server frame 1. That
    // is why the next ROUND_BEGIN need not wait.
    ASSERT_EQ(manager.CurrentFrameIndex(), 2);
    executed.clear();
    events.clear();

    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::ROUND_BEGIN, 3}}));
    EXPECT_EQ(events, std::vector<std::string>{"RoundBegin 3"});
    EXPECT_EQ(manager.GameState(), FSPGameState::RoundBegin);
    EXPECT_EQ(manager.CurrentFrameIndex(), 0);
    // Back to the value for server frame 0: 0 * 2 + 1 = 1. Had anything of the old round stayed,
    // this would still be 3.
    EXPECT_EQ(manager.ClientLockedFrame(), 1);
    EXPECT_EQ(executed.size(), 1u);
}

TEST_F(ManagerFixture, StateFrameWaitsForTheRoundsLastFrames) {
    // A client that is behind receives the round's last frames and ROUND_END together: it runs
    // the frames first, so every client ends the round on the same frames.
    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::ROUND_BEGIN, 1}}));
    manager.AddServerFrame(Frame(1, {{11, 1}}, 1));
    manager.AddServerFrame(Frame(2, {{11, 2}}, 1));
    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::ROUND_END, 1}}));
    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::ROUND_BEGIN, 2}}));
    // Both rounds have a server frame 1, and both become client frame 2. The later one must be
    // held back, or it would replace input of the first round that has not run yet.
    manager.AddServerFrame(Frame(1, {{11, 9}}, 1));
    // Only the first ROUND_BEGIN ran on arrival; the frames behind it keep the later state frames
    // waiting.
    EXPECT_EQ(events, std::vector<std::string>{"RoundBegin 1"});
    for (int i = 0; i < 10; ++i) manager.EnterFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"RoundBegin 1", "RoundEnd 1", "RoundBegin 2"}));
    // ROUND_END follows client frame 4 directly, without the empty step 5. The arguments 1 and 2
    // of the first round come before the 9 of the second, and the frame ids restart at 0 in
    // between.
    const std::vector<std::string> expected = {
        "0:{frameId:0, vkeys:[{vkey:101,arg:1,playerIdOrClientFrameId:0}]}",
        "1:-",
        "2:{frameId:2, vkeys:[{vkey:11,arg:1,playerIdOrClientFrameId:1}]}",
        "3:-",
        "4:{frameId:4, vkeys:[{vkey:11,arg:2,playerIdOrClientFrameId:1}]}",
        "0:{frameId:0, vkeys:[{vkey:106,arg:1,playerIdOrClientFrameId:0}]}",
        "0:{frameId:0, vkeys:[{vkey:101,arg:2,playerIdOrClientFrameId:0}]}",
        "1:-",
        "2:{frameId:2, vkeys:[{vkey:11,arg:9,playerIdOrClientFrameId:1}]}",
    };
    EXPECT_EQ(executed, expected);
}

TEST_F(ManagerFixture, GameExitAndGameEndRaiseTheirEvents) {
    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::ROUND_BEGIN, 1}}));
    FSPFrame exit = Frame(1, {});
    // The key has argument 0 and player 3, and the event reports 3: GAME_EXIT passes on who left,
    // not the argument.
    SetVKey(*exit.add_vkeys(), FSPVKeyBase::GAME_EXIT, 0, 3);
    manager.AddServerFrame(exit);
    // Two steps bring the client to frame 2, where the exit key sits. Caught up again, it runs the
    // GAME_END that follows on arrival.
    manager.EnterFrame();
    manager.EnterFrame();
    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::GAME_END, 2}}));
    EXPECT_EQ(events, (std::vector<std::string>{"RoundBegin 1", "GameExit 3", "GameEnd 2"}));
    EXPECT_EQ(manager.GameState(), FSPGameState::GameEnd);
}

TEST_F(ManagerFixture, StopInsideAnEventEndsTheStep) {
    manager.AddServerFrame(Frame(0, {{FSPVKeyBase::ROUND_BEGIN, 1}}));
    // GAME_END comes first and another key follows it, so Stop is called while the frame still has
    // a key to handle.
    manager.AddServerFrame(Frame(1, {{FSPVKeyBase::GAME_END, 0}, {11, 1}}));
    manager.onGameEnd.Add([this](std::int32_t) { manager.Stop(); });
    // The loop goes on after the stop on purpose: EnterFrame has to cope with a manager that is no
    // longer running.
    for (int i = 0; i < 4; ++i) manager.EnterFrame();
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(manager.GameState(), FSPGameState::None);
    EXPECT_EQ(manager.ToDebugString(), "");
}

TEST_F(ManagerFixture, DebugTextAndSendsAfterStop) {
    EXPECT_EQ(manager.ToDebugString(),
              "NewestFrameId:0; PlayedFrameId:0; IsInBuffing:False; IsInSpeedUp:False; FrameBufferSize:0; ");
    manager.Stop();
    EXPECT_EQ(manager.Client(), nullptr);
    manager.SendFSP(11, 1);  // nothing to send with: no effect, no crash
    manager.EnterFrame();
    EXPECT_TRUE(executed.empty());
}

TEST(FSPManagerLocal, RunsOneFramePerStepUntilMaxFrame) {
    FSPManager manager;
    FSPParam param;
    param.set_uselocal(true);
    param.set_sid(1);
    manager.Start(param, 1);
    std::vector<std::pair<int, std::string>> keyed;
    int steps = 0;
    manager.SetFrameListener([&](std::int32_t id, const FSPFrame* frame) {
        ++steps;
        if (frame) keyed.emplace_back(id, ToString(*frame));
        // Sent from within step 5, the key must land in frame 6, because frame 5 is already being
        // run.
        if (id == 5) manager.SendFSP(11, 5000);
    });
    // One call more than the default limit of 1800 frames. The extra call must neither reach the
    // listener nor move the index.
    for (int i = 0; i < 1801; ++i) manager.EnterFrame();
    EXPECT_EQ(steps, 1800);
    EXPECT_EQ(manager.CurrentFrameIndex(), 1800);
    // A single frame carries keys; the other 1799 steps pass null to the listener.
    ASSERT_EQ(keyed.size(), 1u);
    EXPECT_EQ(keyed[0].first, 6);
    EXPECT_EQ(keyed[0].second, "{frameId:6, vkeys:[{vkey:11,arg:5000,playerIdOrClientFrameId:1}]}");
}

TEST(FSPManagerLocal, OwnRoundBeginRestartsTheCount) {
    FSPManager manager;
    FSPParam param;
    param.set_uselocal(true);
    // A low limit, so that the run after the restart reaches it in a few steps.
    param.set_maxframeid(10);
    manager.Start(param, 1);
    int rounds = 0;
    manager.onRoundBegin.Add([&](std::int32_t) { ++rounds; });
    for (int i = 0; i < 3; ++i) manager.EnterFrame();
    // The index is 3 here, so both keys are meant for frame 4. Running it handles the round begin,
    // which sets the index back to 0.
    manager.SendRoundBegin();
    manager.SendFSP(12, 1);  // same target frame: collected into the same local frame
    manager.EnterFrame();
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(manager.GameState(), FSPGameState::RoundBegin);
    EXPECT_EQ(manager.CurrentFrameIndex(), 0);
    // Twenty steps are more than the limit needs. The index ends at 10, counted from the restart,
    // so the three frames before it use up none of the new round.
    for (int i = 0; i < 20; ++i) manager.EnterFrame();
    EXPECT_EQ(manager.CurrentFrameIndex(), 10);
}

}  // namespace
