// KillAnnouncement: what the kill window shows and plays for one kill: the streak title by the
// killer's kills in this life, the multi-kill picture by its streak, and the clip. Pictures are
// "ui/Textures/Kill/<entry>" in a Chinese and an English set (the Chinese set for a Chinese
// system language, the English one otherwise).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Vermio::UI::PVE {

struct KillAnnouncement {
    static constexpr const char* PICTURE_DIR = "ui/Textures/Kill/";
    static constexpr int TITLES = 11;     // kills in this life 1 .. 10, then 11 and more
    static constexpr int STREAKS = 4;     // streaks 1 .. 4; longer ones show the last entry
    static constexpr int STREAK_MIN = 2;  // a streak of one kill is no multi-kill
    static constexpr int STREAK_MAX = 5;  // longer streaks are not announced

    bool show = false;          // false: the window closes at once
    int titleIndex = -1;        // into the title and kill-clip tables
    int streakIndex = -1;       // into the multi-kill tables; -1 hides the multi-kill picture
    std::string titlePicture;   // full resource path
    std::string streakPicture;  // full resource path, or empty
    std::string clip;           // the sound: the multi-kill clip if any, else the kill clip

    // killsThisLife and streak are the killer's counters after the kill; gameKills the game's
    // total (the first kill of the whole game is the only one announced as a first kill).
    static KillAnnouncement For(int killsThisLife, int streak, int gameKills, bool chinese);

    // The picture tables (entry names without the folder; empty: nothing to show).
    static const std::array<std::string_view, TITLES>& TitleTable(bool chinese);
    static const std::array<std::string_view, STREAKS>& StreakTable(bool chinese);
};

}  // namespace Vermio::UI::PVE
