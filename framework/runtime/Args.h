// Boxed values for name-addressed calls (module messages, notifications, delayed calls).
// A message's arguments are an array of std::any; handlers read them back as typed values.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Tarn {

using Args = std::vector<std::any>;

// Reads a boxed value as T. Integers convert between integral types (a boxed int feeds an
// unsigned or 64-bit parameter), a const char* feeds a std::string; anything else must be
// stored as exactly T. An empty std::any reads as an empty optional.
template <typename T>
std::optional<T> AnyAs(const std::any& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, std::any>) {
        return value;
    } else {
        if (const V* exact = std::any_cast<V>(&value)) return *exact;
        if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>) {
#define TARN_ANY_INT(type) \
    if (const type* p = std::any_cast<type>(&value)) return static_cast<V>(*p);
            TARN_ANY_INT(int)
            TARN_ANY_INT(unsigned)
            TARN_ANY_INT(long)
            TARN_ANY_INT(unsigned long)
            TARN_ANY_INT(long long)
            TARN_ANY_INT(unsigned long long)
            TARN_ANY_INT(short)
            TARN_ANY_INT(unsigned short)
            TARN_ANY_INT(std::int8_t)
            TARN_ANY_INT(std::uint8_t)
#undef TARN_ANY_INT
        } else if constexpr (std::is_floating_point_v<V>) {
            if (const float* p = std::any_cast<float>(&value)) return static_cast<V>(*p);
            if (const double* p = std::any_cast<double>(&value)) return static_cast<V>(*p);
            if (const int* p = std::any_cast<int>(&value)) return static_cast<V>(*p);
        } else if constexpr (std::is_same_v<V, std::string>) {
            if (const char* const* p = std::any_cast<const char*>(&value)) return std::string(*p ? *p : "");
        }
        return std::nullopt;
    }
}

// Text form of a boxed value for log lines.
std::string AnyToText(const std::any& value);
std::string ArgsToText(const Args& args);

}  // namespace Tarn
