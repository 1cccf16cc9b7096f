// Arena math: the small vector types of the simulation and its trigonometry.
//
// Every arena decision must come out bit for bit the same on every build and machine, so the
// simulation never calls the C library's transcendental functions (their last bits differ
// between implementations). Atan2, Sin, Cos and Acos below are our own, built from IEEE
// basic operations only (+ - * / sqrt, all correctly rounded), evaluated in double and rounded
// once to float. The build turns floating-point contraction off, so no fused multiply-add
// changes a result either.
#pragma once

#include <cmath>
#include <cstdint>

namespace Vermio::Game {

// ---- Trigonometry (radians) ----------------------------------------------------------------
namespace ArenaMath {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double RAD_TO_DEG = 57.29577951308232;  // degrees per radian (double)
inline constexpr float RAD_TO_DEG_F = 57.29578f;         // the same in single precision
inline constexpr float DEG_TO_RAD_F = 0.0174532924f;

double Atan2(double y, double x);  // -pi..pi; Atan2(0, 0) = 0
double Sin(double x);
double Cos(double x);
// Both at once, with one range reduction: the values of Sin(x) and Cos(x).
void SinCos(double x, double& sine, double& cosine);
double Acos(double x);  // x clamped to [-1, 1]; 0..pi
float Atan2f(float y, float x);
float Sinf(float x);
float Cosf(float x);
float Acosf(float x);

}  // namespace ArenaMath

// ---- Vectors --------------------------------------------------------------------------------
// A map-plane vector (arena positions have z = 0 throughout, so z is not stored).
struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Unit vector; vectors shorter than 1e-5 give zero.
    Vec2 Normalized() const {
        const float m = Magnitude();
        return m > 1e-05f ? Vec2{x / m, y / m} : Vec2{};
    }
    // Exact component equality (use Approximately for the arena's "equal directions").
    constexpr bool Same(Vec2 o) const { return x == o.x && y == o.y; }

    static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    // z component of the cross product a x b.
    static constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
    // Vectors count as equal when the squared length of their difference is below 1e-10.
    static constexpr bool Approximately(Vec2 a, Vec2 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
    static constexpr bool IsZero(Vec2 a) { return Approximately(a, Vec2{}); }
    // Unsigned angle between two vectors in degrees (0..180); 0 when either is (nearly) zero.
    static float Angle(Vec2 from, Vec2 to);
    // Rotates counterclockwise (x toward y) by the given degrees.
    static Vec2 Rotate(Vec2 v, float degrees);
    // Rotation by a precomputed cosine and sine.
    static constexpr Vec2 Rotate(Vec2 v, float c, float s) { return {c * v.x - s * v.y, s * v.x + c * v.y}; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

// An integer vector: region indices and sizes.
struct Int2 {
    int x = 0, y = 0;
    constexpr bool operator==(const Int2&) const = default;
};

}  // namespace Vermio::Game
