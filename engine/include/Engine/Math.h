// Engine math: 2D vectors, colours, rectangles and the scalar helpers of Mathf.
// Header-only, no dependencies beyond <cmath>. Angles are in degrees unless a name says Rad.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine {

// ---- Vector2 ------------------------------------------------------------------------------
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    float magnitude() const { return std::sqrt(x * x + y * y); }    // length
    // Cheaper than magnitude() when only the order of two lengths matters; compare it with a
    // squared limit.
    constexpr float sqrMagnitude() const { return x * x + y * y; }  // squared length (no sqrt)
    Vector2 normalized() const;                                     // unit length; zero stays zero
    void Normalize() { *this = normalized(); }                      // in place

    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // Defined after Mathf, because its body needs Mathf::Clamp01, which is not declared yet at
    // this point.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t);  // t clamped to [0, 1]
    // A t outside 0..1 extrapolates along the line: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static float Angle(Vector2 from, Vector2 to);  // unsigned angle in degrees, 0..180
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 right() { return {1, 0}; }
    static constexpr Vector2 left() { return {-1, 0}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked: s = 0 yields infinities or NaN, so callers test the length
    // first, as normalized() and MoveTowards do.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr Vector2& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector2&) const = default;  // exact comparison
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

// ---- Color --------------------------------------------------------------------------------
struct Color {
    float r = 1, g = 1, b = 1, a = 1;  // 0..1 each

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color FromRGBA8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color FromHex(std::uint32_t rgba) {  // 0xRRGGBBAA
        // Each cast keeps only the low 8 bits after the shift, so 0xFF8000FF splits into r = 0xFF,
        // g = 0x80, b = 0x00, a = 0xFF.
        return FromRGBA8(static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                         static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba));
    }
    static constexpr Color Lerp(Color x, Color y, float t);  // t clamped to [0, 1]
    std::uint32_t ToRGBA8() const;                           // 0xRRGGBBAA, channels clamped

    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled along with the colour channels, and nothing is clamped; values above 1 stay
    // until ToRGBA8.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const Color&) const = default;
};

// ---- Rect ---------------------------------------------------------------------------------
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the minimum corner

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr bool Contains(Vector2 p) const {  // min edges inside, max edges outside
        // With half-open edges, a point at x = 10 belongs to the rectangle spanning 10..20 and not
        // to its neighbour spanning 0..10, so adjoining rectangles never both claim it.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr bool Overlaps(const Rect& o) const {
        // Strict comparisons mean rectangles that merely share an edge do not overlap.
        return o.x < xMax() && o.xMax() > x && o.y < yMax() && o.yMax() > y;
    }
    constexpr bool operator==(const Rect&) const = default;
};

// ---- Mathf --------------------------------------------------------------------------------
namespace Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// This is not the rounding step near 1: 1 + Epsilon is still 1. It serves as a floor for
// comparisons around zero.
inline constexpr float Epsilon = 1.17549435e-38f;  // smallest normal float

template <typename T>
constexpr T Clamp(T v, T lo, T hi) {
    // Expects lo <= hi. A NaN fails both comparisons and is returned unchanged.
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends return 0 instead of dividing by zero. Descending ranges work too: InverseLerp(10, 0,
// 2.5) is -7.5 / -10 = 0.75.
constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
constexpr float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }  // 0 counts as positive
inline bool Approximately(float a, float b) {                    // relative tolerance
    // Around 1000 the values may differ by just under 0.001. The Epsilon * 8 floor is what lets 0
    // match 0, since the relative part is then 0 and the comparison is strict.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}
// floor, unlike truncation, wraps negatives upwards: Repeat(-90, 360) is -90 + 360 = 270. The
// clamp catches rounding that lands just outside the range. length must be positive.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
inline float DeltaAngle(float current, float target) {  // shortest signed difference, degrees
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340, which the
    // next line turns into -20. An exact half turn comes out as +180.
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
inline float MoveTowards(float current, float target, float maxDelta) {
    // Snapping to the target within maxDelta prevents overshoot and makes the end value exact. A
    // negative maxDelta moves away from the target.
    return std::fabs(target - current) <= maxDelta ? target : current + Sign(target - current) * maxDelta;
}
// The result is not wrapped back into 0..360: LerpAngle(350, 10, 0.5) is 360.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
inline int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace Mathf

// ---- inline definitions -------------------------------------------------------------------
inline Vector2 Vector2::normalized() const {
    const float m = magnitude();
    // Lengths up to 1e-5 count as zero, which avoids dividing by nearly nothing.
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
}
constexpr Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
inline float Vector2::Angle(Vector2 from, Vector2 to) {
    // One square root of the product equals the product of both lengths.
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos would return
    // NaN; hence the clamp.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
inline Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    const Vector2 d = target - current;
    const float dist = d.magnitude();
    // The zero test matters when maxDelta is negative: the first condition then fails even at the
    // target, and the division below would be 0 / 0.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}
constexpr Color Color::Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline std::uint32_t Color::ToRGBA8() const {
    // Clamping first keeps each channel within 0..255, so it cannot spill into its neighbour's
    // bits when packed. Rounding to nearest turns 0.5 (127.5) into 128.
    auto c = [](float v) { return static_cast<std::uint32_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
}

}  // namespace Engine
