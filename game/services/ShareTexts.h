// ShareTexts: the boasts of the share window. The kill text is shown and shared; the length
// text is built but not shown. Chinese for a Chinese (simplified) device, English for every
// other language, traditional Chinese included.
#pragma once

#include <string>

namespace Vermio {

struct ShareTexts {
    std::string lengthText;  // with the time-limited record (Chinese) or the endless one (English)
    std::string killText;    // with the total kills

    static bool BoastInChinese(const std::string& language);  // LocalizationManager's language name
    static ShareTexts Build(bool chinese, int limitMaxLength, int unlimitMaxLength, int totalKills);
    // The record shown: the larger of the two, the time-limited one when they are equal.
    static int Record(int unlimitMaxLength, int limitMaxLength);
};

}  // namespace Vermio
