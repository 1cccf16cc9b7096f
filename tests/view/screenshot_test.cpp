// A picture of `vermio --arena` after ten seconds of scripted play, taken by the game under the
// offscreen video driver: it must be a real picture of the arena (the window's size, many
// colours, the map's ground over much of it), not an empty or one-coloured frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "Engine/Platform/Bitmap.h"

namespace ViewTest {
namespace {

TEST(ArenaScreenshot, TenSecondsOfPlayMakeARealPicture) {
#ifndef VERMIO_EXE
    GTEST_SKIP() << "the game is not built";
#else
    namespace fs = std::filesystem;
    const fs::path script = fs::path(VERMIO_SOURCE_DIR) / "tests/view/arena_screenshot.script";
    const fs::path picture = fs::current_path() / "arena_screenshot.png";
    const fs::path data = fs::temp_directory_path() / ("vermio-screenshot-" + std::to_string(::getpid()));
    fs::remove(picture);
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(VERMIO_EXE) +
                                "' --arena --seed 6 --fixed-fps 60 --window 1280x720 --frames 6000 --script '" +
                                script.string() + "' --data-dir '" + data.string() + "' > arena_screenshot.log 2>&1";
    const int rc = std::system(command.c_str());
    fs::remove_all(data);
    ASSERT_EQ(rc, 0) << command << " (see arena_screenshot.log)";
    ASSERT_TRUE(fs::exists(picture)) << picture;

    std::string error;
    const auto bitmap = Engine::LoadBitmap(picture, &error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(bitmap->width, 1280);
    EXPECT_EQ(bitmap->height, 720);
    std::set<std::uint32_t> colours;
    long ground = 0;
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x) {
            const std::uint8_t* p = bitmap->At(x, y);
            colours.insert(static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]);
            // The light ground of the default background.
            if (p[0] > 200 && p[1] > 205 && p[2] > 215 && p[2] >= p[0]) ++ground;
        }
    EXPECT_GT(colours.size(), 500u);
    EXPECT_GT(ground, static_cast<long>(bitmap->width) * bitmap->height / 5);
    // The camera sits on the user's head: the green of the first skin (a fresh player's) at the
    // middle of the picture.
    int green = 0;
    for (int y = bitmap->height / 2 - 6; y <= bitmap->height / 2 + 6; ++y)
        for (int x = bitmap->width / 2 - 6; x <= bitmap->width / 2 + 6; ++x) {
            const std::uint8_t* p = bitmap->At(x, y);
            green += p[1] > p[0] + 40 && p[1] > p[2] + 30;
        }
    EXPECT_GT(green, 20);
#endif
}

}  // namespace
}  // namespace ViewTest
