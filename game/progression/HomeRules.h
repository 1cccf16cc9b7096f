// HomeRules: the home page's small counting rules, kept apart from the screen so that they
// can be checked without one.
//   - the cross-promotion window opens by itself on every second opening of the home page in
//     a run (the in-memory adCount of the logged-in user; not stored);
//   - the skin button's badge shows while the stored "savecount" is at most 10;
//   - the skin chooser's first opening after the skin list grew past "savecount" jumps to the
//     newest skin and stores the list's size, which also removes the badge.
#pragma once

#include "progression/UserData.h"

namespace Vermio {

class HomeRules {
public:
    static constexpr int SKIN_BADGE_MAX_SAVECOUNT = 10;

    static bool CountHomeVisit(UserData& user);  // adds 1 to adCount; true (and 0) when it reached 2
    static bool ShowSkinBadge();                 // "savecount" <= 10
    static bool HasNewSkins(int skinCount);      // "savecount" < skinCount
    static void MarkSkinsSeen(int skinCount);    // "savecount" = skinCount
};

}  // namespace Vermio
