/*
 * Serves random numbers either from the engine or from a seeded linear congruential generator
 * whose state is m_Value.
 */
#include "arena/data/TarnRandom.h"

#include <algorithm>

#include "Engine/Random.h"

namespace Tarn {

TarnRandom& TarnRandom::getInstance() {
    static TarnRandom instance;
    return instance;
}

float TarnRandom::SeededRnd() {
    // 32-bit two's-complement arithmetic: computed unsigned, where overflow is defined.
    const std::uint32_t next =
        static_cast<std::uint32_t>(m_Value) * static_cast<std::uint32_t>(PrimeA) + static_cast<std::uint32_t>(PrimeB);
    m_Value = static_cast<int>(next);
    // Drops the low 16 bits, which repeat with short periods in such a generator.
    const int k = static_cast<int>((next >> 16) & static_cast<std::uint32_t>(Mask15Bit));
    const float x = static_cast<float>(k - 1) * Mask15Bit_1;
    return std::min(x, 0.99999f);
}

float TarnRandom::Rnd() {
    // Engine draws leave m_Value untouched, so the seeded sequence does not advance.
    if (UsesEngine()) return Engine::Random::value();
    return SeededRnd();
}

float TarnRandom::Range(float min, float max) {
    if (UsesEngine()) return Engine::Random::Range(min, max);
    return (max - min) * SeededRnd() + min;
}

int TarnRandom::Range(int min, int max) {
    if (UsesEngine()) return Engine::Random::Range(min, max);
    // The cast truncates toward zero: for 0 to 10, a draw of 0.57 gives 5 and the capped 0.99999
    // gives 9.
    return static_cast<int>(SeededRnd() * static_cast<float>(max - min) + static_cast<float>(min));
}

}  // namespace Tarn
