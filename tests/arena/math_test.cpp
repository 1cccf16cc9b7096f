// The arena's own trigonometry: accurate to the last bits of a float against the C library,
// exact at the points the rules depend on, and a pinned digest of a sweep so that a change
// of the implementation (or of a build's floating-point behaviour) shows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "arena/data/ArenaMath.h"

namespace {

using namespace Vermio::Game;

TEST(ArenaMath, AgreesWithTheLibraryToDoublePrecision) {
    double worst = 0;
    for (int i = -4000; i <= 4000; ++i) {
        const double x = i * 0.00357;  // about -14.3 .. 14.3 radians
        worst = std::max(worst, std::fabs(ArenaMath::Sin(x) - std::sin(x)));
        worst = std::max(worst, std::fabs(ArenaMath::Cos(x) - std::cos(x)));
    }
    for (int i = -1000; i <= 1000; ++i) {
        const double c = i / 1000.0;
        worst = std::max(worst, std::fabs(ArenaMath::Acos(c) - std::acos(c)));
    }
    for (int i = 0; i < 720; ++i) {
        const double a = i * (ArenaMath::PI / 360.0);
        for (const double r : {1e-6, 0.5, 1.0, 3000.0}) {
            const double y = r * std::sin(a), x = r * std::cos(a);
            worst = std::max(worst, std::fabs(ArenaMath::Atan2(y, x) - std::atan2(y, x)));
        }
    }
    EXPECT_LT(worst, 1e-13);
}

// Rotations take both from one reduction; a difference in any bit would split two devices.
TEST(ArenaMath, SinCosGivesTheBitsOfSinAndCos) {
    const auto same = [](double x) {
        double s = 0.0, c = 0.0;
        ArenaMath::SinCos(x, s, c);
        const double sin = ArenaMath::Sin(x), cos = ArenaMath::Cos(x);
        return std::bit_cast<std::uint64_t>(s) == std::bit_cast<std::uint64_t>(sin) &&
               std::bit_cast<std::uint64_t>(c) == std::bit_cast<std::uint64_t>(cos);
    };
    for (int i = -20000; i <= 20000; ++i) {
        const double x = i * 0.000731;  // all four quadrants, several turns each way
        ASSERT_TRUE(same(x)) << x;
    }
    for (const double x : {0.0, -0.0, ArenaMath::PI / 4, -ArenaMath::PI / 4, 3 * ArenaMath::PI / 4, 1e300,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(same(x)) << x;
}

// Whole degrees come from a table: the same bits as working the turn out, and other angles
// (fractions, -0, beyond a turn, NaN) still worked out.
TEST(ArenaMath, RotateByATableGivesTheBitsOfTheWorkedOutTurn) {
    const auto worked = [](Vec2 v, float degrees) {
        const double radians = static_cast<double>(degrees) * (ArenaMath::PI / 180.0);
        return Vec2::Rotate(v, static_cast<float>(ArenaMath::Cos(radians)),
                            static_cast<float>(ArenaMath::Sin(radians)));
    };
    const auto bits = [](Vec2 v) {
        return std::pair{std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y)};
    };
    std::vector<float> angles;
    for (int d = -400; d <= 400; ++d) angles.push_back(static_cast<float>(d));
    for (const float a : {-0.0f, 0.5f, -89.75f, 123.456f, 359.9f, 1e6f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()})
        angles.push_back(a);
    for (const float a : angles)
        for (const Vec2 v :
             {Vec2{1, 0}, Vec2{0, -1}, Vec2{0.6f, -0.8f}, Vec2{-3.25f, 7.5f}, Vec2{0, 0}, Vec2{-0.0f, 1}})
            ASSERT_EQ(bits(Vec2::Rotate(v, a)), bits(worked(v, a))) << a << " " << v.x << "," << v.y;
}

TEST(ArenaMath, SpecialPoints) {
    EXPECT_EQ(ArenaMath::Atan2(0.0, 0.0), 0.0);
    EXPECT_EQ(ArenaMath::Atan2(0.0, 1.0), 0.0);
    EXPECT_EQ(ArenaMath::Atan2(1.0, 0.0), ArenaMath::PI / 2);
    EXPECT_EQ(ArenaMath::Atan2(-1.0, 0.0), -ArenaMath::PI / 2);
    EXPECT_NEAR(ArenaMath::Atan2(0.0, -1.0), ArenaMath::PI, 1e-15);
    EXPECT_EQ(ArenaMath::Acos(1.0), 0.0);
    EXPECT_EQ(ArenaMath::Acos(2.0), 0.0);  // clamped
    EXPECT_NEAR(ArenaMath::Acos(-1.0), ArenaMath::PI, 1e-15);
    EXPECT_EQ(ArenaMath::Sin(0.0), 0.0);
    EXPECT_EQ(ArenaMath::Cos(0.0), 1.0);
    // Headings of the four axis directions, as the snake computes them.
    const auto heading = [](float x, float y) {
        return static_cast<float>(static_cast<double>(ArenaMath::Atan2f(y, x)) * 57.29577951308232) - 90.0f;
    };
    EXPECT_EQ(heading(0, 1), 0.0f);
    EXPECT_EQ(heading(1, 0), -90.0f);
    EXPECT_EQ(heading(-1, 0), 90.0f);
    EXPECT_EQ(heading(0, -1), -180.0f);
}

TEST(ArenaMath, VectorAnglesAndRotations) {
    EXPECT_NEAR(Vec2::Angle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec2::Angle({1, 0}, {-1, 0}), 180.0f, 1e-4f);
    EXPECT_EQ(Vec2::Angle({0, 0}, {1, 0}), 0.0f);
    const Vec2 r = Vec2::Rotate({1, 0}, 90.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-7f);
    EXPECT_NEAR(r.y, 1.0f, 1e-7f);
    const Vec2 back = Vec2::Rotate(Vec2::Rotate({3, 4}, 37.0f), -37.0f);
    EXPECT_NEAR(back.x, 3.0f, 1e-5f);
    EXPECT_NEAR(back.y, 4.0f, 1e-5f);
    EXPECT_TRUE(Vec2::Approximately({1, 1}, {1.000001f, 1}));
    EXPECT_FALSE(Vec2::Approximately({1, 1}, {1.0001f, 1}));
    EXPECT_TRUE(Vec2::IsZero(Vec2{0.5f, 0}.Normalized() * 0.0f));
    EXPECT_TRUE(Vec2::IsZero(Vec2{1e-6f, 0}.Normalized()));
}

// A digest of the float results over a sweep. Every build on every machine must print this
// value; a different one means the arena would not agree bit for bit with other builds.
TEST(ArenaMath, PinnedDigest) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&](float v) {
        h ^= std::bit_cast<std::uint32_t>(v);
        h *= 0x100000001b3ull;
    };
    for (int i = -2000; i <= 2000; ++i) {
        const float x = static_cast<float>(i) * 0.0031f;
        mix(ArenaMath::Sinf(x));
        mix(ArenaMath::Cosf(x));
        mix(ArenaMath::Atan2f(x, 0.75f));
        mix(ArenaMath::Atan2f(-0.3f, x));
        mix(ArenaMath::Acosf(static_cast<float>(i) / 2000.0f));
        mix(Vec2::Rotate({x, 1.0f}, static_cast<float>(i % 360)).x);
    }
    EXPECT_EQ(h, 7085996142084181789ull) << "digest " << h;
}

}  // namespace
