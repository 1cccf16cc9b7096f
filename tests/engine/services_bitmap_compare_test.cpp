// Comparing two pictures: the tolerance per channel, sizes that differ, and the difference
// picture marking exactly the pixels beyond the tolerance.
#include <gtest/gtest.h>

#include "Engine/Platform/Bitmap.h"

using namespace Engine;

// Copies a uniform picture, shifts one channel of one pixel and compares the copy with the base,
// so each row knows in advance how many pixels must differ and where. The count, the largest
// difference and the marked pixels are all held against that one change. The second test compares
// 4x3 with 3x4, which have equal pixel counts, so only the dimensions can tell them apart.
TEST(BitmapCompare, TolerancePerChannelAndTheDifferencePicture) {
    const Bitmap base = Bitmap::Filled(4, 3, 0x336699FFu);
    struct Case {
        const char* what;
        int x, y, channel, delta, tolerance;
        long differing;
    };
    const Case cases[] = {
        {"identical", 0, 0, 0, 0, 0, 0},
        {"one step of red, no tolerance", 1, 2, 0, 1, 0, 1},
        {"within the tolerance", 3, 1, 1, 5, 5, 0},
        {"one beyond the tolerance", 3, 1, 2, 6, 5, 1},
        {"alpha counts too", 2, 0, 3, -40, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap other = base;
        // The deltas must not wrap the byte: 255 + 1 would become 0, and largest would be 255
        // instead of 1.
        other.At(c.x, c.y)[c.channel] = static_cast<std::uint8_t>(other.At(c.x, c.y)[c.channel] + c.delta);
        const BitmapDiff d = CompareBitmaps(base, other, c.tolerance);
        ASSERT_TRUE(d.sameSize);
        EXPECT_EQ(d.differing, c.differing);
        EXPECT_EQ(d.equal(), c.differing == 0);
        // largest ignores the tolerance: the third row differs by 5 with 5 allowed, so differing
        // is 0 while largest is still 5.
        EXPECT_EQ(d.largest, std::abs(c.delta));
        ASSERT_EQ(d.picture.width, 4);
        ASSERT_EQ(d.picture.height, 3);
        long red = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::uint8_t* p = d.picture.At(x, y);
                const bool marked = p[0] == 255 && p[1] == 0 && p[2] == 0;
                red += marked;
                if (marked) EXPECT_TRUE(x == c.x && y == c.y);
                else EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "unmarked pixels are grey";
            }
        EXPECT_EQ(red, c.differing);
    }
}

TEST(BitmapCompare, DifferentSizesNeverCompareEqual) {
    const BitmapDiff d = CompareBitmaps(Bitmap::Filled(4, 3), Bitmap::Filled(3, 4));
    EXPECT_FALSE(d.sameSize);
    EXPECT_FALSE(d.equal());
    EXPECT_TRUE(d.picture.empty());
}
