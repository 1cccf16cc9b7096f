// The arena on the engine's headless loop: the lobby steps itself through the fixed-step
// listeners, and the rendered-frame parts run from the per-frame listeners.
#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "Engine/HeadlessScope.h"

namespace {

using namespace ArenaTest;

class EngineLoop : public ArenaFixture {};

TEST_F(EngineLoop, LobbyStepsItselfOnFixedStepsAndRendersOnFrames) {
    Engine::HeadlessScope scope;
    gm.SetUseEngineLoop(true);
    Constants::loadingInit = false;
    Data::GameParam param;
    gm.CreateGame(param, true);
    scope.RunFrames(120, 60);  // 2 s: 100 fixed steps
    EXPECT_NEAR(gm.m_frameIndex, 100, 2);
    EXPECT_EQ(gm.Context()->currentFrameIndex, gm.m_frameIndex);
    EXPECT_TRUE(gm.getMap()->Started());       // the map's start ran on a rendered frame
    EXPECT_EQ(gm.GetPlayerList().size(), 1u);  // one computer snake per 61 steps
    gm.ReleaseGame();
    const int steps = gm.m_frameIndex;
    scope.RunFrames(60, 60);
    EXPECT_EQ(gm.m_frameIndex, steps);  // released: the listener is gone
    // A game of a session is stepped by the session, not by the listener.
    StartGame(Data::GameMode::EndlessPVE);
    scope.RunFrames(60, 60);
    EXPECT_EQ(gm.Context()->currentFrameIndex, 0);
    EXPECT_TRUE(gm.getMap()->Started());  // rendered frames still reach the arena
    gm.ReleaseGame();
    gm.SetUseEngineLoop(false);
}

}  // namespace
