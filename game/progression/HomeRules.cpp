/*
 * Counts home page openings in the caller's user data and compares the stored save count with
 * limits.
 */
#include "progression/HomeRules.h"

#include "progression/PrefsManager.h"

namespace Vermio {

bool HomeRules::CountHomeVisit(UserData& user) {
    user.adCount += 1;
    // Starting from 0, four visits return false, true, false, true.
    if (user.adCount < 2) return false;
    user.adCount = 0;
    return true;
}

bool HomeRules::ShowSkinBadge() { return PrefsManager::GetSaveCount() <= SKIN_BADGE_MAX_SAVECOUNT; }
bool HomeRules::HasNewSkins(int skinCount) { return PrefsManager::GetSaveCount() < skinCount; }
void HomeRules::MarkSkinsSeen(int skinCount) { PrefsManager::SetSaveCount(skinCount); }

}  // namespace Vermio
