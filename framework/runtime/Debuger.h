// Debuger: tagged logging for the framework and the game.
// A line reads "[HH:mm:ss.fff ]tag::message" and goes to the engine log at its level, with
// Prefix in front. Information lines are written only while EnableLog is on. While EnableSave
// is on, lines are also appended to a log file ("[I]", "[W]", "[E]" prefixes).
// The "format, args" forms replace {0}, {1}, ... with the arguments' text.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tarn {

class Debuger {
public:
    static inline bool EnableLog = true;     // information level on/off
    static inline bool EnableTime = true;    // time-of-day prefix
    static inline bool EnableSave = false;   // also append to a log file
    static inline bool EnableStack = false;  // stack traces on information lines in the file
    static inline std::string LogFileDir;    // empty: "<data dir>/DebugerLog/"
    static inline std::string LogFileName;   // empty: made from the date and time
    static inline std::string Prefix;        // put in front of every engine log line

    static void Log(std::string_view message);
    static void Log(std::string_view tag, std::string_view message);
    static void LogWarning(std::string_view tag, std::string_view message);
    static void LogError(std::string_view tag, std::string_view message);

    template <typename A, typename... Rest>
    static void Log(std::string_view tag, std::string_view format, const A& a, const Rest&... rest) {
        if (!EnableLog) return;
        Log(tag, Format(format, {ToText(a), ToText(rest)...}));
    }
    template <typename A, typename... Rest>
    static void LogWarning(std::string_view tag, std::string_view format, const A& a, const Rest&... rest) {
        LogWarning(tag, Format(format, {ToText(a), ToText(rest)...}));
    }
    template <typename A, typename... Rest>
    static void LogError(std::string_view tag, std::string_view format, const A& a, const Rest&... rest) {
        LogError(tag, Format(format, {ToText(a), ToText(rest)...}));
    }

    // "{0} and {1}" with {"a", "b"} gives "a and b"; unknown or malformed tokens stay as they are.
    static std::string Format(std::string_view format, const std::vector<std::string>& args);

    template <typename T>
    static std::string ToText(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "True" : "False";
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
            return std::to_string(static_cast<int>(value));
        } else {
            std::ostringstream out;
            out << value;
            return out.str();
        }
    }

    // The line as it would be written, without the prefix (exposed for tests and the file writer).
    static std::string MakeLine(std::string_view tag, std::string_view message);

private:
    enum class Level { Info, Warning, Error };
    static void Write(Level level, std::string_view tag, std::string_view message);
};

}  // namespace Tarn
