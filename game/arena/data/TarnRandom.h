// TarnRandom: the arena's random source. A 32-bit linear congruential generator whose seed the
// game parameters carry, so that every device of a multiplayer game draws the same numbers in
// the same order. A generator made for a single-player game sends every draw to the engine's
// unseeded source instead (the seed is neither read nor advanced); the game chooses the source
// when it makes its generator. getInstance is a process-wide seeded generator for the screens;
// the arena never draws from it.
#pragma once

#include <cstdint>

namespace Tarn {

class TarnRandom {
public:
    static constexpr int PrimeA = 214013;
    static constexpr int PrimeB = 2531011;
    static constexpr int Mask15Bit = 32767;
    static constexpr float Mask15Bit_1 = 3.0518509e-05f;  // nearest float to 1 / 32767

    enum class Source : std::uint8_t {
        Seeded,  // the generator's own sequence (multiplayer games, tables, tests)
        Engine,  // the engine's unseeded source (single-player games)
    };

    TarnRandom() = default;
    explicit TarnRandom(Source source, int seed = 0) : m_Value(seed), m_source(source) {}

    static TarnRandom& getInstance();  // the shared instance, seeded, state 0 when first made

    int Seed() const { return m_Value; }
    void SetSeed(int seed) { m_Value = seed; }
    Source GetSource() const { return m_source; }
    bool UsesEngine() const { return m_source == Source::Engine; }

    float Rnd();                        // [-1/32767, 1) on the seeded path
    float Range(float min, float max);  // one draw
    int Range(int min, int max);        // one draw; max excluded when max > min
    float Range(float max) { return Range(0.0f, max); }
    int Range(int max) { return Range(0, max); }

    // The seeded step whatever the source (reference numbers, tests).
    float SeededRnd();

private:
    int m_Value = 0;
    Source m_source = Source::Seeded;
};

}  // namespace Tarn
