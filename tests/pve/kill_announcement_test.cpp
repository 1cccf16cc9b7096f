// The kill window's choice of title, multi-kill picture and clip.
#include <gtest/gtest.h>

#include "services/SoundBank.h"
#include "ui/PVE/KillAnnouncement.h"

namespace {

using Vermio::SoundBank;
using Vermio::UI::PVE::KillAnnouncement;

TEST(KillAnnouncement, TitleByKillsInThisLife) {
    struct Case {
        int kills, gameKills;
        const char* title;  // nullptr: nothing shown
    };
    const Case cases[] = {
        {1, 1, "tcs_fj_js_yx_en"},  // the first kill of the whole game
        {1, 5, nullptr},            // a first kill in a later life
        {2, 6, nullptr},            // no title for two
        {3, 7, "tcs_fj_js_dsts_en"},
        {8, 12, "tcs_fj_js_ygsl_en"},
        {9, 13, nullptr},  // none for nine either
        {10, 14, "tcs_fj_js_rtsb_en"},
        {11, 15, "tcs_fj_js_csl_en"},
        {40, 80, "tcs_fj_js_csl_en"},  // eleven and more: the last title every time
        {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kills);
        const KillAnnouncement a = KillAnnouncement::For(c.kills, 1, c.gameKills, false);
        EXPECT_EQ(a.show, c.title != nullptr);
        if (!c.title) continue;
        EXPECT_EQ(a.titlePicture, std::string("ui/Textures/Kill/") + c.title);
        EXPECT_EQ(a.clip, SoundBank::KillClip(std::min(c.kills, 11) - 1));
        EXPECT_TRUE(a.streakPicture.empty());
    }
    EXPECT_EQ(KillAnnouncement::For(4, 1, 9, true).titlePicture, "ui/Textures/Kill/tcs_fj_js_zzbs_cn");
}

TEST(KillAnnouncement, StreakPictureAndClipClampedToTheLastEntry) {
    struct Case {
        int streak, index;  // -1: no multi-kill
        const char* picture;
    };
    const Case cases[] = {
        {1, -1, nullptr},
        {2, 1, "tcs_fj_js_ss02z_en"},
        {3, 2, "tcs_fj_js_ss03z_en"},
        {4, 3, "tcs_fj_js_ss04z_en"},
        {5, 3, "tcs_fj_js_ss04z_en"},  // five in a row: no entry of its own
        {6, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streak);
        const KillAnnouncement a = KillAnnouncement::For(7, c.streak, 20, false);
        ASSERT_TRUE(a.show);
        EXPECT_EQ(a.streakIndex, c.index);
        if (c.index < 0) {
            EXPECT_TRUE(a.streakPicture.empty());
            EXPECT_EQ(a.clip, SoundBank::KillClip(6));
        } else {
            EXPECT_EQ(a.streakPicture, std::string("ui/Textures/Kill/") + c.picture);
            EXPECT_EQ(a.clip, SoundBank::KillSerialClip(c.index));
            EXPECT_FALSE(SoundBank::Render(a.clip).empty()) << "every streak entry has its clip";
        }
    }
}

}  // namespace
