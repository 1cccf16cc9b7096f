// What a task counts. The value is stored and is the "type" part of the task's keys.
#pragma once

namespace Vermio {

enum class TaskType : int {
    SnakeLength = 1,                        // best final length of a game
    KillSnakeCount = 2,                     // kills (daily: each kill; achievement: best of a game)
    UnlockSnakeCount = 3,                   // skins unlocked
    FirstKillCount = 6,                     // the player made a game's first kill
    DoubleKill = 7,                         // streaks reaching 2 kills
    TripleKill = 8,                         // streaks reaching 3 kills
    Ultrakill = 9,                          // streaks reaching 4 kills
    Rampage = 10,                           // streaks reaching 5 kills
    KillingSpree = 11,                      // lives reaching 3 kills
    Dominating = 12,                        // lives reaching 4 kills
    GodLike = 13,                           // lives reaching 5 kills
    HolyShit = 14,                          // lives reaching 6 kills
    ViewADTimes = 15,                       // rewarded videos watched (daily: also shares)
    UpgradeSkillLevelTimes = 16,            // power-up upgrades bought
    RebornTimes = 17,                       // reborns
    ShareTimes = 18,                        // successful shares (achievement only)
    CostGoldGrandTotal = 19,                // coins spent
    EndlessModeSnakeLenght = 20,            // best endless length
    TimeLimitSnakeLenght = 21,              // best time-limited length
    EndlessModeGrandTotalSnakeLenght = 22,  // sum of endless final lengths
    TimeLimitGrandTotalSnakeLenght = 23,    // sum of time-limited final lengths
    EndlessModeGrandTotalSnakeKill = 24,    // kills in endless games
    TimeLimitGrandTotalSnakeKill = 25,      // kills in time-limited games
    EndlessModeGrandTotalReborn = 26,       // reborns in endless games
    TimeLimitGrandTotalReborn = 27,         // reborns in time-limited games
};

// Every task type, in value order.
inline constexpr int kAllTaskTypes[] = {1,  2,  3,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                        16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
// The types a daily task is drawn from.
inline constexpr int kDailyTaskTypes[] = {1, 2, 3, 6, 7, 8, 11, 12, 15};

}  // namespace Vermio
