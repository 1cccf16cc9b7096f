// Logging with an object's tag: its class's LOG_TAG constant when it declares one, else the
// class's short name.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Debuger.h"
#include "runtime/TypeName.h"

namespace Tarn {

template <typename T>
std::string LogTagOf(const T& obj) {
    if constexpr (requires { T::LOG_TAG; }) {
        return std::string(T::LOG_TAG);
    } else {
        return ShortTypeName(typeid(obj));
    }
}

namespace DebugerExtension {

template <typename T>
void Log(const T& obj, std::string_view message) {
    Debuger::Log(LogTagOf(obj), message);
}
template <typename T, typename... A>
void Log(const T& obj, std::string_view format, const A&... args) {
    Debuger::Log(LogTagOf(obj), format, args...);
}
template <typename T>
void LogWarning(const T& obj, std::string_view message) {
    Debuger::LogWarning(LogTagOf(obj), message);
}
template <typename T, typename... A>
void LogWarning(const T& obj, std::string_view format, const A&... args) {
    Debuger::LogWarning(LogTagOf(obj), format, args...);
}
template <typename T>
void LogError(const T& obj, std::string_view message) {
    Debuger::LogError(LogTagOf(obj), message);
}
template <typename T, typename... A>
void LogError(const T& obj, std::string_view format, const A&... args) {
    Debuger::LogError(LogTagOf(obj), format, args...);
}

}  // namespace DebugerExtension

// Fails with a null-reference error carrying message when o is null.
template <typename P>
void ThrowIfNull(const P& o, std::string_view message) {
    if (o == nullptr) throw std::invalid_argument(std::string(message));
}

}  // namespace Tarn
