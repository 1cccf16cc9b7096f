// Scripted screenshots of vermio --ui-demo under the offscreen driver on the fixed frame clock:
// the pause box with two buttons and the ranking list dragged half-way. Each is taken twice, in
// two runs, and the two pictures must match.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Engine/Platform/Bitmap.h"

namespace {

namespace fs = std::filesystem;

#ifdef VERMIO_EXE
// Runs the demo with a script from tests/ui and returns its picture (copied to `keep`).
std::optional<Engine::Bitmap> Shoot(const std::string& script, const std::string& picture, const std::string& keep) {
    const fs::path data = fs::temp_directory_path() / ("vermio-ui-shot-" + std::to_string(::getpid()));
    fs::remove(picture);
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(VERMIO_EXE) +
                                "' --ui-demo --fixed-fps 60 --window 1280x720 --frames 200 --script '" +
                                (fs::path(VERMIO_SOURCE_DIR) / "tests/ui" / script).string() + "' --data-dir '" +
                                data.string() + "' > " + keep + ".log 2>&1";
    const int rc = std::system(command.c_str());
    fs::remove_all(data);
    EXPECT_EQ(rc, 0) << command;
    if (rc != 0 || !fs::exists(picture)) return std::nullopt;
    fs::copy_file(picture, keep, fs::copy_options::overwrite_existing);
    std::string error;
    auto bitmap = Engine::LoadBitmap(picture, &error);
    EXPECT_TRUE(bitmap) << error;
    return bitmap;
}

// Two runs of one script on the fixed frame clock must draw the same picture; the first is returned.
std::optional<Engine::Bitmap> ShootTwice(const std::string& script, const std::string& picture) {
    const std::string stem = picture.substr(0, picture.size() - 4);
    auto first = Shoot(script, picture, stem + "_1.png");
    auto second = Shoot(script, picture, stem + "_2.png");
    if (!first || !second) return std::nullopt;
    const Engine::BitmapDiff diff = Engine::CompareBitmaps(*first, *second);
    EXPECT_TRUE(diff.equal()) << "two runs of " << script << " differ in " << diff.differing << " pixels";
    return first;
}

struct Rgb {
    int r, g, b;
};
Rgb At(const Engine::Bitmap& b, int x, int y) {
    const std::uint8_t* p = b.At(x, y);  // rows top to bottom, like the script's coordinates
    return {p[0], p[1], p[2]};
}
bool Greenish(Rgb c) { return c.g > c.r + 60 && c.g > c.b + 40; }
bool Blueish(Rgb c) { return c.b > c.r + 80 && c.b > 180; }
bool PanelDark(Rgb c) { return c.b > c.r + 20 && c.b < 140 && c.g < 110; }

#endif

TEST(UiScreens, PauseBoxShowsTwoCentredButtonsOverTheDimmedPage) {
#ifndef VERMIO_EXE
    GTEST_SKIP() << "the game is not built";
#else
    const auto shot = ShootTwice("msgbox_two_buttons.script", "ui_msgbox_two_buttons.png");
    ASSERT_TRUE(shot);
    const Engine::Bitmap& p = *shot;
    ASSERT_EQ(p.width, 1280);
    // Box 700 x 400 in the middle: a blue header band, the green and the blue button 105 left
    // and right of the centre, the panel between them and where a third button would be.
    EXPECT_TRUE(Blueish(At(p, 400, 180)));
    EXPECT_TRUE(Greenish(At(p, 535, 500))) << At(p, 535, 500).g;
    EXPECT_TRUE(Blueish(At(p, 745, 500)));
    EXPECT_TRUE(PanelDark(At(p, 640, 500)));
    EXPECT_TRUE(PanelDark(At(p, 850, 500)));
    // The page's orange button behind the box is dimmed.
    const Rgb behind = At(p, 487, 630);
    EXPECT_LT(behind.r, 150);
#endif
}

TEST(UiScreens, ListDraggedHalfWayShowsRowsToTheBottomOfTheView) {
#ifndef VERMIO_EXE
    GTEST_SKIP() << "the game is not built";
#else
    const auto shot = ShootTwice("list_half_way.script", "ui_list_half_way.png");
    ASSERT_TRUE(shot);
    const Engine::Bitmap& p = *shot;
    // Rows (kit/row, lighter than the panel) fill the view to its lower edge in both columns:
    // no line of the pool is missing at the bottom.
    for (int x : {700, 990}) {
        for (int y : {300, 450, 600, 655}) {
            const Rgb c = At(p, x, y);
            EXPECT_TRUE(c.b > c.r + 30 && c.b > 95) << x << "," << y << ": " << c.r << " " << c.g << " " << c.b;
        }
    }
    // The medal rows at the top are scrolled away: no gold inside the view.
    int gold = 0;
    for (int y = 210; y < 660; y += 2)
        for (int x = 655; x < 1225; x += 2) {
            const Rgb c = At(p, x, y);
            gold += c.r > 220 && c.g > 170 && c.b < 110;
        }
    EXPECT_EQ(gold, 0);
#endif
}

}  // namespace
