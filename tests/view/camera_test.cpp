// The arena camera: following the focused head, zoom steps, the magnifier, release.
#include "ViewTestSupport.h"

namespace ViewTest {
namespace {

using View::GameCamera;

// Fixture that starts a multiplayer game on top of the shared set-up and picks up the arena camera
// that comes with it. Tests set a target size and count rendered frames, or move a snake and
// compare positions.
class CameraTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        StartGame(Data::GameMode::EndlessPVP);
        Frames(1);
        cam = GameCamera::Current();
        ASSERT_NE(cam, nullptr);
        ASSERT_EQ(GameCamera::MainCamera(), camera);
    }
    // Rendered frames until the zoom is over (at most `limit`).
    int FramesToSettle(int limit = 100) {
        // The limit turns a zoom that never ends into a wrong count instead of an endless loop.
        int n = 0;
        while (cam->sizeChangeNow && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
    GameCamera* cam = nullptr;
};

TEST_F(CameraTest, ZoomsTwoUnitsPerRenderedFrame) {
    struct Case {
        float from, to;
        int frames;
    };
    // The last step is cut short at the target: 300 to 340 is 40 units in 20 frames, 300 to 303
    // goes 2 and then 1, and 341 to 340 lands in one. With nothing to change, one frame still ends
    // the zoom.
    const Case cases[] = {{300, 340, 20}, {341, 340, 1}, {340, 300, 20}, {300, 303, 2}, {300, 300, 1}};
    for (const Case& c : cases) {
        camera->orthographicSize = c.from;
        cam->setCameraSize(c.to);
        Frames(1);
        // One-frame cases are already at their target here, so a full step of two cannot be
        // expected of them.
        if (c.frames > 1) {
            EXPECT_FLOAT_EQ(camera->orthographicSize, c.from + (c.to > c.from ? 2.0f : -2.0f));
        }
        // The 1 is the frame already rendered above.
        const int frames = 1 + FramesToSettle();
        EXPECT_EQ(frames, c.frames) << c.from << " -> " << c.to;
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.to);
    }
}

TEST_F(CameraTest, TheMagnifierZoomsOutAndBackInSteps) {
    EXPECT_FLOAT_EQ(cam->cameraDefaultSize, 300.0f);
    gm.isPlayerMagnifier(10);
    EXPECT_EQ(FramesToSettle(), 20);
    EXPECT_FLOAT_EQ(camera->orthographicSize, Constants::MAGNIFIER_CAMERA_SIZE);
    gm.PlayerMagnifierEnd();
    EXPECT_EQ(FramesToSettle(), 20);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 300.0f);

    // A death snaps back at once.
    cam->setCameraSize(340);
    // Five frames bring the size to 310, so the reset is tried in the middle of a zoom.
    Frames(5);
    cam->resetCameraSizeNow();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 300.0f);
    EXPECT_FALSE(cam->sizeChangeNow);
}

TEST_F(CameraTest, FollowsTheFocusedHeadAndStaysWhileItIsGone) {
    // Chosen before the snakes exist. Player 1 stands far off, so following the wrong head would
    // show.
    GameCamera::FocusPlayerId = 2;
    Place(1, {600, 600});
    SnakePlayer* focus = Place(2, {2000, 1200});
    Step(10);
    Frames(1);
    // Kept as a value, because the snake is released below and must not be read after that.
    const Engine::Vector2 head = ViewPoint(focus->Head()->Position());
    EXPECT_NEAR(camera->transform()->position().x, head.x, 1e-3f);
    EXPECT_NEAR(camera->transform()->position().y, head.y, 1e-3f);

    gm.ReleasePlayer(2);
    Step(10);
    Frames(3);
    EXPECT_NEAR(camera->transform()->position().x, head.x, 1e-3f);
    EXPECT_NEAR(camera->transform()->position().y, head.y, 1e-3f);
    // The focus is static and would carry over into later tests.
    GameCamera::FocusPlayerId = 1;
}

TEST_F(CameraTest, ReleaseGivesTheCameraItsSizeBack) {
    cam->setCameraSize(340);
    // Moves the size to 308, so that getting 300 back proves something.
    Frames(4);
    ASSERT_GT(camera->orthographicSize, 300.0f);
    GameCamera::Release();
    EXPECT_EQ(GameCamera::Current(), nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 300.0f);
    // Current() is empty at once, but the component is only checked for after a frame, when its
    // removal has taken effect.
    Frames(1);
    EXPECT_EQ(camera->GetComponent<GameCamera>(), nullptr);
    // A new game in the same frame gets a fresh camera component.
    EXPECT_NE(GameCamera::Create(), nullptr);
}

TEST_F(CameraTest, WithoutACameraThereIsNoFollowing) {
    GameCamera::Release();
    Engine::GameObject::Destroy(camera->gameObject());
    Frames(1);
    EXPECT_EQ(GameCamera::Create(), nullptr);
}

TEST_F(CameraTest, TheLobbyCameraStartsAtTheCentre) {
    // Moved away first, so that the centre cannot be found there by chance.
    camera->transform()->localPosition = {500, 500};
    // SetUp has already started a multiplayer game, which must end before the lobby is created.
    gm.ReleaseGame();
    StartGame(Data::GameMode::EndlessPVE, 1, /*lobby=*/true);
    EXPECT_EQ(camera->transform()->position(), Engine::Vector2(0, 0));
}

}  // namespace
}  // namespace ViewTest
