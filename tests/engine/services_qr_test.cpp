// QR codes: text -> picture -> text, pictures without a code, sizes, and picture files.
#include <gtest/gtest.h>

#include "Engine/Platform/Bitmap.h"
#include "Engine/Platform/Qr.h"
#include "services_support.h"

using namespace Engine;

namespace {

// The texts cover an address, one without a host, Chinese and Thai letters in UTF-8, and a long
// one of 300 + 4 = 304 characters. The sizes are checked so that the code fills the picture that
// was asked for.
TEST(Qr, EncodedTextsDecodeToTheSameText) {
    const std::string texts[] = {"127.0.0.1:50123", ":50123", "房间 127.0.0.1:50123", "ทดสอบ",
                                 std::string(300, 'A') + "-end"};
    for (const std::string& text : texts) {
        const auto encoded = Qr::Encode(text, 256, 256);
        // Stops the test here, because the bitmap is dereferenced on the next lines.
        ASSERT_TRUE(encoded.bitmap) << text << ": " << encoded.error;
        EXPECT_EQ(encoded.bitmap->width, 256);
        EXPECT_EQ(encoded.bitmap->height, 256);
        const auto decoded = Qr::Decode(*encoded.bitmap);
        EXPECT_TRUE(decoded.found) << text << ": " << decoded.error;
        EXPECT_EQ(decoded.text, text);
    }
}

TEST(Qr, TheCodeIsBlackOnWhiteWithAQuietZone) {
    const auto encoded = Qr::Encode("127.0.0.1:50123", 256, 256);
    ASSERT_TRUE(encoded.bitmap);
    const Bitmap& b = *encoded.bitmap;
    int black = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const std::uint8_t* px = b.At(x, y);
            // A pixel is four bytes, red, green, blue and alpha. Once they are known to be pure
            // black or pure white, the checks below need to look at the first byte only.
            ASSERT_TRUE((px[0] == 0 || px[0] == 255) && px[0] == px[1] && px[1] == px[2] && px[3] == 255);
            black += px[0] == 0;
        }
    // 65536 / 5 = 13107 black pixels at least, so a nearly blank picture fails.
    EXPECT_GT(black, 256 * 256 / 5);
    for (int i = 0; i < 256; ++i) {  // the border rows and columns are white
        EXPECT_EQ(b.At(i, 0)[0], 255);
        EXPECT_EQ(b.At(0, i)[0], 255);
    }
    // The top-left finder pattern sits near the top-left corner, as a scanner expects it.
    bool finderNearTopLeft = false;
    // Walks the diagonal and stops at the first black pixel. Pixel (0, 0) lies in the white
    // border, so the hit must come somewhere from 1 to 59.
    for (int d = 0; d < 60 && !finderNearTopLeft; ++d) finderNearTopLeft = b.At(d, d)[0] == 0;
    EXPECT_TRUE(finderNearTopLeft);
}

TEST(Qr, PicturesWithoutACodeGiveNothingFound) {
    struct Case {
        const char* name;
        Bitmap bitmap;
    };
    Bitmap noise = Bitmap::Filled(64, 64);
    // Writes the red byte only. 7919 % 256 is 239, so red runs 0, 239, 222 and on, falling by 17
    // per pixel and wrapping.
    for (int i = 0; i < 64 * 64; ++i) noise.rgba[i * 4] = static_cast<std::uint8_t>((i * 7919) % 256);
    const Case cases[] = {{"white", Bitmap::Filled(128, 128)},
                          {"black", Bitmap::Filled(128, 128, 0x000000FF)},
                          {"stripes", noise},
                          {"one pixel", Bitmap::Filled(1, 1)}};
    for (const Case& c : cases) {
        const auto r = Qr::Decode(c.bitmap);
        EXPECT_FALSE(r.found) << c.name;
        EXPECT_EQ(r.text, "") << c.name;
    }
    // A bitmap without pixels must also give a reason, which the pictures above are not asked for.
    const auto empty = Qr::Decode(Bitmap{});
    EXPECT_FALSE(empty.found);
    EXPECT_FALSE(empty.error.empty());
}

TEST(Qr, ImpossibleSizesFailWithAReason) {
    struct Case {
        std::string text;
        int w, h;
    };
    // Zero, negative and far too wide sizes, then a text that needs more modules per side than the
    // 40 pixels can show.
    const Case cases[] = {{"abc", 0, 256}, {"abc", 256, -1}, {"abc", 100000, 100}, {std::string(1000, 'x'), 40, 40}};
    for (const Case& c : cases) {
        const auto r = Qr::Encode(c.text, c.w, c.h);
        EXPECT_FALSE(r.bitmap) << c.w << "x" << c.h;
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_FALSE(Qr::Encode(std::string(8000, 'x'), 1024, 1024).bitmap);  // beyond any QR version
}

TEST(Qr, APictureFileRoundTripsThroughPngAndAPhotoSizedCopy) {
    VermioTest::TempDir dir;
    const auto encoded = Qr::Encode("127.0.0.7:40404", 256, 256);
    ASSERT_TRUE(encoded.bitmap);
    std::string error;
    ASSERT_TRUE(SavePng(*encoded.bitmap, dir / "code.png", &error)) << error;
    const auto loaded = LoadBitmap(dir / "code.png", &error);
    ASSERT_TRUE(loaded) << error;
    // PNG is lossless, so the pixels must come back byte for byte.
    EXPECT_EQ(loaded->rgba, encoded.bitmap->rgba);
    EXPECT_EQ(Qr::DecodeFile(dir / "code.png").text, "127.0.0.7:40404");
    EXPECT_EQ(Qr::Decode(Resized(*loaded, 512, 512)).text, "127.0.0.7:40404");

    const auto bytes = VermioTest::ReadFile(dir / "code.png");
    // The same file decoded from memory instead of from its path.
    const auto decoded = DecodeBitmap(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 256);

    VermioTest::WriteFile(dir / "junk.png", "not a picture");
    const auto junk = Qr::DecodeFile(dir / "junk.png");
    EXPECT_FALSE(junk.found);
    // The error names the file, so a player's message can tell which picture failed.
    EXPECT_NE(junk.error.find("junk.png"), std::string::npos);
}

}  // namespace
