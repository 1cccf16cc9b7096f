// Time texts for clocks and countdowns.
#pragma once

#include <string>
#include <string_view>

namespace Tarn {

class TimeUtils {
public:
    // format with "%dd"/"%d" (days), "%hh"/"%h" (hours), "%mm"/"%m" (minutes), "%ss"/"%s"
    // (seconds) replaced; a doubled token pads to two digits. A unit wraps at the next larger
    // unit only when the format shows that unit: "%mm:%ss" of 4000 s is "66:40".
    // Negative seconds count as zero.
    static std::string GetTimeString(std::string_view format, long long seconds);
};

}  // namespace Tarn
