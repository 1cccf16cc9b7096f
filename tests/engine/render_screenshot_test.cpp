// The window backend under SDL's offscreen driver: what is drawn is real pixels, read back
// with CaptureScreen and written by CaptureScreenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/TempDir.h"
#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Paths.h"
#include "Engine/Platform/Bitmap.h"
#include "Engine/Screen.h"
#include "Engine/Screenshot.h"
#include "Engine/SpriteFactory.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Text.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "fonts_support.h"

using namespace Engine;
using Engine::Fonts::FaceInfo;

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
    EXPECT_EQ(Px(b, 160, 90), 0xFFFFFFu);        // the panel covers the sprite
    EXPECT_EQ(Px(b, 160 + 23, 90), 0x0000FFu);   // the sprite around it
    EXPECT_EQ(Px(b, 160, 150), 0x00FF00u);       // inside the mask
    EXPECT_EQ(Px(b, 160 + 50, 150), 0xC80000u);  // outside it: clipped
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
    ASSERT_NO_FATAL_FAILURE(EngineTest::RequireProjectFonts());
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

TEST_F(Offscreen, BestFitTextFitsAgainWhenItsWordsOrItsRectangleChange) {
    ASSERT_NO_FATAL_FAILURE(EngineTest::RequireProjectFonts());
    camera->backgroundColor = Color::black();
    GameObject* ui = GameObject::Create("Canvas");
    ui->AddComponent<Canvas>()->referenceResolution = {320, 180};
    auto* t = GameObject::Create("Label", ui)->AddComponent<Text>();
    t->fontSize = 40;
    t->bestFit = true;
    t->minFontSize = 6;
    t->wrap = false;
    t->rectTransform()->SetSizeDelta({120, 60});
    // Rows with lit pixels: the drawn size of the glyphs.
    const auto inkRows = [&] {
        const Bitmap b = Frame();
        int rows = 0;
        for (int y = 0; y < 180; ++y) {
            bool lit = false;
            for (int x = 0; x < 320 && !lit; ++x) lit = (Px(b, x, y) >> 8 & 0xFF) > 128;
            rows += lit;
        }
        return rows;
    };
    t->SetText("HH");
    const int fits = inkRows();
    t->SetText("HHHHHHHHHHHH");
    const int shrunk = inkRows();
    EXPECT_LT(shrunk, fits);
    t->SetText("HH");  // the same rectangle: the size found for the long text must not stay
    EXPECT_EQ(inkRows(), fits);
    t->SetText("HHHHHHHHHHHH");
    EXPECT_EQ(inkRows(), shrunk);
    t->rectTransform()->SetSizeDelta({310, 60});
    EXPECT_GT(inkRows(), shrunk);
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

// The same Han characters in the three Chinese-character languages of the game: each language
// draws them with its own face of the CJK font, so 直, 骨, 角 and 画 differ from row to row.
class CjkOffscreen : public ::testing::Test {
protected:
    static constexpr int kWidth = 900, kHeight = 480;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(m_app.Init(AppOptions{.dataDir = m_dir.path().string(), .width = kWidth, .height = kHeight}));
        ASSERT_NO_FATAL_FAILURE(EngineTest::RequireProjectFonts());
        GameObject::Create("Camera")->AddComponent<Camera>()->backgroundColor = Color::black();
        m_ui = GameObject::Create("Canvas");
        m_ui->AddComponent<Canvas>()->referenceResolution = {kWidth, kHeight};
    }
    void TearDown() override {
        m_app.Shutdown();
        Paths::SetLanguage({});
    }

    Text* Label(const std::string& text, std::string language, Vector2 at, Vector2 size, int fontSize) {
        auto* t = GameObject::Create("Label", m_ui)->AddComponent<Text>();
        t->SetText(text);
        t->language = std::move(language);
        t->fontSize = fontSize;
        t->alignment = TextAnchor::MiddleLeft;
        t->rectTransform()->SetSizeDelta(size);
        t->rectTransform()->SetAnchoredPosition(at);
        return t;
    }

    // Lit pixels of one row's Han text, as a mask.
    static std::vector<bool> Mask(const Bitmap& b, int row) {
        std::vector<bool> lit;  // rows counted from the top of the picture
        for (int y = 60 + row * 110 - 45; y < 60 + row * 110 + 45; ++y)
            for (int x = 250; x < 850; ++x) lit.push_back(b.At(x, y)[1] > 128);
        return lit;
    }
    static int Differing(const std::vector<bool>& a, const std::vector<bool>& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    }

    VermioTest::TempDir m_dir;
    Application m_app;
    GameObject* m_ui = nullptr;
};

TEST_F(CjkOffscreen, HanCharactersTakeTheFormsOfTheLabelsOrTheScreensLanguage) {
    Paths::SetLanguage("ja");  // the screen language, for the label that names none
    const char* kText = "今日 直 骨 画 角";
    const struct {
        const char* tag;
        const char* language;
    } rows[] = {{"zh", "zh"}, {"zh-TW", "zh-TW"}, {"ja", "ja"}, {"(screen: ja)", ""}};
    for (int i = 0; i < 4; ++i) {
        const float y = kHeight / 2.0f - 60 - i * 110.0f;
        Label(rows[i].tag, "en", {-300, y}, {260, 90}, 30);
        Label(kText, rows[i].language, {100, y}, {600, 90}, 64);
    }
    m_app.RunFrame();
    const auto shot = CaptureScreen();
    ASSERT_TRUE(shot.has_value());
    if (const char* keep = std::getenv("VERMIO_KEEP_SCREENSHOTS"))
        SavePng(*shot, std::filesystem::path(keep) / "cjk-forms.png");

    const std::vector<bool> zh = Mask(*shot, 0), tw = Mask(*shot, 1), ja = Mask(*shot, 2), screen = Mask(*shot, 3);
    EXPECT_GT(std::count(zh.begin(), zh.end(), true), 2000);  // the text is there at all
    EXPECT_GT(Differing(zh, tw), 300);
    EXPECT_GT(Differing(zh, ja), 300);
    EXPECT_GT(Differing(tw, ja), 300);
    EXPECT_EQ(Differing(ja, screen), 0);

    // The faces behind the rows: the regional faces of the one collection.
    const FaceInfo* faces[] = {Fonts::FaceFor(U'直', FontStyle::Normal, "zh"),
                               Fonts::FaceFor(U'直', FontStyle::Normal, "zh-TW"),
                               Fonts::FaceFor(U'直', FontStyle::Normal, "ja")};
    for (const FaceInfo* f : faces) ASSERT_NE(f, nullptr);
    EXPECT_NE(faces[0]->family.find("SC"), std::string::npos) << faces[0]->family;
    EXPECT_NE(faces[1]->family.find("TC"), std::string::npos) << faces[1]->family;
    EXPECT_NE(faces[2]->family.find("JP"), std::string::npos) << faces[2]->family;
    EXPECT_EQ(faces[0]->file, faces[2]->file);
    EXPECT_NE(faces[0]->index, faces[2]->index);
    EXPECT_NE(faces[0]->index, faces[1]->index);
    // Kana exist only in some faces' forms; a language without its own forms keeps the simplified face.
    EXPECT_NE(Fonts::FaceFor(U'あ', FontStyle::Normal, "ja")->family.find("JP"), std::string::npos);
    EXPECT_EQ(Fonts::FaceFor(U'直', FontStyle::Normal, "th")->index, faces[0]->index);
}

// The fixed frame clock: a window run advances by exactly one step per frame, so the scene
// sees the same times (and the same number of fixed steps) however long each frame really took.
TEST(OffscreenFixedClock, EveryFrameAdvancesTimeByExactlyOneStep) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto dir = std::filesystem::temp_directory_path() / ("vermio-fixedclock-" + std::to_string(::getpid()));
    Application app;
    ASSERT_TRUE(app.Init(AppOptions{.dataDir = dir.string(), .width = 160, .height = 90, .fixedFps = 25}));
    for (int frame = 1; frame <= 50; ++frame) {
        app.RunFrame();
        if (frame == 10) std::this_thread::sleep_for(std::chrono::milliseconds(120));  // a slow frame counts no more
        ASSERT_NEAR(Time::unscaledDeltaTime(), 0.04, 1e-6) << "frame " << frame;
    }
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-6);
    EXPECT_EQ(Time::fixedStepCount(), 100);  // 0.02 s steps: two per frame, none lost or added
    app.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
