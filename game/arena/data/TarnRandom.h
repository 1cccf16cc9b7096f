// TarnRandom: the arena's random source. A 32-bit linear congruential generator whose seed the
// game parameters carry, so that every device of a multiplayer game draws the same numbers in
// the same order. In single-player games every draw goes to the engine's unseeded source
// instead (the seed is neither read nor advanced). One process-wide instance (getInstance)
// serves the arena; further instances (the views' own generator in multiplayer games) follow
// the same mode switch.
#pragma once

#include <cstdint>

namespace Tarn {

class TarnRandom {
public:
    static constexpr int PrimeA = 214013;
    static constexpr int PrimeB = 2531011;
    static constexpr int Mask15Bit = 32767;
    static constexpr float Mask15Bit_1 = 3.0518509e-05f;  // nearest float to 1 / 32767

    // Answers "is the current game single-player?"; none (the default) means no game yet,
    // which takes the seeded path. The game manager installs its test when it is first made.
    using ModeQuery = bool (*)();
    static void SetModeQuery(ModeQuery query) { s_isSinglePlayer = query; }

    static TarnRandom& getInstance();  // the shared instance, state 0 when first made

    int Seed() const { return m_Value; }
    void SetSeed(int seed) { m_Value = seed; }

    float Rnd();                        // [-1/32767, 1) on the seeded path
    float Range(float min, float max);  // one draw
    int Range(int min, int max);        // one draw; max excluded when max > min
    float Range(float max) { return Range(0.0f, max); }
    int Range(int max) { return Range(0, max); }

    // The seeded step without the mode switch (reference numbers, tests).
    float SeededRnd();

private:
    static bool UseEngine() { return s_isSinglePlayer != nullptr && s_isSinglePlayer(); }
    static inline ModeQuery s_isSinglePlayer = nullptr;

    int m_Value = 0;
};

}  // namespace Tarn
