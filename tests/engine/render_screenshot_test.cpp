// The window backend under SDL's offscreen driver: what is drawn is real pixels, read back
// with CaptureScreen and written by CaptureScreenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Screen.h"
#include "Engine/Screenshot.h"
#include "Engine/SpriteFactory.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Text.h"
#include "Engine/Transform.h"

using namespace Engine;

namespace {

class Offscreen : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_dir = std::filesystem::temp_directory_path() / ("vermio-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        ASSERT_TRUE(m_app.Init(AppOptions{.dataDir = m_dir.string(), .width = 320, .height = 180}));
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->orthographicSize = 1.8f;  // 50 pixels per world unit
        camera->backgroundColor = Color::FromRGBA8(200, 0, 0);
    }
    void TearDown() override {
        m_app.Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // A one-unit square of one colour (20 pixels at 20 pixels per unit).
    SpriteRenderer* Square(Color c, Vector2 at, int order = 0) {
        static std::vector<std::shared_ptr<Sprite>> keep;
        keep.push_back(SpriteCanvas(20, 20, c).ToSprite(20));
        auto* r = GameObject::Create("Square")->AddComponent<SpriteRenderer>(keep.back().get());
        r->transform()->localPosition = at;
        r->sortingOrder = order;
        return r;
    }

    Bitmap Frame() {
        m_app.RunFrame();
        auto shot = CaptureScreen();
        EXPECT_TRUE(shot.has_value());
        return shot.value_or(Bitmap{});
    }

    // Pixel at screen coordinates (origin lower left, as everywhere in the engine).
    static std::uint32_t Px(const Bitmap& b, int x, int y) {
        const std::uint8_t* p = b.At(x, b.height - 1 - y);
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }

    Application m_app;
    std::filesystem::path m_dir;
    Camera* camera = nullptr;
};

TEST_F(Offscreen, TheCameraClearsAndSpritesLandWhereTheWorldSaysAtTheScreensSize) {
    Square(Color::FromRGBA8(0, 0, 255), {0, 0});
    Square(Color::FromRGBA8(0, 255, 0), {2, 1});  // 100 px right, 50 px up from the centre
    const Bitmap b = Frame();
    ASSERT_EQ(b.width, 320);
    ASSERT_EQ(b.height, 180);
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Px(b, 3, 3), 0xC80000u);
    EXPECT_EQ(Px(b, 160, 90), 0x0000FFu);
    EXPECT_EQ(Px(b, 160 + 24, 90), 0x0000FFu);  // a unit square is 50 pixels wide
    EXPECT_EQ(Px(b, 160 + 27, 90), 0xC80000u);
    EXPECT_EQ(Px(b, 260, 140), 0x00FF00u);
    // Moving the camera moves everything the other way.
    camera->transform()->localPosition = {2, 1};
    const Bitmap moved = Frame();
    EXPECT_EQ(Px(moved, 160, 90), 0x00FF00u);
}

TEST_F(Offscreen, HigherSortingOrdersDrawOnTop) {
    SpriteRenderer* blue = Square(Color::FromRGBA8(0, 0, 255), {0, 0}, 1);
    SpriteRenderer* green = Square(Color::FromRGBA8(0, 255, 0), {0.3f, 0}, 0);
    EXPECT_EQ(Px(Frame(), 165, 90), 0x0000FFu);
    green->sortingOrder = 2;
    EXPECT_EQ(Px(Frame(), 165, 90), 0x00FF00u);
    blue->gameObject()->SetActive(false);
    green->gameObject()->SetActive(false);
    EXPECT_EQ(Px(Frame(), 165, 90), 0xC80000u);
}

TEST_F(Offscreen, RotationTurnsASpriteAboutItsPivot) {
    SpriteRenderer* bar = Square(Color::FromRGBA8(0, 0, 255), {0, 0});
    bar->transform()->localScale = {2, 0.4f};  // 100 x 20 pixels
    EXPECT_EQ(Px(Frame(), 160 + 40, 90), 0x0000FFu);
    bar->transform()->localRotation = 90;
    const Bitmap b = Frame();
    EXPECT_EQ(Px(b, 160 + 40, 90), 0xC80000u);
    EXPECT_EQ(Px(b, 160, 90 + 40), 0x0000FFu);
}

TEST_F(Offscreen, ScreenElementsDrawOverTheWorldAndMasksClipThem) {
    Square(Color::FromRGBA8(0, 0, 255), {0, 0});
    GameObject* ui = GameObject::Create("Canvas");
    ui->AddComponent<Canvas>()->referenceResolution = {320, 180};
    GameObject* panel = GameObject::Create("Panel", ui);
    auto* img = panel->AddComponent<Image>();
    img->color = Color::FromRGBA8(255, 255, 255);
    img->rectTransform()->SetSizeDelta({40, 40});
    GameObject* clip = GameObject::Create("Clip", ui);
    clip->AddComponent<RectMask>();
    clip->GetComponent<RectTransform>()->SetSizeDelta({60, 20});
    clip->GetComponent<RectTransform>()->SetAnchoredPosition({0, 60});
    auto* wide = GameObject::Create("Wide", clip)->AddComponent<Image>();
    wide->color = Color::FromRGBA8(0, 255, 0);
    wide->rectTransform()->SetSizeDelta({300, 20});
    const Bitmap b = Frame();
    EXPECT_EQ(Px(b, 160, 90), 0xFFFFFFu);       // the panel covers the sprite
    EXPECT_EQ(Px(b, 160 + 23, 90), 0x0000FFu);  // the sprite around it
    EXPECT_EQ(Px(b, 160, 150), 0x00FF00u);      // inside the mask
    EXPECT_EQ(Px(b, 160 + 50, 150), 0xC80000u); // outside it: clipped
}

TEST_F(Offscreen, AWorldSpaceCanvasFollowsItsObjectInTheWorld) {
    // A label over a head: a canvas in the world, 100 canvas units to a world unit.
    GameObject* head = GameObject::Create("Head");
    head->transform()->localPosition = {-2, 0};
    GameObject* label = GameObject::Create("Label", head);
    auto* c = label->AddComponent<Canvas>();
    c->renderMode = Canvas::RenderMode::WorldSpace;
    label->transform()->localScale = {0.01f, 0.01f};
    label->transform()->localPosition = {0, 1};
    auto* img = GameObject::Create("Plate", label)->AddComponent<Image>();
    img->color = Color::FromRGBA8(0, 255, 0);
    img->rectTransform()->SetSizeDelta({100, 40});  // one unit by 0.4
    Bitmap b = Frame();
    EXPECT_EQ(Px(b, 160 - 100, 90 + 50), 0x00FF00u);
    EXPECT_EQ(Px(b, 160 - 100, 90 + 50 + 15), 0xC80000u);
    head->transform()->localPosition = {1, 0};
    b = Frame();
    EXPECT_EQ(Px(b, 160 + 50, 90 + 50), 0x00FF00u);
}

TEST_F(Offscreen, ARadialFillShowsOnlyItsShareClockwiseFromTheTop) {
    GameObject* ui = GameObject::Create("Canvas");
    ui->AddComponent<Canvas>()->referenceResolution = {320, 180};
    auto* ring = GameObject::Create("Ring", ui)->AddComponent<Image>();
    ring->color = Color::FromRGBA8(255, 255, 255);
    ring->rectTransform()->SetSizeDelta({100, 100});
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillAmount = 0.25f;
    Bitmap b = Frame();
    EXPECT_EQ(Px(b, 160 + 30, 90 + 30), 0xFFFFFFu);  // upper right quarter
    EXPECT_EQ(Px(b, 160 - 30, 90 + 30), 0xC80000u);
    EXPECT_EQ(Px(b, 160 + 30, 90 - 30), 0xC80000u);
    ring->fillAmount = 0.75f;
    b = Frame();
    EXPECT_EQ(Px(b, 160 - 30, 90 - 30), 0xFFFFFFu);  // lower left is the third quarter
    EXPECT_EQ(Px(b, 160 - 30, 90 + 30), 0xC80000u);  // upper left is the last
}

TEST_F(Offscreen, TextPutsGlyphsInsideItsRectangle) {
    if (!Fonts::available()) GTEST_SKIP() << "no fonts installed";
    camera->backgroundColor = Color::black();
    GameObject* ui = GameObject::Create("Canvas");
    ui->AddComponent<Canvas>()->referenceResolution = {320, 180};
    auto* t = GameObject::Create("Label", ui)->AddComponent<Text>();
    t->SetText("蛇 Snake งู");
    t->fontSize = 24;
    t->rectTransform()->SetSizeDelta({300, 40});
    const Bitmap b = Frame();
    int inside = 0, outside = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool lit = (Px(b, x, y) >> 8 & 0xFF) > 128;
            const bool in = x >= 10 && x < 310 && y >= 70 && y < 110;
            (in ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
}

TEST_F(Offscreen, CaptureScreenshotWritesThePngAfterTheFrameIsDrawn) {
    Square(Color::FromRGBA8(0, 0, 255), {0, 0});
    const std::filesystem::path file = m_dir / "shot.png";
    EXPECT_TRUE(CaptureScreenshot(file));  // before drawing: written with this frame
    EXPECT_FALSE(std::filesystem::exists(file));
    m_app.RunFrame();
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto png = LoadBitmap(file);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 320);
    EXPECT_EQ(png->height, 180);
    EXPECT_EQ(Px(*png, 160, 90), 0x0000FFu);
    EXPECT_EQ(Px(*png, 3, 3), 0xC80000u);
    // After drawing (end-of-frame work), the capture happens at once.
    const std::filesystem::path second = m_dir / "second.png";
    EXPECT_TRUE(CaptureScreenshot(second));
    EXPECT_TRUE(std::filesystem::exists(second));
}

}  // namespace
