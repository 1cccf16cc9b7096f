/*
 * Turns a count of seconds into text by splitting it into units first and then copying the format,
 * replacing tokens as they are met.
 */
#include "runtime/TimeUtils.h"

#include <cstdio>

namespace Tarn {
namespace {

bool HasToken(std::string_view format, char unit) {
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] == '%' && format[i + 1] == unit) return true;
    }
    return false;
}

}  // namespace

std::string TimeUtils::GetTimeString(std::string_view format, long long seconds) {
    if (seconds < 0) seconds = 0;
    const bool hasDays = HasToken(format, 'd');
    const bool hasHours = HasToken(format, 'h');
    const bool hasMinutes = HasToken(format, 'm');

    const long long days = seconds / 86400;
    // With 90000 s, a format that shows days gives 1 day and 1 hour, while one without days gives
    // 25 hours.
    const long long hours = hasDays ? seconds / 3600 % 24 : seconds / 3600;
    const long long minutes = hasHours ? seconds / 60 % 60 : seconds / 60;
    const long long secs = hasMinutes ? seconds % 60 : seconds;

    std::string out;
    out.reserve(format.size() + 8);
    for (std::size_t i = 0; i < format.size(); ++i) {
        long long value = 0;
        // A '%' at the very end has no unit after it and is copied as plain text.
        const char unit = i + 1 < format.size() && format[i] == '%' ? format[i + 1] : '\0';
        switch (unit) {
            case 'd': value = days; break;
            case 'h': value = hours; break;
            case 'm': value = minutes; break;
            case 's': value = secs; break;
            // The continue belongs to the for loop, so plain characters skip the number output
            // below.
            default: out += format[i]; continue;
        }
        const bool doubled = i + 2 < format.size() && format[i + 2] == unit;
        char buf[24];
        std::snprintf(buf, sizeof buf, doubled ? "%02lld" : "%lld", value);
        out += buf;
        // The loop's own increment adds one more, so "%mm" consumes three characters and "%m" two.
        i += doubled ? 2 : 1;
    }
    return out;
}

}  // namespace Tarn
