// The engine's random source: range ends, reversed and empty ranges, repeatable seeding.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "Engine/Random.h"

using Engine::Random;

namespace {

// The second argument is the excluded one, also when the range is reversed: {4, 0} gives 1 to 4,
// so 4 is drawn and 0 is not.
TEST(Random, IntRangeExcludesTheUpperEndAndReachesEveryOtherValue) {
    Random::InitState(7);
    struct Case {
        int min, max, lo, hi;  // every draw in lo..hi, and each of them drawn
    };
    const Case cases[] = {{0, 4, 0, 3}, {1, 10, 1, 9}, {-3, 2, -3, 1}, {5, 6, 5, 5}, {4, 0, 1, 4}};
    for (const Case& c : cases) {
        std::set<int> seen;
        // The widest case has nine values, so 2000 draws leave practically no chance of missing
        // one, and the fixed seed makes the result repeatable.
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.lo) << c.min << ".." << c.max;
            ASSERT_LE(v, c.hi) << c.min << ".." << c.max;
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.hi - c.lo + 1)) << c.min << ".." << c.max;
    }
    // An empty range gives back its start.
    EXPECT_EQ(Random::Range(3, 3), 3);
}

// The span INT_MAX - INT_MIN is 2^32 - 1, which does not fit in an int.
TEST(Random, IntRangeOverTheWholeIntSpanDoesNotOverflow) {
    Random::InitState(1);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatRangeStaysWithinBothEnds) {
    Random::InitState(11);
    struct Case {
        float min, max;
    };
    // Near 1e6 neighbouring floats are 0.0625 apart, so the last range has just 17 values. Its
    // tolerance of 0.01 is smaller than one step, so both ends must really be drawn.
    const Case cases[] = {{0, 1}, {0.1f, 0.3f}, {-5, 5}, {3, -2}, {1e6f, 1e6f + 1}};
    for (const Case& c : cases) {
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        // Each starts at the opposite end, so the first draw already replaces them.
        float low = hi, high = lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = Random::Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // Uniform: 5000 draws come close to both ends.
        EXPECT_LT(low - lo, (hi - lo) * 0.01f);
        EXPECT_LT(hi - high, (hi - lo) * 0.01f);
    }
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, TheSameSeedRepeatsTheSequence) {
    // Odd steps draw a float and even steps an int, so the seed has to govern both kinds of draw
    // in one sequence.
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i)
            out.push_back(i % 2 ? Random::value() : static_cast<float>(Random::Range(0, 1000)));
        return out;
    };
    Random::InitState(42);
    const auto a = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), a);
    Random::InitState(43);
    EXPECT_NE(draw(), a);
}

}  // namespace
