// The map object: both backgrounds load on later frames and cover the map; the default one
// fades out over the sea one once the user's snake is big.
#include "Engine/SpriteRenderer.h"
#include "ViewTestSupport.h"
#include "view/VMap.h"

namespace ViewTest {
namespace {

class MapViewTest : public ViewFixture {
protected:
    // Rendered frames at 60 a second, with the arena stepped as the engine would (50 a second).
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            gm.RenderFrame(1.0f / 60);
            if (i % 6 != 5) Step(1);
            Frames(1);
        }
    }
    View::VMap* Map() { return View::ArenaViews::Instance().MapObject()->GetComponent<View::VMap>(); }
};

TEST_F(MapViewTest, BothBackgroundsCoverTheMapAndTheSeaWaitsHidden) {
    StartGame();
    View::VMap* map = Map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapbg(), nullptr);  // asynchronous: not in the frame of the request
    Frames(4);
    ASSERT_NE(map->mapbg(), nullptr);
    ASSERT_NE(map->mapSeabg(), nullptr);
    EXPECT_FALSE(map->mapSeabg()->gameObject()->activeSelf());
    EXPECT_GT(map->mapbg()->tileCount(), 50);
    // The tiles reach the map's edges (view coordinates: the map's centre is the origin).
    float minX = 1e9f, maxX = -1e9f;
    for (auto* r : map->mapbg()->gameObject()->GetComponentsInChildren<Engine::SpriteRenderer>()) {
        minX = std::min(minX, r->worldBounds().xMin());
        maxX = std::max(maxX, r->worldBounds().xMax());
    }
    EXPECT_NEAR(minX, -Constants::MAP_WIDTH / 2, 1.0f);
    EXPECT_NEAR(maxX, Constants::MAP_WIDTH / 2, 1.0f);
}

TEST_F(MapViewTest, TheDefaultGroundFadesOverTheSeaWhenTheUserIsBig) {
    Constants::loadingInit = false;  // no computer snakes all at once
    StartGame();
    Place(1, {1500, 1000}, 3500);
    Play(6);
    View::VMap* map = Map();
    ASSERT_NE(map->mapbg(), nullptr);
    ASSERT_NE(map->mapSeabg(), nullptr);
    Play(60);  // about one second of the ten-second fade
    EXPECT_TRUE(map->mapSeabg()->gameObject()->activeSelf());
    const float alpha = map->mapbg()->tint().a;
    EXPECT_LT(alpha, 0.95f);
    EXPECT_GT(alpha, 0.8f);
    EXPECT_NEAR(alpha, gm.getMap()->DefaultBgAlpha(), 1e-6f);
}

}  // namespace
}  // namespace ViewTest
