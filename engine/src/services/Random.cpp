#include "Engine/Random.h"

#include <random>

namespace Engine {
namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

// 2^24 + 1 equally likely steps from 0 to 1 inclusive: every step is exact in a float.
constexpr std::uint32_t kSteps = 1u << 24;

float Unit() {
    std::uniform_int_distribution<std::uint32_t> steps(0, kSteps);
    return static_cast<float>(steps(Generator())) / static_cast<float>(kSteps);
}

}  // namespace

float Random::value() { return Unit(); }

float Random::Range(float min, float max) {
    const float t = Unit();
    if (t >= 1.0f) return max;  // min + (max - min) can round to just below max
    // The clamp keeps rounding from stepping past either end.
    const float result = min + (max - min) * t;
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return result < lo ? lo : (result > hi ? hi : result);
}

int Random::Range(int min, int max) {
    if (max == min) return min;
    // 64-bit arithmetic: the span of [INT_MIN, INT_MAX) does not fit in an int.
    if (max > min) {
        std::uniform_int_distribution<std::int64_t> d(min, static_cast<std::int64_t>(max) - 1);
        return static_cast<int>(d(Generator()));
    }
    std::uniform_int_distribution<std::int64_t> d(static_cast<std::int64_t>(max) + 1, min);
    return static_cast<int>(d(Generator()));
}

void Random::InitState(std::uint32_t seed) { Generator().seed(seed); }

}  // namespace Engine
