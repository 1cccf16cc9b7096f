// What a settlement stores: the mode's best length and kills (only when beaten, in the user's
// record and in the preferences), the rank text of the length, and the log line.
#include <gtest/gtest.h>

#include "Engine/HeadlessScope.h"
#include "modules/PVE/PVERecords.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"

namespace {

using namespace Vermio;
using Game::Data::GameMode;
using Module::PVE::PVERecords;

class Records : public ::testing::Test {
protected:
    Engine::HeadlessScope scope;
    void SetUp() override {
        PrefsManager::SetRandom([](int, int) { return 7; });
        UserManager::Instance().Login();
    }
    void TearDown() override { PrefsManager::SetRandom(nullptr); }
    static Game::Data::PlayerData Player(int length, int kills) {
        Game::Data::PlayerData p;
        p.id = 1;
        p.snakeData.m_experience = length;
        p.killNum = kills;
        return p;
    }
};

TEST_F(Records, BestLengthAndKillsPerModeOnlyWhenBeaten) {
    const UserData& user = *UserManager::Instance().MainUserData();
    // Endless: a first result sets both records.
    PVERecords r = PVERecords::Store(GameMode::EndlessPVE, Player(1200, 5));
    EXPECT_TRUE(r.bestLength);
    EXPECT_TRUE(r.bestKills);
    EXPECT_EQ(PrefsManager::GetUnlimitMaxLength(), 1200);
    EXPECT_EQ(PrefsManager::GetUnlimitMaxKill(), 5);
    EXPECT_EQ(user.UnlimitMaxLength, 1200);
    EXPECT_EQ(user.UnlimitMaxKill, 5);
    EXPECT_EQ(r.rankText, "6.7%");  // 1200 / 100 * 0.5
    // A shorter game with more kills: only the kills record moves.
    r = PVERecords::Store(GameMode::EndlessPVE, Player(800, 9));
    EXPECT_FALSE(r.bestLength);
    EXPECT_TRUE(r.bestKills);
    EXPECT_EQ(PrefsManager::GetUnlimitMaxLength(), 1200);
    EXPECT_EQ(PrefsManager::GetUnlimitMaxKill(), 9);
    EXPECT_EQ(r.rankText, "4.7%");  // the text is the game's, not the record's
    // Time-limited records are their own.
    EXPECT_EQ(PrefsManager::GetLimitMaxLength(), 0);
    r = PVERecords::Store(GameMode::TimelimitPVE, Player(500, 0));
    EXPECT_TRUE(r.bestLength);
    EXPECT_FALSE(r.bestKills);
    EXPECT_EQ(PrefsManager::GetLimitMaxLength(), 500);
    EXPECT_EQ(user.limitMaxLength, 500);
    EXPECT_EQ(PrefsManager::GetLimitMaxKill(), 0);
    EXPECT_EQ(r.rankText, "4.7%");  // 500 / 100 * 0.8
    EXPECT_EQ(PrefsManager::GetUnlimitMaxLength(), 1200);
    EXPECT_EQ(r.LogLine(GameMode::TimelimitPVE), "Settlement mode 1 length 500 kills 0 rank 4.7%");
}

}  // namespace
