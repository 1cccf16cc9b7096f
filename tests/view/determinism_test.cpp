// Views never change a multiplayer arena: one seed and one key script give the same arena with
// no views, and with the real views rendering headless at 30 and at 144 frames a second.
#include <cmath>
#include <cstdint>
#include <memory>

#include "ViewTestSupport.h"
#include "arena/ArenaHash.h"
#include "view/HeadlessViews.h"
#include "view/ViewInterpolation.h"

namespace ViewTest {
namespace {

struct Outcome {
    std::uint64_t hash = 0;
    long long rendered = 0;
    std::size_t viewsAtEnd = 0;
    int snakesCreated = 0;
};

Outcome RunMultiplayer(double fps, int steps, bool interpolate = false) {
    Outcome out;
    View::ViewInterpolation::SetEnabled(interpolate);
    std::unique_ptr<View::HeadlessViews> views;
    if (fps > 0) views = std::make_unique<View::HeadlessViews>();
    GameManager& gm = GameManager::Instance();
    ResetManager(gm);
    Constants::loadingInit = false;  // growth spread over frames: the arena's own clock in multiplayer
    EXPECT_TRUE(gm.LoadConfigTables());

    constexpr std::uint32_t players[] = {1, 2, 3, 4};
    for (std::uint32_t id : players) {
        auto data = gm.NewPlayerData();
        data->id = id;
        data->name = "P" + std::to_string(id);
        data->snakeData.id = static_cast<int>(id * 7 % 38);
        data->snakeData.setCfg(gm.skinCfg.getSkinDataById(data->snakeData.id));
        gm.RegPlayerData(data);
    }
    Data::GameParam param;
    param.mode = Data::GameMode::EndlessPVP;
    param.randSeed = 4242;
    gm.CreateGame(param, false);

    // A fixed key script: every player turns every 23 to 50 steps, boosts now and then, and is
    // created again every 300 steps if it died.
    std::uint32_t lcg = 12345;
    auto next = [&] {
        lcg = lcg * 1664525u + 1013904223u;
        return lcg >> 8;
    };
    const float frameTime = fps > 0 ? static_cast<float>(1.0 / fps) : 0.0f;
    for (int step = 1; step <= steps; ++step) {
        gm.EnterFrame(step);
        for (std::uint32_t id : players) {
            if (step % 300 == 1 && !gm.GetPlayer(id)) {
                gm.InputVKey(Data::GameVKey::CreatePlayer, 0, id);
                ++out.snakesCreated;
            }
            if ((step + static_cast<int>(id) * 11) % (23 + static_cast<int>(id) * 9) == 0) {
                const float a = static_cast<float>(next() % 3600) * 0.1f * 0.0174533f;
                gm.InputVKey(Data::GameVKey::MoveX, std::cos(a), id);
                gm.InputVKey(Data::GameVKey::MoveY, std::sin(a), id);
                gm.InputVKey(Data::GameVKey::SpeedUp, next() % 5 == 0 ? 6.0f : 3.0f, id);
            }
        }
        if (views) {
            // The rendered frames that fall into this step's 20 ms.
            while (static_cast<double>(out.rendered + 1) / fps <= step * 0.02 + 1e-9) {
                gm.RenderFrame(frameTime);
                views->RenderFrame(frameTime);
                ++out.rendered;
            }
        }
    }
    out.hash = HashArena(gm);
    out.viewsAtEnd = View::ViewFactory::MappedCount();
    gm.ReleaseGame();
    views.reset();
    View::ViewInterpolation::SetEnabled(false);
    return out;
}

TEST(MultiplayerDeterminism, ViewsAtAnyRateLeaveTheArenaAsItIs) {
    constexpr int STEPS = 3000;  // one minute of arena time
    const Outcome none = RunMultiplayer(0, STEPS);
    const Outcome slow = RunMultiplayer(30, STEPS);
    const Outcome fast = RunMultiplayer(144, STEPS);
    EXPECT_GT(none.snakesCreated, 4);  // snakes died and came back
    EXPECT_EQ(slow.rendered, 30 * STEPS / 50);
    EXPECT_EQ(fast.rendered, 144 * STEPS / 50);
    EXPECT_GT(slow.viewsAtEnd, 100u);  // the views really drew the arena
    EXPECT_EQ(none.viewsAtEnd, 0u);
    EXPECT_EQ(slow.hash, none.hash);
    EXPECT_EQ(fast.hash, none.hash);
    // Views drawn between steps (every node view takes its start place before each step).
    const Outcome smoothSlow = RunMultiplayer(30, STEPS, true);
    const Outcome smoothFast = RunMultiplayer(144, STEPS, true);
    EXPECT_GT(smoothFast.viewsAtEnd, 100u);
    EXPECT_EQ(smoothSlow.hash, none.hash);
    EXPECT_EQ(smoothFast.hash, none.hash);
}

}  // namespace
}  // namespace ViewTest
