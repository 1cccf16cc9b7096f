// World drawing without a window: camera mapping, renderer bounds, particles, and the
// sprite factory's pictures.
#include <gtest/gtest.h>

#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Particles.h"
#include "Engine/SpriteFactory.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Transform.h"
#include "render/Painter.h"
#include "render/SceneRenderer.h"

using namespace Engine;

namespace {

TEST(CameraMapping, OrthographicSizeIsHalfTheVisibleHeight) {
    HeadlessScope scope(AppOptions{.width = 1280, .height = 720});
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->orthographicSize = 300;
    cam->transform()->localPosition = {100, -50};
    EXPECT_EQ(Camera::main(), cam);
    // The size of 300 is half the height, so 600 units fill 720 pixels: 1.2 pixels per unit.
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 720.0f / 600.0f);
    const Rect view = cam->visibleWorldRect();
    EXPECT_NEAR(view.height, 600, 1e-3f);
    // The width is not set anywhere; it follows from the height and the screen's aspect, about
    // 1066.7 units here.
    EXPECT_NEAR(view.width, 600 * 1280.0f / 720.0f, 1e-2f);
    EXPECT_NEAR(view.center().x, 100, 1e-3f);
    // The camera's own position must land in the middle of the 1280 x 720 screen.
    const Vector2 screenCenter = cam->WorldToScreenPoint({100, -50});
    EXPECT_NEAR(screenCenter.x, 640, 1e-3f);
    EXPECT_NEAR(screenCenter.y, 360, 1e-3f);
    // Round trips, also with the camera turned.
    cam->transform()->localRotation = 30;
    for (Vector2 p : {Vector2{0, 0}, Vector2{250, 80}, Vector2{-400, 300}}) {
        const Vector2 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    // Viewport coordinates give the middle as 0.5. The camera is still turned by 30 degrees here,
    // but it turns about its own position, so that point stays put.
    EXPECT_NEAR(cam->WorldToViewportPoint({100, -50}).x, 0.5f, 1e-5f);
}

TEST(CameraMapping, MainIsTheEnabledCameraWithTheLowestDepth) {
    HeadlessScope scope;
    auto* a = GameObject::Create("A")->AddComponent<Camera>();
    auto* b = GameObject::Create("B")->AddComponent<Camera>();
    // The second camera wins by its lower depth, although it was created later.
    b->depth = -1;
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
    // The count leaves out the disabled camera, as the choice of the main one does.
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST(SpriteRendererBounds, FollowSizeScaleRotationAndPivot) {
    HeadlessScope scope;
    // The local keeps the sprite alive for the whole test, as the renderer is handed only a raw
    // pointer.
    auto sprite = Sprite::Create(std::make_shared<Texture>(100, 50), 100, {0, 0});  // 1 x 0.5 units, pivot lower left
    auto* r = GameObject::Create("S")->AddComponent<SpriteRenderer>(sprite.get());
    r->transform()->localPosition = {10, 20};
    Rect b = r->worldBounds();
    EXPECT_NEAR(b.x, 10, 1e-5f);
    EXPECT_NEAR(b.width, 1, 1e-5f);
    EXPECT_NEAR(b.height, 0.5f, 1e-5f);
    r->transform()->localScale = {2, 2};
    r->transform()->localRotation = 90;
    b = r->worldBounds();
    // Scaled by 2 the sprite is 2 x 1. A quarter turn counterclockwise about its lower left corner
    // at (10, 20) lays the long side upwards, so x runs from 9 to 10 and y from 20 to 22.
    EXPECT_NEAR(b.xMin(), 9, 1e-4f);
    EXPECT_NEAR(b.yMax(), 22, 1e-4f);
    r->size = {3, 3};
    // An explicit size replaces the sprite's own, and drawnSize reports it without the scale of 2
    // that is still set on the transform.
    EXPECT_EQ(r->drawnSize(), (Vector2{3, 3}));
}

class ParticleTest : public ::testing::Test {
protected:
    HeadlessScope scope;
    // A fixed seed makes the random values repeat from run to run. Tests that need another seed
    // set it again afterwards.
    ParticleSystem* Make() {
        GameObject* go = GameObject::Create("Emitter");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->SetRandomSeed(42);
        return ps;
    }
};

TEST_F(ParticleTest, EmissionRateAndLifetimeSetTheCount) {
    ParticleSystem* ps = Make();
    ps->rateOverTime = 50;
    ps->startLifetime = 1.0f;
    scope.RunSeconds(0.5);
    // 50 per second for half a second gives 25; the tolerance of 1 allows for where the frame
    // boundaries fall.
    EXPECT_NEAR(ps->particleCount(), 25, 1);
    scope.RunSeconds(2);
    EXPECT_NEAR(ps->particleCount(), 50, 1);  // steady state: rate x lifetime
    // Lifetimes of half a second settle at 50 x 0.5 = 25. The two seconds that follow also give
    // particles born with the old lifetime time to die.
    ps->startLifetimeMultiplier = 0.5f;
    scope.RunSeconds(2);
    EXPECT_NEAR(ps->particleCount(), 25, 1);
    ps->Stop();
    // Longer than a full lifetime of one second, so whatever was alive at Stop has expired.
    scope.RunSeconds(1.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, ANonLoopingSystemStopsAfterItsDurationAndMaxParticlesCaps) {
    ParticleSystem* ps = Make();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 1000;
    ps->startLifetime = 10.0f;
    ps->maxParticles = 100;  // read at Awake: the default capacity stays 200 here
    scope.RunSeconds(2);
    EXPECT_FALSE(ps->isPlaying());
    // Half a second at 1000 per second would make 500, so the cap is what stops the count.
    // Lifetimes of 10 seconds outlast the run, which makes the number exact. The system no longer
    // plays, yet its particles live on until Clear.
    EXPECT_EQ(ps->particleCount(), 200);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, RateOverDistanceEmitsAsTheEmitterMoves) {
    ParticleSystem* ps = Make();
    ps->rateOverTime = 0;
    ps->rateOverDistance = 10;
    // With no rate over time, an emitter that stands still must emit nothing.
    scope.RunFrames(10);
    EXPECT_EQ(ps->particleCount(), 0);
    for (int i = 0; i < 10; ++i) {
        // Ten steps of 0.5 make 5 units, and 10 particles per unit make 50. A frame after each
        // step lets the system see the movement.
        ps->transform()->localPosition.x += 0.5f;
        scope.RunFrame();
    }
    EXPECT_NEAR(ps->particleCount(), 50, 1);
}

// Records what a frame draws instead of drawing it.
class RecordingDevice : public detail::Device {
public:
    // The texture is kept only as a pointer to compare, while the vertices are the recorder's own
    // copy.
    struct Draw {
        Texture* texture;
        std::vector<detail::Vertex> vertices;
    };
    int width() const override { return 1280; }
    int height() const override { return 720; }
    void Clear(const detail::IntRect&, Color) override {}
    void SetClip(const detail::IntRect*) override {}
    void DrawTriangles(Texture* t, const detail::Vertex* v, int n, const int*, int) override {
        // The vertices are copied, so they can be read after the call whatever becomes of the
        // caller's buffer. The indices are dropped, as the tests compare only textures and
        // vertices.
        draws.push_back({t, {v, v + n}});
    }
    std::vector<Draw> draws;
};

TEST_F(ParticleTest, TheSameSeedDrawsTheSameParticles) {
    GameObject::Create("Camera")->AddComponent<Camera>()->orthographicSize = 5;
    std::vector<std::vector<RecordingDevice::Draw>> runs;
    for (int run = 0; run < 2; ++run) {
        ParticleSystem* ps = Make();
        // No emission over time, so the six particles from Emit are the only ones drawn.
        ps->rateOverTime = 0;
        ps->startSpeed = {0.5f, 2.0f};
        ps->startSize = {0.1f, 0.4f};
        // Replaces the seed given in Make. Speed and size are ranges, so they depend on the random
        // sequence, and the second system must repeat it from the start.
        ps->SetRandomSeed(9);
        ps->Emit(6);
        ps->Simulate(0.25f);
        RecordingDevice device;
        detail::DrawFrame(device);
        runs.push_back(device.draws);
        // The first system has to be gone before the second run draws, or its particles would be
        // recorded along with the new ones.
        GameObject::Destroy(ps->gameObject());
        scope.RunFrame();
    }
    // Each particle arrives as a draw of its own. The sizes are asserted first because the loop
    // indexes both runs.
    ASSERT_EQ(runs[0].size(), 6u);
    ASSERT_EQ(runs[1].size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(runs[0][i].vertices[k].position, runs[1][i].vertices[k].position);
    EXPECT_NE(runs[0][0].vertices[0].position, runs[0][1].vertices[0].position);  // yet each particle differs
}

TEST(DrawList, SortingOrderDecidesAndWhatTheCameraCannotSeeIsSkipped) {
    HeadlessScope scope;
    GameObject::Create("Camera")->AddComponent<Camera>()->orthographicSize = 5;
    // Two separate textures, so that the recorded pointers tell which sprite was drawn.
    auto a = Sprite::Create(std::make_shared<Texture>(10, 10));
    auto b = Sprite::Create(std::make_shared<Texture>(10, 10));
    auto* top = GameObject::Create("Top")->AddComponent<SpriteRenderer>(a.get());
    // Created first but ordered last, so creation order alone would give the wrong result.
    top->sortingOrder = 10;
    auto* bottom = GameObject::Create("Bottom")->AddComponent<SpriteRenderer>(b.get());
    bottom->sortingOrder = -3;
    auto* far = GameObject::Create("Far")->AddComponent<SpriteRenderer>(b.get());
    // The view reaches only 5 units up and down from the origin, so x = 100 lies far outside it.
    far->transform()->localPosition = {100, 0};
    RecordingDevice device;
    detail::DrawFrame(device);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].texture, b->texture());
    EXPECT_EQ(device.draws[1].texture, a->texture());
    EXPECT_TRUE(top->isVisible());
    EXPECT_FALSE(far->isVisible());
    // A camera that does not see the layer skips the renderer.
    top->gameObject()->layer = 3;
    // Clears bit 3 of the mask, the layer the top sprite was just moved to; the bottom one is
    // still drawn.
    Camera::main()->cullingMask = ~(1u << 3);
    // The recorder only ever appends, so the first frame's draws must go before the second is
    // counted.
    device.draws.clear();
    detail::DrawFrame(device);
    EXPECT_EQ(device.draws.size(), 1u);
}

TEST(SpriteCanvasPixels, ShapesAreAntiAliasedAndBlended) {
    SpriteCanvas c(64, 64);
    // Centred on 32 with a radius of 20.25, the circle ends at x = 52.25, a quarter of the way
    // into pixel 52. That pixel is therefore partly covered.
    c.FillCircle({32, 32}, 20.25f, Color::FromRGBA8(255, 0, 0));
    // Pixels read as red, green, blue, alpha from the highest byte to the lowest, so masking with
    // 0xFF gives the alpha.
    EXPECT_EQ(c.GetPixel(32, 32), 0xFF0000FFu);
    EXPECT_EQ(c.GetPixel(2, 2) & 0xFF, 0u);
    const std::uint32_t edge = c.GetPixel(52, 32) & 0xFF;  // the pixel the rim runs through
    EXPECT_GT(edge, 0u);
    EXPECT_LT(edge, 255u);
    // Half-transparent blue over red mixes; Atop keeps the circle's outline.
    c.FillRect({0, 28, 64, 8}, Color::FromRGBA8(0, 0, 255, 128));
    // An alpha of 128 keeps 127/255 of the red and adds 128 of blue. Outside the circle nothing
    // lies beneath, so the alpha there is just the 128 of the paint.
    const std::uint32_t mixed = c.GetPixel(32, 31);
    EXPECT_NEAR(static_cast<int>(mixed >> 24), 127, 2);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 128, 2);
    EXPECT_EQ(c.GetPixel(2, 31) & 0xFF, 128u);
    SpriteCanvas d(64, 64);
    d.FillCircle({32, 32}, 20, Color::white());
    d.Stripes(0, 8, 4, Color::black());
    EXPECT_EQ(d.GetPixel(2, 2) & 0xFF, 0u);  // nothing painted outside the circle
    EXPECT_EQ(d.GetPixel(32, 32) & 0xFF, 255u);
}

TEST(SpriteCanvasPixels, GradientsRunFromOneColourToTheOther) {
    SpriteCanvas c(100, 10);
    c.LinearGradient({0, 0, 100, 10}, Color::black(), Color::white(), 0);  // left to right
    EXPECT_LT(c.GetPixel(0, 5) >> 24, 5u);
    EXPECT_GT(c.GetPixel(99, 5) >> 24, 250u);
    // The middle of pixel 50 is at 50.5 of 100, which gives about 129. One channel is enough to
    // check, as the gradient is grey.
    EXPECT_NEAR(static_cast<int>(c.GetPixel(50, 5) >> 24), 128, 3);
}

TEST(SpriteCanvasPixels, TexturesStoreTheTopRowFirstAndSpritesKnowTheirSize) {
    SpriteCanvas c(10, 20);
    c.FillRect({0, 15, 10, 5}, Color::FromRGBA8(0, 255, 0));  // the top quarter (y up)
    auto tex = c.ToTexture();
    // The canvas counts rows upwards and the texture downwards: canvas rows 15 to 19 become
    // texture rows 4 to 0, so the green is at row 0 and row 19 stays empty.
    EXPECT_EQ(tex->GetPixel(5, 0), 0x00FF00FFu);
    EXPECT_EQ(tex->GetPixel(5, 19), 0u);
    auto sprite = c.ToSprite(10);
    // At 10 pixels per unit, 10 x 20 pixels make 1 x 2 units.
    EXPECT_EQ(sprite->size(), (Vector2{1, 2}));
    EXPECT_EQ(sprite->width(), 1.0f);
}

TEST(SpriteCanvasPixels, OutlineSurroundsTheShape) {
    SpriteCanvas c(40, 40);
    c.FillCircle({20, 20}, 10, Color::white());
    // The circle ends at radius 10 and the outline at 13. The pixel 11 to the right lies inside
    // that band, the one 16 to the right lies beyond it, and the centre keeps its white.
    c.Outline(3, Color::black());
    EXPECT_EQ(c.GetPixel(20, 20), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetPixel(20 + 11, 20) >> 8, 0u);      // black
    EXPECT_GT(c.GetPixel(20 + 11, 20) & 0xFF, 240u);  // and (nearly) opaque
    EXPECT_EQ(c.GetPixel(20 + 16, 20) & 0xFF, 0u);
}

TEST(SpriteCanvasPixels, PanelsAreNineSlicedAtTheirCorners) {
    auto panel = SpriteFactory::RoundedPanel(64, 64, 16, Color::white());
    // The border must be at least the corner radius, or stretching the panel would distort the
    // round corners.
    EXPECT_GE(panel->border().left, 16);
    EXPECT_EQ(panel->border().left, panel->border().top);
    // Both calls must return the same shared sprite, not two equal ones.
    EXPECT_EQ(SpriteFactory::WhitePixel().get(), SpriteFactory::WhitePixel().get());
}

}  // namespace
