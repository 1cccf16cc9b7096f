// UserData: the logged-in player's record. Built at login from the preferences; the game then
// changes coinNum and the records here and writes the matching preference at the same moment.
// Only id, name, level and defaultSnakeId are part of "AppConfig.data".
#pragma once

#include <cstdint>
#include <string>

namespace Vermio {

struct UserData {
    std::uint32_t id = 0;       // "userid"
    std::string name;           // "nickname"
    int level = 0;              // not set by the game
    int defaultSnakeId = 0;     // 1 at login
    int UnlimitMaxLength = 0;   // best endless length
    int UnlimitLengthRank = 0;  // not set by the game
    int UnlimitMaxKill = 0;     // best endless kill count
    int UnlimitKillRank = 0;    // not set by the game
    int limitMaxLength = 0;     // best time-limited length
    int limitLengthRank = 0;    // not set by the game
    int limitMaxKill = 0;       // best time-limited kill count
    int limitKillRank = 0;      // not set by the game
    int coinNum = 0;            // coin balance, mirrors "coinsnum"
    int adCount = 0;            // home-page openings for the cross-promotion; not persisted
};

}  // namespace Vermio
