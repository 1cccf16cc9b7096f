// TarnRandom against reference numbers worked out from the generator's definition
// (state' = state * 214013 + 2531011 mod 2^32, k = bits 16..30, value = (k - 1) / 32767 in float).
#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "arena/data/TarnRandom.h"

namespace {

using Tarn::TarnRandom;

struct Reference {
    int seed;
    int states[5];
    int k[5];
    float values[5];
};

const Reference REFERENCES[] = {
    {0,
     {2531011, 505908858, -755606699, 159719620, -1567142793},
     {38, 7719, 21238, 2437, 8855},
     {0x1.28025p-10f, 0x1.e263c4p-3f, 0x1.4bd698p-1f, 0x1.30826p-4f, 0x1.14b22ap-2f}},
    {1,
     {2745024, -937167229, 415139642, -410750699, -891166844},
     {41, 18467, 6334, 26500, 19169},
     {0x1.40028p-10f, 0x1.208a42p-1f, 0x1.8bd318p-3f, 0x1.9e0f3cp-1f, 0x1.2b8258p-1f}},
    {12345,
     {-1650445800, 1255958651, -456978094, 1449997005, -1765508516},
     {7584, 19164, 25795, 22125, 5828},
     {0x1.d9f3b4p-3f, 0x1.2b6e56p-1f, 0x1.930b26p-1f, 0x1.59b2b4p-1f, 0x1.6c32d8p-3f}},
    // Negative and largest seeds wrap in 32-bit two's complement.
    {-1,
     {2316998, 1948984945, -1926353040, 730189939, 2051848554},
     {35, 29739, 3374, 11141, 31308},
     {0x1.10022p-10f, 0x1.d0aba2p-1f, 0x1.a5a34cp-4f, 0x1.5c22b8p-2f, 0x1.e92fd2p-1f}},
    {2147483647,
     {-2145166650, -198498703, 221130608, -1417293709, -95635094},
     {35, 29739, 3374, 11141, 31308},
     {0x1.10022p-10f, 0x1.d0aba2p-1f, 0x1.a5a34cp-4f, 0x1.5c22b8p-2f, 0x1.e92fd2p-1f}},
};

TEST(TarnRandomReference, KnownSeedsGiveKnownSequences) {
    for (const Reference& ref : REFERENCES) {
        TarnRandom random;
        random.SetSeed(ref.seed);
        for (int i = 0; i < 5; ++i) {
            const float value = random.SeededRnd();
            EXPECT_EQ(random.Seed(), ref.states[i]) << "seed " << ref.seed << " draw " << i;
            EXPECT_EQ((static_cast<unsigned>(random.Seed()) >> 16) & 0x7FFFu, static_cast<unsigned>(ref.k[i]));
            EXPECT_EQ(value, ref.values[i]) << "seed " << ref.seed << " draw " << i;
        }
    }
}

TEST(TarnRandomReference, FirstDrawFromZero) {
    TarnRandom random;
    EXPECT_EQ(random.Seed(), 0);
    EXPECT_EQ(random.SeededRnd(), 37.0f * 3.0518509e-05f);
    EXPECT_EQ(random.Seed(), 2531011);
}

TEST(TarnRandomReference, RangesFollowTheirFormulas) {
    // Seed 0 gives k = 38, 7719, 21238, 2437, 8855.
    TarnRandom ints;
    const int expectedInts[] = {0, 2, 6, 0, 2};  // trunc((k - 1) / 32767 * 10)
    for (int expected : expectedInts) EXPECT_EQ(ints.Range(0, 10), expected);
    TarnRandom floats;
    for (const float r : REFERENCES[0].values) EXPECT_EQ(floats.Range(-1.0f, 1.0f), 2.0f * r + -1.0f);
    TarnRandom offset;
    EXPECT_EQ(offset.Range(5, 15), 5);  // trunc(0.00113 * 10 + 5)
    EXPECT_EQ(offset.Range(20), 4);     // trunc(0.2355 * 20)
}

TEST(TarnRandomReference, ExtremeStates) {
    // This seed's next state has k = 0: a value just below zero, which the int form truncates to 0.
    TarnRandom low;
    low.SetSeed(-1586432447);
    EXPECT_EQ(low.Range(0, 100), 0);
    EXPECT_EQ(low.Seed(), 0);
    low.SetSeed(-1586432447);
    EXPECT_LT(low.SeededRnd(), 0.0f);
    // k = 32767: the largest value, (32767 - 1) / 32767, never reaches 1.
    TarnRandom high;
    high.SetSeed(-266602943);
    const float top = high.SeededRnd();
    EXPECT_LT(top, 1.0f);
    EXPECT_EQ(top, 32766.0f * 3.0518509e-05f);
    high.SetSeed(-266602943);
    EXPECT_EQ(high.Range(0, 4), 3);
}

TEST(TarnRandomReference, IntRangeBounds) {
    TarnRandom random;
    random.SetSeed(99);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        const int a = random.Range(0, 4);
        ASSERT_GE(a, 0);
        ASSERT_LE(a, 3);
        const int b = random.Range(1, 10);
        ASSERT_GE(b, 1);
        ASSERT_LE(b, 9);
        sawLow |= b == 1;
        sawHigh |= b == 9;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(random.Range(7, 7), 7);
    const int reversed = random.Range(10, 5);  // same formula, between 5 and 10
    EXPECT_GE(reversed, 5);
    EXPECT_LE(reversed, 10);
}

class TarnRandomModes : public ArenaTest::ArenaFixture {};

TEST_F(TarnRandomModes, SeededOnlyInMultiplayerGames) {
    using Vermio::Game::Data::GameMode;
    // Multiplayer: the game's generator starts from the game's seed, setting the seed reproduces
    // the sequence, and the seed advances.
    StartGame(GameMode::EndlessPVP, 4242);
    {
        TarnRandom& random = *gm.Context()->random;
        EXPECT_FALSE(random.UsesEngine());
        TarnRandom reference(TarnRandom::Source::Seeded, 4242);
        EXPECT_EQ(random.Seed(), 4242);
        EXPECT_EQ(random.Rnd(), reference.Rnd());
        random.SetSeed(77);
        const float a1 = random.Rnd(), a2 = random.Rnd();
        random.SetSeed(77);
        EXPECT_EQ(random.Rnd(), a1);
        EXPECT_EQ(random.Rnd(), a2);
        EXPECT_NE(random.Seed(), 77);
    }
    gm.ReleaseGame();
    // Single-player: draws go to the engine; the seed is neither read nor advanced.
    StartGame(GameMode::EndlessPVE, 4242);
    TarnRandom& random = *gm.Context()->random;
    EXPECT_TRUE(random.UsesEngine());
    random.SetSeed(77);
    for (int i = 0; i < 10; ++i) random.Range(0, 1000);
    EXPECT_EQ(random.Seed(), 77);
    std::vector<int> first, second;
    for (int i = 0; i < 8; ++i) first.push_back(random.Range(0, 1000000));
    random.SetSeed(77);
    for (int i = 0; i < 8; ++i) second.push_back(random.Range(0, 1000000));
    EXPECT_NE(first, second);
    // The process-wide generator of the screens is not the game's, and keeps its own source.
    EXPECT_NE(&TarnRandom::getInstance(), &random);
    EXPECT_FALSE(TarnRandom::getInstance().UsesEngine());
}

}  // namespace
