// Random: the engine's unseeded random source (the arena's seeded generator is separate).
// Seeded from the system's entropy on first use, or by InitState (--seed) for a run that
// repeats. Uniform draws; main thread only (the state is not guarded).
#pragma once

#include <cstdint>

namespace Engine {

class Random {
public:
    static float Range(float min, float max);   // min..max, both ends possible (order free)
    static int Range(int min, int max);         // min..max-1 (see below for max <= min)
    static float value();                       // 0..1, both ends possible
    static void InitState(std::uint32_t seed);  // restarts the sequence from seed

    // Range(int): for max > min a value in [min, max); for max == min, min; for max < min a
    // value in (max, min] - the same half-open span, mirrored.
};

}  // namespace Engine
