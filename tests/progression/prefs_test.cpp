// The preferences store: defaults of a fresh installation, encodings of the keys, the rank
// texts, the free-gold reset and the switches.
#include <gtest/gtest.h>

#include "Engine/PlayerPrefs.h"
#include "ProgressionTestSupport.h"
#include "progression/AppPrefs.h"
#include "progression/PrefsManager.h"

using namespace Vermio;
namespace PlayerPrefs = Engine::PlayerPrefs;

namespace {

// Adds nothing of its own; it gives these tests a suite name over the fixture that supplies the
// store and the calendar.
class PrefsTest : public ProgressionTest::ProgressionFixture {};

TEST_F(PrefsTest, AFreshInstallationHasTheDocumentedDefaults) {
    EXPECT_EQ(PrefsManager::getCoins(), 500);
    EXPECT_EQ(PrefsManager::GetNickName(), "Guest");
    EXPECT_FALSE(PlayerPrefs::HasKey("_nickname"));  // the default is returned, not stored
    EXPECT_TRUE(PrefsManager::IsBgMusicOpen());
    EXPECT_TRUE(PrefsManager::IsGameSoundOpen());
    EXPECT_TRUE(PrefsManager::IsOpLeftHand());
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 5);
    EXPECT_EQ(PrefsManager::getSkinId(), 0);
    EXPECT_EQ(PrefsManager::GetOwnerSkinIDs(), std::vector<int>{0});
    EXPECT_EQ(PrefsManager::GetUnlimitMaxLength(), 0);
    EXPECT_EQ(PrefsManager::GetUnlimitMaxKill(), 0);
    EXPECT_EQ(PrefsManager::GetLimitMaxLength(), 0);
    EXPECT_EQ(PrefsManager::GetLimitMaxKill(), 0);
    // Skin 7 isn't among the owned skins, so this also shows that a level can be read for a skin
    // the player doesn't have and comes out as 0.
    for (int skin : {0, 7})
        EXPECT_EQ(PrefsManager::GetMagnetLevel(skin) + PrefsManager::GetMagnifierLevel(skin) +
                      PrefsManager::GetMulLevel(skin) + PrefsManager::GetSpeedUpLevel(skin),
                  0);
    EXPECT_EQ(PrefsManager::GetSaveCount(), 10);

    // Reading a switch stores its "on" value; reading the owned skins stores the selected one.
    EXPECT_EQ(PlayerPrefs::GetInt("_bgmusic"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("_gamesound"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("_oplefthand"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("_ownerskinids"), "0");
}

TEST_F(PrefsTest, KeysAreStoredWithALeadingUnderscoreExceptSaveCount) {
    PrefsManager::setCoins(777);
    // An upgrade level is kept per skin, with the skin number at the end of the key: skin 4 uses
    // "_mulkey4" and skin 12 "_speedUpkey12".
    PrefsManager::SetMulLevel(4, 3);
    PrefsManager::SetSpeedUpLevel(12, 9);
    PrefsManager::SetSaveCount(12);
    EXPECT_EQ(PlayerPrefs::GetInt("_coinsnum"), 777);
    EXPECT_EQ(PlayerPrefs::GetInt("_mulkey4"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("_speedUpkey12"), 9);
    EXPECT_EQ(PlayerPrefs::GetInt("savecount"), 12);
    EXPECT_FALSE(PlayerPrefs::HasKey("_savecount"));
    EXPECT_EQ(AppPrefs::GetKey("coinsnum"), "_coinsnum");
}

TEST_F(PrefsTest, UserIdIsDrawnOnceAndKept) {
    int lo = 0, hi = 0;
    PrefsManager::SetRandom([&](int min, int max) {
        lo = min;
        hi = max;
        return 54321;
    });
    EXPECT_EQ(PrefsManager::GetUserID(), 54321u);
    EXPECT_EQ(lo, 10000);
    EXPECT_EQ(hi, 100000);  // upper end excluded: ids run 10000..99999
    // A second generator with another number makes the difference visible: 54321 again means the
    // id was read from the store, and 11111 means it was drawn anew.
    PrefsManager::SetRandom([](int, int) { return 11111; });
    EXPECT_EQ(PrefsManager::GetUserID(), 54321u);
    PrefsManager::SetUserID(0);  // a stored 0 counts as absent
    EXPECT_EQ(PrefsManager::GetUserID(), 11111u);
}

TEST_F(PrefsTest, AnEmptyStoredNicknameBecomesGuest) {
    PrefsManager::SetNickName("");
    // Two defaults differ by a capital: a name that was never stored reads as "Guest", while a
    // stored empty one becomes "guest" and replaces the empty text in the store.
    EXPECT_EQ(PrefsManager::GetNickName(), "guest");
    EXPECT_EQ(PlayerPrefs::GetString("_nickname"), "guest");
    PrefsManager::SetNickName("蛇王 Ann");
    EXPECT_EQ(PrefsManager::GetNickName(), "蛇王 Ann");
}

TEST_F(PrefsTest, OwnedSkinsAreACommaSeparatedList) {
    AppPrefs::SetString(PrefsManager::OwnerSkinIDs, "0,3");
    EXPECT_EQ(PrefsManager::GetOwnerSkinIDs(), (std::vector<int>{0, 3}));
    PrefsManager::AddOwnerSkinID(5);
    EXPECT_EQ(AppPrefs::GetString(PrefsManager::OwnerSkinIDs), "0,3,5");
    EXPECT_EQ(PrefsManager::GetOwnerSkinIDs(), (std::vector<int>{0, 3, 5}));

    // An empty list counts the selected skin as owned, and stores it.
    AppPrefs::SetString(PrefsManager::OwnerSkinIDs, "");
    PrefsManager::setSkinId(7);
    EXPECT_EQ(PrefsManager::GetOwnerSkinIDs(), std::vector<int>{7});
    EXPECT_EQ(AppPrefs::GetString(PrefsManager::OwnerSkinIDs), "7");

    // A damaged entry is skipped, the others survive.
    ProgressionTest::LogCapture log;
    AppPrefs::SetString(PrefsManager::OwnerSkinIDs, "1,x,,4");
    // Splitting "1,x,,4" gives four fields; "x" and the empty one are dropped, which leaves 1 and
    // 4 in their order.
    EXPECT_EQ(PrefsManager::GetOwnerSkinIDs(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(log.Contains("bad entry", Engine::LogLevel::Warning));
}

TEST_F(PrefsTest, SwitchesReadOneAsOnAndAnyOtherStoredValueAsOff) {
    struct Case {
        int stored;
        bool expected;
        int storedAfter;
    };
    // A stored 0 is treated as not set: it reads as on and is rewritten to 1. The other values
    // here read as off unless they are 1, and stay as they were stored.
    const Case cases[] = {{0, true, 1}, {1, true, 1}, {2, false, 2}, {3, false, 3}, {-1, false, -1}};
    for (const Case& c : cases) {
        for (const char* key : {PrefsManager::BgMusic, PrefsManager::GameSound, PrefsManager::OpLeftHand}) {
            AppPrefs::SetInt(key, c.stored);
            // This compares pointers, not characters. It works because key is taken from these
            // same three constants; a key built at run time would not match.
            const bool on = key == PrefsManager::BgMusic     ? PrefsManager::IsBgMusicOpen()
                            : key == PrefsManager::GameSound ? PrefsManager::IsGameSoundOpen()
                                                             : PrefsManager::IsOpLeftHand();
            EXPECT_EQ(on, c.expected) << key << " stored " << c.stored;
            EXPECT_EQ(AppPrefs::GetInt(key), c.storedAfter) << key;
        }
    }
    PrefsManager::CloseBgMusic();
    PrefsManager::CloseGameSound();
    PrefsManager::SetOpLeftHand(false);
    // Off is stored as 2 and not as 0, since a 0 would be taken for unset and turn the switch on
    // again at the next read.
    EXPECT_EQ(AppPrefs::GetInt(PrefsManager::BgMusic), 2);
    EXPECT_EQ(AppPrefs::GetInt(PrefsManager::GameSound), 2);
    EXPECT_EQ(AppPrefs::GetInt(PrefsManager::OpLeftHand), 2);
    EXPECT_FALSE(PrefsManager::IsBgMusicOpen() || PrefsManager::IsGameSoundOpen() || PrefsManager::IsOpLeftHand());
    PrefsManager::OpenBgMusic();
    PrefsManager::OpenGameSound();
    PrefsManager::SetOpLeftHand(true);
    EXPECT_TRUE(PrefsManager::IsBgMusicOpen() && PrefsManager::IsGameSoundOpen() && PrefsManager::IsOpLeftHand());
}

TEST_F(PrefsTest, RankTexts) {
    int lo = -1, hi = -1;
    PrefsManager::SetRandom([&](int min, int max) {
        lo = min;
        hi = max;
        return 5;
    });
    struct Case {
        const char* what;
        std::string (*rank)(int);
        int value;
        const char* expected;
    };
    // The whole part is the value divided by a step and capped at 99: 200 for endless length, 125
    // for both time-limited ranks and 50 for endless kills. The draw, fixed at 5, follows the
    // point, so 1000 gives 1000 / 200 = 5 and "5.5%", while 20000 would reach 100 and stays at
    // "99.5%". A value of 0 ignores the draw and gives "0.0%" for lengths and "0%" for kills.
    const Case cases[] = {
        {"endless length", PrefsManager::GetUnlimitLengthRank, 0, "0.0%"},
        {"endless length", PrefsManager::GetUnlimitLengthRank, 199, "0.5%"},
        {"endless length", PrefsManager::GetUnlimitLengthRank, 1000, "5.5%"},
        {"endless length", PrefsManager::GetUnlimitLengthRank, 19999, "99.5%"},
        {"endless length", PrefsManager::GetUnlimitLengthRank, 20000, "99.5%"},
        {"endless length", PrefsManager::GetUnlimitLengthRank, 500000, "99.5%"},
        {"time-limited length", PrefsManager::GetLimitLengthRank, 0, "0.0%"},
        {"time-limited length", PrefsManager::GetLimitLengthRank, 200, "1.5%"},
        {"time-limited length", PrefsManager::GetLimitLengthRank, 250, "2.5%"},  // 2.5 x 0.8 in single precision
        {"time-limited length", PrefsManager::GetLimitLengthRank, 12500, "99.5%"},
        {"endless kills", PrefsManager::GetUnlimitKillRank, 0, "0%"},
        {"endless kills", PrefsManager::GetUnlimitKillRank, 49, "0.5%"},
        {"endless kills", PrefsManager::GetUnlimitKillRank, 50, "1.5%"},
        {"endless kills", PrefsManager::GetUnlimitKillRank, 5000, "99.5%"},
        {"time-limited kills", PrefsManager::GetLimitKillRank, 0, "0%"},
        {"time-limited kills", PrefsManager::GetLimitKillRank, 100, "0.5%"},
        {"time-limited kills", PrefsManager::GetLimitKillRank, 125, "1.5%"},
        {"time-limited kills", PrefsManager::GetLimitKillRank, 99999, "99.5%"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rank(c.value), c.expected) << c.what << " " << c.value;
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);  // fractions 0..98

    // The draw is appended as digits, without padding or scaling: 98 gives ".98" and 5 gave ".5".
    PrefsManager::SetRandom([](int, int) { return 98; });
    EXPECT_EQ(PrefsManager::GetUnlimitLengthRank(1000), "5.98%");
    PrefsManager::SetRandom([](int, int) { return 0; });
    // 300 / 125 is 2.4 and the whole part 2; the zero behind the point is the draw, not a rounded
    // remainder.
    EXPECT_EQ(PrefsManager::GetLimitKillRank(300), "2.0%");
}

TEST_F(PrefsTest, FreeGoldIsRestoredOnTheFirstReadOnANewDayOfTheMonth) {
    calendar.Set(2024, 6, 15);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 5);
    // Reading the amount also stores the day it was restored on, and later reads compare the
    // calendar with that day.
    EXPECT_EQ(AppPrefs::GetInt(PrefsManager::SnakeDay), 15);
    PrefsManager::setTodayADGoldTimes(2);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 2);  // same day: kept

    calendar.Set(2024, 6, 15, 23, 59, 59);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 2);
    calendar.Set(2024, 6, 16, 0, 0, 0);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 5);  // a new day
    // A 0 is stored on day 16, so that the next read can tell an amount that was kept from one
    // restored to 5.
    PrefsManager::setTodayADGoldTimes(0);

    // The rule compares the day of the month only: the same day number a month later keeps it.
    calendar.Set(2024, 7, 16);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 0);
    calendar.Set(2025, 1, 1);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 5);
}

TEST_F(PrefsTest, FreeGoldOnTheFirstOfAMonthOfAFreshInstallationNeedsNoReset) {
    // Day 1 equals the default of the stored day, so nothing counts as new and no day is written.
    // The 5 comes from the default of the amount itself.
    calendar.Set(2024, 3, 1);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 5);
    EXPECT_FALSE(AppPrefs::HasKey(PrefsManager::SnakeDay));  // "snakeDay" defaults to 1
}

}  // namespace
