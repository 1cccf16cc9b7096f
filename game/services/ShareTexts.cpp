/*
 * Builds the two share sentences by putting numbers into fixed Chinese or English templates.
 */
#include "services/ShareTexts.h"

#include "services/LocalizationManager.h"

namespace Vermio {

bool ShareTexts::BoastInChinese(const std::string& language) { return language == LocalizationManager::chinese; }

// The language also selects which record is used: Build(false, 120, 300, 45) gives an English
// length text with 300 and a kill text with 45, while Build(true, 120, 300, 45) puts 120 into the
// Chinese length text.
ShareTexts ShareTexts::Build(bool chinese, int limitMaxLength, int unlimitMaxLength, int totalKills) {
    const std::string kills = std::to_string(totalKills);
    if (chinese)
        return {LocalizationManager::Format("这个游戏中，蛇的总长度达到了{0}，你能否击败我，成为最长的蛇？",
                                            {std::to_string(limitMaxLength)}),
                LocalizationManager::Format("这个游戏中，我总共击杀了{0}条蛇，你能击杀多少呢？", {kills})};
    return {LocalizationManager::Format(
                "The total length of my snake reached {0}. Can you beat me to become the longest snake?",
                {std::to_string(unlimitMaxLength)}),
            LocalizationManager::Format("I killed {0} snakes in total. How many snakes can you kill?", {kills})};
}

int ShareTexts::Record(int unlimitMaxLength, int limitMaxLength) {
    return unlimitMaxLength > limitMaxLength ? unlimitMaxLength : limitMaxLength;
}

}  // namespace Vermio
