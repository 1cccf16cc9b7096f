// PVERecords: what a single-player settlement stores: the best length and the best kill count
// of the mode (in the logged-in user's record and in the preferences, only when beaten), the
// rank-percentage text of the length, and the final length reported to the task system.
#pragma once

#include <string>

#include "arena/data/GameDefine.h"
#include "arena/data/SnakeData.h"

namespace Vermio::Module::PVE {

struct PVERecords {
    static constexpr const char* LOG_TAG = "Settlement";

    int length = 0;        // the final length (the record's experience)
    int kills = 0;         // the game's kills
    std::string rankText;  // "12.34%"
    bool bestLength = false;
    bool bestKills = false;

    static PVERecords Store(Game::Data::GameMode mode, const Game::Data::PlayerData& player);
    // "Settlement mode M length L kills K rank R" (M: the mode's number).
    std::string LogLine(Game::Data::GameMode mode) const;
};

}  // namespace Vermio::Module::PVE
