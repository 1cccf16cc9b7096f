/*
 * Decides what one kill announces, from counters alone and without touching the screen. For turns
 * the kills of this life into an index for the title table and the kill clips, then turns a streak
 * within the announced range into a second index that adds a picture and replaces the clip. A
 * result that returns early keeps show false, which callers must test before using the paths.
 */
#include "ui/PVE/KillAnnouncement.h"

#include <algorithm>

#include "services/SoundBank.h"

namespace Vermio::UI::PVE {

namespace {

// The Chinese and English tables share their indexes, so an entry added, moved or emptied in one
// needs the same change in the other. Each name also needs a look in PVESprites, or no picture is
// made for it.
constexpr std::array<std::string_view, KillAnnouncement::TITLES> kTitleCn = {"tcs_fj_js_yx_cn",
                                                                             "",
                                                                             "tcs_fj_js_dsts_cn",
                                                                             "tcs_fj_js_zzbs_cn",
                                                                             "tcs_fj_js_srrm_cn",
                                                                             "tcs_fj_js_wrnd_cn",
                                                                             "tcs_fj_js_btsl_cn",
                                                                             "tcs_fj_js_ygsl_cn",
                                                                             "",
                                                                             "tcs_fj_js_rtsb_cn",
                                                                             "tcs_fj_js_csl_cn"};
constexpr std::array<std::string_view, KillAnnouncement::TITLES> kTitleEn = {"tcs_fj_js_yx_en",
                                                                             "",
                                                                             "tcs_fj_js_dsts_en",
                                                                             "tcs_fj_js_zzbs_en",
                                                                             "tcs_fj_js_srrm_en",
                                                                             "tcs_fj_js_wrnd_en",
                                                                             "tcs_fj_js_btsl_en",
                                                                             "tcs_fj_js_ygsl_en",
                                                                             "",
                                                                             "tcs_fj_js_rtsb_en",
                                                                             "tcs_fj_js_csl_en"};
// Indexed by streak minus one: a streak of 3 takes index 2, "tcs_fj_js_ss03z_cn".
constexpr std::array<std::string_view, KillAnnouncement::STREAKS> kStreakCn = {
    "tcs_fj_js_ssz_cn", "tcs_fj_js_ss02z_cn", "tcs_fj_js_ss03z_cn", "tcs_fj_js_ss04z_cn"};
constexpr std::array<std::string_view, KillAnnouncement::STREAKS> kStreakEn = {
    "tcs_fj_js_ssz_en", "tcs_fj_js_ss02z_en", "tcs_fj_js_ss03z_en", "tcs_fj_js_ss04z_en"};

}  // namespace

const std::array<std::string_view, KillAnnouncement::TITLES>& KillAnnouncement::TitleTable(bool chinese) {
    return chinese ? kTitleCn : kTitleEn;
}
const std::array<std::string_view, KillAnnouncement::STREAKS>& KillAnnouncement::StreakTable(bool chinese) {
    return chinese ? kStreakCn : kStreakEn;
}

KillAnnouncement KillAnnouncement::For(int killsThisLife, int streak, int gameKills, bool chinese) {
    KillAnnouncement a;
    if (killsThisLife <= 0) return a;
    // Kills 1 to 10 map to indexes 0 to 9, and 11 or more all stay on index 10. The check for zero
    // above keeps the index from going negative.
    a.titleIndex = std::min(killsThisLife, TITLES) - 1;
    const std::string_view title = TitleTable(chinese)[static_cast<std::size_t>(a.titleIndex)];
    // A killer's first kill in a life counts only as the game's first: with gameKills at 7 nothing
    // is shown. titleIndex is already set by then, so it does not prove that there is an
    // announcement.
    if ((killsThisLife == 1 && gameKills != 1) || title.empty()) return a;
    a.show = true;
    a.titlePicture = std::string(PICTURE_DIR) + std::string(title);
    a.clip = SoundBank::KillClip(a.titleIndex);
    // Outside this range, at a streak of 1 or 6 for example, the title and its own clip remain and
    // streakIndex stays -1.
    if (streak >= STREAK_MIN && streak <= STREAK_MAX) {
        // Five kills in a row have no entry of their own: the last one stands for them.
        a.streakIndex = std::min(streak - 1, STREAKS - 1);
        a.streakPicture =
            std::string(PICTURE_DIR) + std::string(StreakTable(chinese)[static_cast<std::size_t>(a.streakIndex)]);
        a.clip = SoundBank::KillSerialClip(a.streakIndex);
    }
    return a;
}

}  // namespace Vermio::UI::PVE
