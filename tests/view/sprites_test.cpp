// The generated pictures: every path the views ask for makes a picture, skins look distinct and
// have the table's sizes, unknown numbers make nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "Engine/HeadlessScope.h"
#include "Engine/Resources.h"
#include "Engine/Sprite.h"
#include "view/ArenaSprites.h"

namespace ViewTest {
namespace {

namespace Sprites = Vermio::Game::View::ArenaSprites;

std::uint64_t PixelHash(const Engine::Sprite& s) {
    const Engine::Texture* t = s.texture();
    std::uint64_t h = 1469598103934665603ull;
    const std::uint8_t* p = t->pixels();
    // All four bytes of each pixel count, so pictures differing only in alpha hash differently.
    // The width is widened before the multiplication to keep the byte count out of int range
    // limits. Width and height themselves are not hashed.
    for (std::size_t i = 0; i < static_cast<std::size_t>(t->width()) * t->height() * 4; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A picture is a shape: solid in the middle (bubbles are see-through), clear in the corners.
void ExpectShape(const Engine::Sprite& s, const std::string& what) {
    const Engine::Texture* t = s.texture();
    // The low byte of a pixel is its alpha: more than half opaque at the centre, exactly 0 in the
    // corner.
    EXPECT_GT(t->GetPixel(t->width() / 2, t->height() / 2) & 0xFF, 0x80u) << what;
    EXPECT_EQ(t->GetPixel(0, 0) & 0xFF, 0u) << what;
}

class SpritesTest : public ::testing::Test {
protected:
    // As a member, the scope exists before SetUp registers the pictures and lasts until the test
    // is over.
    Engine::HeadlessScope scope;
    void SetUp() override { Sprites::Register(); }
};

TEST_F(SpritesTest, EverySkinHasItsOwnLookAtTheTablesSizes) {
    const auto& table = Sprites::SkinTable();
    std::set<std::uint64_t> looks;
    for (int skin = 0; skin < 38; ++skin) {
        ASSERT_TRUE(table.HasSkin(skin)) << skin;
        const auto& d = table.getSkinDataById(skin);
        Engine::Sprite* head = Engine::Resources::LoadSprite(Sprites::HeadPath(skin));
        // Body pictures count from 0, so bodyNum - 1 is the skin's last one.
        Engine::Sprite* body = Engine::Resources::LoadSprite(Sprites::BodyPath(skin, d.bodyNum - 1));
        Engine::Sprite* tail = Engine::Resources::LoadSprite(Sprites::TailPath(skin));
        ASSERT_TRUE(head && body && tail) << skin;
        ExpectShape(*head, "head " + std::to_string(skin));
        ExpectShape(*body, "body " + std::to_string(skin));
        // The drawn disc's radius is the hit radius at view scale 1 (58 of the 128 pixels).
        EXPECT_NEAR(head->width(), 128.0f / 58.0f * static_cast<float>(d.headSize), 1e-3f) << skin;
        // A size of 29 gives 128 / 58 * 29 = 64: the picture is wider than the disc by its clear
        // margin.
        EXPECT_NEAR(body->width(), 128.0f / 58.0f * static_cast<float>(d.bodySize), 1e-3f) << skin;
        EXPECT_NEAR(tail->width(), 128.0f / 58.0f * static_cast<float>(d.tailSize), 1e-3f) << skin;
        // The factor 31 keeps head and body from cancelling out; with a plain XOR, any skin whose
        // two pictures were equal would give 0. Skins may share one picture and still count as
        // different.
        looks.insert(PixelHash(*head) ^ (PixelHash(*body) * 31));
    }
    EXPECT_EQ(looks.size(), 38u);
}

TEST_F(SpritesTest, TheSkinChoosersPathsShowTheSamePictures) {
    // "<base>t" is the head and "<base>0<n>" body picture n, whatever the base.
    EXPECT_EQ(PixelHash(*Engine::Resources::LoadSprite("snake/Textures/5/previewt")),
              PixelHash(*Engine::Resources::LoadSprite(Sprites::HeadPath(5))));
    // Numbers in these paths start at 1 while BodyPath starts at 0, so 01 is body picture 0 and 00
    // names nothing.
    EXPECT_EQ(PixelHash(*Engine::Resources::LoadSprite("snake/Textures/5/preview01")),
              PixelHash(*Engine::Resources::LoadSprite(Sprites::BodyPath(5, 0))));
    EXPECT_EQ(Engine::Resources::TryLoadSprite("snake/Textures/5/preview00"), nullptr);
    EXPECT_EQ(Engine::Resources::TryLoadSprite("snake/Textures/x/bodyt"), nullptr);
}

TEST_F(SpritesTest, FoodSeaPicturesAndToolsAreAllDifferent) {
    std::set<std::uint64_t> seen;
    int count = 0;
    auto add = [&](const std::string& path) {
        Engine::Sprite* s = Engine::Resources::LoadSprite(path);
        // A failure here leaves only the lambda, before the count goes up, so the total below
        // fails too.
        ASSERT_NE(s, nullptr) << path;
        ExpectShape(*s, path);
        seen.insert(PixelHash(*s));
        ++count;
    };
    for (int n = 0; n < Sprites::FOOD_PICTURES; ++n) add(Sprites::FoodPath(n));
    // Sea pictures are numbered from 1 and include the last number, unlike food pictures, which
    // start at 0.
    for (int n = 1; n <= Sprites::SEA_PICTURES; ++n) add("food/sea/tcs_fj_" + std::to_string(n));
    for (int type = 2; type <= 6; ++type) add(Sprites::ToolPath(type));
    add(std::string(Sprites::SEA_DEFAULT_PATH));
    // The total is written out in plain numbers, so a change to either constant shows up here.
    EXPECT_EQ(count, 23 + 18 + 5 + 1);
    // Two equal pictures share one hash and would leave the set smaller than the count.
    EXPECT_EQ(static_cast<int>(seen.size()), count);
}

TEST_F(SpritesTest, NumbersOutsideTheSetsMakeNothing) {
    // The numbers sit just outside each range: food runs from 0 to 22 and sea from 1 to 18.
    for (const char* path : {"food/Textures/food_23", "food/Textures/food_-1", "food/sea/tcs_fj_0",
                             "food/sea/tcs_fj_19", "food/Textures/tool_rocket", "map/Textures/moonBg"})
        EXPECT_EQ(Engine::Resources::TryLoadSprite(path), nullptr) << path;
    EXPECT_EQ(Sprites::ToolPath(1), "");
}

TEST_F(SpritesTest, BackgroundsCoverTheirTilesAndDiffer) {
    Engine::Sprite* ground = Engine::Resources::LoadSprite(Sprites::DEFAULT_BG_PATH);
    Engine::Sprite* sea = Engine::Resources::LoadSprite(Sprites::SEA_BG_PATH);
    ASSERT_TRUE(ground && sea);
    for (const Engine::Sprite* s : {ground, sea}) {
        const Engine::Texture* t = s->texture();
        // Unlike the shapes above, a background must be fully opaque right into its opposite
        // corners, or gaps would show where tiles meet.
        EXPECT_EQ(t->GetPixel(0, 0) & 0xFF, 0xFFu);
        EXPECT_EQ(t->GetPixel(t->width() - 1, t->height() - 1) & 0xFF, 0xFFu);
    }
    EXPECT_NE(PixelHash(*ground), PixelHash(*sea));
}

}  // namespace
}  // namespace ViewTest
