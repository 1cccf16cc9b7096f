#include "arena/data/ArenaMath.h"

#include <algorithm>
#include <array>

namespace Vermio::Game {

namespace ArenaMath {

namespace {

constexpr double SQRT3 = 1.7320508075688772;
constexpr double TAN_PI_12 = 0.2679491924311227;  // 2 - sqrt(3)
constexpr double PI_2 = 1.5707963267948966;
constexpr double PI_6 = 0.5235987755982988;
// pi/2 split in two so that x - k*pi/2 keeps its low bits for the arguments the arena uses.
constexpr double PIO2_HI = 1.57079632673412561417;
constexpr double PIO2_LO = 6.07710050650619224932e-11;

// Series coefficients, made at compile time: (-1)^n / (2n+1), (-1)^n / (2n+1)!, (-1)^n / (2n)!.
constexpr std::array<double, 15> ATAN_COEFF = [] {
    std::array<double, 15> c{};
    for (int n = 0; n < 15; ++n) c[n] = (n % 2 == 0 ? 1.0 : -1.0) / static_cast<double>(2 * n + 1);
    return c;
}();
constexpr std::array<double, 9> SIN_COEFF = [] {
    std::array<double, 9> c{};
    double factorial = 1.0;
    for (int n = 0; n < 9; ++n) {
        c[n] = (n % 2 == 0 ? 1.0 : -1.0) / factorial;
        factorial *= static_cast<double>((2 * n + 2) * (2 * n + 3));
    }
    return c;
}();
constexpr std::array<double, 10> COS_COEFF = [] {
    std::array<double, 10> c{};
    double factorial = 1.0;
    for (int n = 0; n < 10; ++n) {
        c[n] = (n % 2 == 0 ? 1.0 : -1.0) / factorial;
        factorial *= static_cast<double>((2 * n + 1) * (2 * n + 2));
    }
    return c;
}();

// atan(t) for |t| <= 2 - sqrt(3): the odd series, 15 terms (error far below one double ulp).
double AtanSmall(double t) {
    const double t2 = t * t;
    double sum = 0.0;
    for (int n = 14; n >= 0; --n) sum = ATAN_COEFF[n] + t2 * sum;
    return t * sum;
}

// atan(x) for 0 <= x <= 1.
double AtanUnit(double x) {
    if (x <= TAN_PI_12) return AtanSmall(x);
    // atan(x) = pi/6 + atan((sqrt3 x - 1) / (x + sqrt3)), the argument falls into the small range.
    return PI_6 + AtanSmall((SQRT3 * x - 1.0) / (x + SQRT3));
}

double Atan(double x) {
    const bool negative = x < 0;
    const double a = negative ? -x : x;
    const double r = a <= 1.0 ? AtanUnit(a) : PI_2 - AtanUnit(1.0 / a);
    return negative ? -r : r;
}

// Taylor polynomials on |r| <= pi/4, by Horner from the highest term.
double SinPoly(double r) {
    const double r2 = r * r;
    double sum = 0.0;
    for (int n = 8; n >= 0; --n) sum = SIN_COEFF[n] + r2 * sum;
    return r * sum;
}

double CosPoly(double r) {
    const double r2 = r * r;
    double sum = 0.0;
    for (int n = 9; n >= 0; --n) sum = COS_COEFF[n] + r2 * sum;
    return sum;
}

// x = k * pi/2 + r with |r| <= pi/4 (about); returns r and k mod 4.
double Reduce(double x, int& quadrant) {
    const double k = std::floor(x / PI_2 + 0.5);
    const double r = (x - k * PIO2_HI) - k * PIO2_LO;
    const double m = k - 4.0 * std::floor(k / 4.0);
    quadrant = static_cast<int>(m);
    return r;
}

}  // namespace

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 0.0) {
        if (y == 0.0) return 0.0;
        return y > 0 ? PI_2 : -PI_2;
    }
    const double base = Atan(y / x);
    if (x > 0) return base;
    return y >= 0 ? base + PI : base - PI;
}

double Sin(double x) {
    if (!std::isfinite(x)) return x - x;
    int q = 0;
    const double r = Reduce(x, q);
    switch (q) {
        case 0: return SinPoly(r);
        case 1: return CosPoly(r);
        case 2: return -SinPoly(r);
        default: return -CosPoly(r);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return x - x;
    int q = 0;
    const double r = Reduce(x, q);
    switch (q) {
        case 0: return CosPoly(r);
        case 1: return -SinPoly(r);
        case 2: return -CosPoly(r);
        default: return SinPoly(r);
    }
}

void SinCos(double x, double& sine, double& cosine) {
    if (!std::isfinite(x)) {
        sine = cosine = x - x;
        return;
    }
    int q = 0;
    const double r = Reduce(x, q);
    const double s = SinPoly(r), c = CosPoly(r);
    switch (q) {
        case 0: sine = s, cosine = c; break;
        case 1: sine = c, cosine = -s; break;
        case 2: sine = -s, cosine = -c; break;
        default: sine = -c, cosine = s; break;
    }
}

double Acos(double x) {
    if (std::isnan(x)) return x;
    x = std::clamp(x, -1.0, 1.0);
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

float Atan2f(float y, float x) { return static_cast<float>(Atan2(y, x)); }
float Sinf(float x) { return static_cast<float>(Sin(x)); }
float Cosf(float x) { return static_cast<float>(Cos(x)); }
float Acosf(float x) { return static_cast<float>(Acos(x)); }

}  // namespace ArenaMath

float Vec2::Angle(Vec2 from, Vec2 to) {
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    const float cosine = std::clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return ArenaMath::Acosf(cosine) * ArenaMath::RAD_TO_DEG_F;
}

namespace {

// The cosine and sine (as floats) that Rotate uses for `degrees`.
Vec2 TurnOf(float degrees) {
    const double radians = static_cast<double>(degrees) * (ArenaMath::PI / 180.0);
    double sine = 0.0, cosine = 0.0;
    ArenaMath::SinCos(radians, sine, cosine);
    return {static_cast<float>(cosine), static_cast<float>(sine)};
}

}  // namespace

Vec2 Vec2::Rotate(Vec2 v, float degrees) {
    // The computer snakes turn by whole degrees (the random turns of their avoidance): those
    // turns are worked out once, with the same bits (not -0, whose sine keeps its sign).
    constexpr int WHOLE = 360;
    static const std::array<Vec2, 2 * WHOLE + 1> whole = [] {
        std::array<Vec2, 2 * WHOLE + 1> t{};
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = TurnOf(static_cast<float>(static_cast<int>(i) - WHOLE));
        return t;
    }();
    if (degrees >= -static_cast<float>(WHOLE) && degrees <= static_cast<float>(WHOLE)) {
        const int d = static_cast<int>(degrees);
        if (static_cast<float>(d) == degrees && !std::signbit(degrees)) {
            const Vec2 turn = whole[static_cast<std::size_t>(d) + WHOLE];
            return Rotate(v, turn.x, turn.y);
        }
    }
    const Vec2 turn = TurnOf(degrees);
    return Rotate(v, turn.x, turn.y);
}

}  // namespace Vermio::Game
