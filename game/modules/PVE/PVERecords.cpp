/*
 * Settles a finished single-player game against the stored bests. Both branches of Store do the
 * same work on separate values, one set for the time-limited mode and one for all other modes, so
 * a record in one never touches the other.
 */
#include "modules/PVE/PVERecords.h"

#include "progression/GameTaskSystem.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"

namespace Vermio::Module::PVE {

using Game::Data::GameMode;

PVERecords PVERecords::Store(GameMode mode, const Game::Data::PlayerData& player) {
    PVERecords r;
    r.length = player.snakeData.m_experience;
    r.kills = player.killNum;
    UserData& user = *UserManager::Instance().MainUserData();
    if (mode == GameMode::TimelimitPVE) {
        // Only a strictly greater length counts: with a best of 120, a length of 120 changes
        // nothing and 121 sets bestLength. User record and preference are written together so that
        // they stay equal.
        if (PrefsManager::GetLimitMaxLength() < r.length) {
            user.limitMaxLength = r.length;
            PrefsManager::SetLimitMaxLength(r.length);
            r.bestLength = true;
        }
        r.rankText = PrefsManager::GetLimitLengthRank(r.length);
        if (PrefsManager::GetLimitMaxKill() < r.kills) {
            user.limitMaxKill = r.kills;
            PrefsManager::SetLimitMaxKill(r.kills);
            r.bestKills = true;
        }
    } else {
        if (PrefsManager::GetUnlimitMaxLength() < r.length) {
            user.UnlimitMaxLength = r.length;
            PrefsManager::SetUnlimitMaxLength(r.length);
            r.bestLength = true;
        }
        r.rankText = PrefsManager::GetUnlimitLengthRank(r.length);
        if (PrefsManager::GetUnlimitMaxKill() < r.kills) {
            user.UnlimitMaxKill = r.kills;
            PrefsManager::SetUnlimitMaxKill(r.kills);
            r.bestKills = true;
        }
    }
    // The task system is optional; it gets the length of each settlement, beaten record or not.
    if (GameTaskSystem::instance != nullptr) GameTaskSystem::instance->UpdateTaskSnakeLength(r.length, player);
    return r;
}

std::string PVERecords::LogLine(GameMode mode) const {
    return "Settlement mode " + std::to_string(static_cast<int>(mode)) + " length " + std::to_string(length) +
           " kills " + std::to_string(kills) + " rank " + rankText;
}

}  // namespace Vermio::Module::PVE
