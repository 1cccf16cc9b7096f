// Coins outside the arena: upgrade prices and rows, checked purchases of levels and skins, the
// free-gold allowance, owned skins without duplicates and stored skin ids that no longer exist;
// the home page's counting rules; nickname rules; the share boasts and QR codes.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "ProgressionTestSupport.h"
#include "progression/AppPrefs.h"
#include "progression/GameTaskSystem.h"
#include "progression/HomeRules.h"
#include "progression/Nickname.h"
#include "progression/Shop.h"
#include "services/QRCodeUtils.h"
#include "services/ShareTexts.h"

using namespace Vermio;
using Engine::LogLevel;

namespace {

// Gives each test a main user built from the stored preferences, so that purchases have a balance
// to work on.
class ShopTest : public ProgressionTest::ProgressionFixture {
protected:
    void SetUp() override {
        ProgressionFixture::SetUp();
        UserManager::Instance().UpdateMainUserData(UserManager::CreateUserDataFromPrefs());
    }
    // The balance lives in two places, the preferences and the user in memory. Both are set so
    // that they start equal, because the purchase tests check both afterwards.
    void SetCoins(int coins) {
        PrefsManager::setCoins(coins);
        UserManager::Instance().MainUserData()->coinNum = coins;
    }
    int Coins() const { return UserManager::Instance().MainUserData()->coinNum; }
};

// --- upgrades

TEST_F(ShopTest, UpgradeRowsShowThePriceOfTheNextLevelUntilMax) {
    struct Case {
        int level;
        int cost;
        const char* info;
        const char* coins;
        float duration;
    };
    // The price is 500 * (level + 1) and the duration 10 + level, so level 5 costs 3000 and lasts
    // 15. Level 10 is the last: price 0, an empty price text and no button.
    const Case cases[] = {
        {0, 500, "0/10", "500", 10},   {1, 1000, "1/10", "1000", 11}, {5, 3000, "5/10", "3000", 15},
        {9, 5000, "9/10", "5000", 19}, {10, 0, "Max", "", 20},
    };
    int total = 0;
    for (const Case& c : cases) {
        const UpgradeRowState owned = Shop::RowState(c.level, true);
        EXPECT_EQ(owned.cost, c.cost) << c.level;
        EXPECT_EQ(owned.levelInfo, c.info) << c.level;
        EXPECT_EQ(owned.levelUpCoins, c.coins) << c.level;
        // The slider is the share of the ten levels already bought, 0.5 at level 5 and full at
        // Max.
        EXPECT_FLOAT_EQ(owned.slider, c.level / 10.0f);
        EXPECT_EQ(owned.buttonEnabled, c.level < 10) << c.level;
        EXPECT_FLOAT_EQ(Shop::Duration(c.level), c.duration);
        // A skin not owned gets its own texts, with the button off whatever the level.
        const UpgradeRowState other = Shop::RowState(c.level, false);
        EXPECT_FALSE(other.buttonEnabled) << c.level;
        EXPECT_EQ(other.levelInfo, c.info);
        EXPECT_EQ(other.levelUpCoins, c.coins);
    }
    // Sums all ten steps, including those the table leaves out: 500 * (1 + 2 + ... + 10) = 500 *
    // 55 = 27500.
    for (int level = 0; level < 10; ++level) total += Shop::LevelCost(level);
    EXPECT_EQ(total, 27500);
}

TEST_F(ShopTest, APurchaseTakesCoinsOnlyWhenTheBalanceCoversThePrice) {
    struct Case {
        const char* what;
        int level;  // of the magnet for skin 0 (skins: -1)
        int coins;
        PurchaseResult result;
        int coinsAfter;
    };
    // Each price is tried with the exact balance and with one coin less, which pins the comparison
    // to "at least the price". At Max even a large balance buys nothing and no free gold is
    // offered.
    const Case cases[] = {
        {"level 0 with exactly 500", 0, 500, PurchaseResult::Bought, 0},
        {"level 0 one coin short", 0, 499, PurchaseResult::OfferFreeGold, 499},
        {"level 9 with exactly 5000", 9, 5000, PurchaseResult::Bought, 0},
        {"level 9 one coin short", 9, 4999, PurchaseResult::OfferFreeGold, 4999},
        {"at Max", 10, 99999, PurchaseResult::NotForSale, 99999},
        {"skin with exactly 1500", -1, 1500, PurchaseResult::Bought, 0},
        {"skin one coin short", -1, 1499, PurchaseResult::OfferFreeGold, 1499},
    };
    for (const Case& c : cases) {
        // Wipes levels and owned skins from the case before; otherwise the second skin case would
        // find skin 4 already bought. SetCoins has to follow, since this also deletes the stored
        // balance.
        Engine::PlayerPrefs::DeleteAll();
        SetCoins(c.coins);
        notifications.clear();
        PurchaseResult result;
        if (c.level >= 0) {
            PrefsManager::SetMagnetLevel(0, c.level);
            result = Shop::BuyLevel(0, PowerUpKind::Magnet, true);
            // The expected level follows from the returned result, and the result itself is
            // compared with the table below, so a purchase that reports one thing and does another
            // fails.
            const int expectedLevel = result == PurchaseResult::Bought ? c.level + 1 : c.level;
            EXPECT_EQ(PrefsManager::GetMagnetLevel(0), expectedLevel) << c.what;
            EXPECT_EQ(PrefsManager::GetMagnifierLevel(0), 0) << c.what;  // only its own kind
        } else {
            result = Shop::BuySkin(4);
            EXPECT_EQ(Shop::OwnsSkin(4), result == PurchaseResult::Bought) << c.what;
            // Buying a skin also selects it; a refused purchase leaves the default skin 0
            // selected.
            EXPECT_EQ(PrefsManager::getSkinId(), result == PurchaseResult::Bought ? 4 : 0) << c.what;
        }
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(Coins(), c.coinsAfter) << c.what;
        EXPECT_EQ(PrefsManager::getCoins(), c.coinsAfter) << c.what;
        // The screens are told about coins only when some were taken.
        EXPECT_EQ(Count("updateAllCoins") > 0, result == PurchaseResult::Bought) << c.what;
    }
}

TEST_F(ShopTest, UpgradesOfASkinNotOwnedAreNotSold) {
    SetCoins(10000);
    // The balance would cover the price of 500, so the refusal comes from the ownership flag
    // alone.
    EXPECT_EQ(Shop::BuyLevel(3, PowerUpKind::SpeedUp, false), PurchaseResult::NotForSale);
    EXPECT_EQ(Coins(), 10000);
    EXPECT_EQ(PrefsManager::GetSpeedUpLevel(3), 0);
}

TEST_F(ShopTest, ThePriceIsTheOnlyWayToSpendAndANegativePriceIsRefused) {
    SetCoins(100);
    // Subtracting a price of -50 would raise the balance from 100 to 150, so a negative price has
    // to be refused before the subtraction.
    EXPECT_FALSE(UserManager::Instance().TrySpendCoins(-50));
    EXPECT_FALSE(UserManager::Instance().TrySpendCoins(101));
    EXPECT_EQ(Coins(), 100);
    EXPECT_TRUE(UserManager::Instance().TrySpendCoins(100));
    EXPECT_EQ(PrefsManager::getCoins(), 0);
}

TEST_F(ShopTest, PurchasesAreReportedToTheTaskSystem) {
    Engine::HeadlessScope scope;
    Engine::GameObject* host = Engine::GameObject::Create("tasks");
    auto* tasks = host->AddComponent<GameTaskSystem>();
    // The configurations and the draw source are set before the first frame, because the task
    // system loads and draws in it. The one daily task needs a single skin, so one purchase
    // completes it.
    tasks->dailyTaskcfg = R"([{"taskType": 3, "taskID": 1, "completedConditions": [1], "reward": [10]}])";
    tasks->achievementTaskcfg = R"([{"taskType": 16, "taskID": 116, "completedConditions": [5], "reward": [10]},
        {"taskType": 19, "taskID": 119, "completedConditions": [99999], "reward": [10]},
        {"taskType": 3, "taskID": 103, "completedConditions": [5], "reward": [10]}])";
    tasks->SetDrawSource([](int) { return 2; });  // type 3: skins unlocked
    scope.RunFrame();
    // Exactly the sum of the three purchases below: 500 for level 1, 1500 for the skin and 1000
    // for level 2.
    SetCoins(3000);
    ASSERT_EQ(Shop::BuyLevel(0, PowerUpKind::Mul, true), PurchaseResult::Bought);
    ASSERT_EQ(Shop::BuySkin(2), PurchaseResult::Bought);
    ASSERT_EQ(Shop::BuyLevel(0, PowerUpKind::Mul, true), PurchaseResult::Bought);  // 1000 for level 2, all left
    ASSERT_EQ(Shop::BuyLevel(0, PowerUpKind::Mul, true), PurchaseResult::OfferFreeGold);
    // The refused fourth attempt is not counted: two upgrades, and only the coins really spent.
    EXPECT_EQ(tasks->getAchievementTaskDataByType(16)->process, 2);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(19)->process, 500 + 1500 + 1000);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(3)->process, 1);
    EXPECT_EQ(tasks->GetTadayTask()->status, TaskData::STATUS_REACHED);
    EXPECT_EQ(Coins(), 0);
}

// --- free gold

TEST_F(ShopTest, FreeGoldPaysFiveVideosADayAndTheSixthIsNotOffered) {
    SetCoins(0);
    // Each video pays 1000 coins and uses one of the five for the day; after the third the balance
    // is 3000 and 2 are left. LowCoins is asked first because it must still offer the video about
    // to be paid.
    for (int video = 1; video <= 5; ++video) {
        EXPECT_EQ(Shop::LowCoins(), PurchaseResult::OfferFreeGold) << video;
        EXPECT_TRUE(Shop::PayFreeGoldVideo()) << video;
        EXPECT_EQ(Coins(), 1000 * video);
        EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 5 - video);
    }
    EXPECT_EQ(Shop::LowCoins(), PurchaseResult::FreeGoldUsedUp);
    // The balance goes back to 0 so that the skin cannot be afforded and BuySkin has to fall back
    // on the free-gold answer.
    SetCoins(0);
    EXPECT_EQ(Shop::BuySkin(1), PurchaseResult::FreeGoldUsedUp);
    EXPECT_FALSE(Shop::PayFreeGoldVideo());  // a late outcome pays nothing past the limit
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 0);

    calendar.Set(2024, 6, 16);  // another day of the month restores the allowance
    // Moving the calendar is enough; no restart or reset call is needed for the allowance to
    // return.
    EXPECT_EQ(Shop::LowCoins(), PurchaseResult::OfferFreeGold);
    EXPECT_TRUE(Shop::PayFreeGoldVideo());
}

// --- skins

TEST_F(ShopTest, OwnedSkinsNeverRepeat) {
    // Both ways of adding a skin are tried twice with the same ids, because either could write a
    // duplicate into the stored list.
    Shop::UnlockSkin(0);
    Shop::UnlockSkin(3);
    Shop::UnlockSkin(3);
    PrefsManager::AddOwnerSkinID(0);
    PrefsManager::AddOwnerSkinID(3);
    // Ids are stored as one comma-separated string, so a repeat would show in the raw text even if
    // the reader removed it.
    EXPECT_EQ(AppPrefs::GetString(PrefsManager::OwnerSkinIDs), "0,3");
    EXPECT_EQ(PrefsManager::GetOwnerSkinIDs(), (std::vector<int>{0, 3}));
    EXPECT_EQ(PrefsManager::getSkinId(), 3);
}

TEST_F(ShopTest, AStoredSkinThatNoLongerExistsIsTheFirstSkin) {
    ProgressionTest::LogCapture log;
    // The columns are the stored id, the number of skins and the id to use. Valid ids run from 0
    // to count - 1, so with 12 skins 11 is kept while 12 and -1 fall back to 0.
    const int cases[][3] = {{0, 12, 0}, {11, 12, 11}, {12, 12, 0}, {13, 12, 0}, {-1, 12, 0}, {25, 12, 0}};
    for (const auto& c : cases) EXPECT_EQ(Shop::ValidSkinId(c[0], c[1]), c[2]) << c[0];
    EXPECT_TRUE(log.Contains("skin 13 is not one of the 12 skins", LogLevel::Warning));
}

// --- home page rules

TEST_F(ShopTest, TheCrossPromotionOpensOnTheSecondAndFourthHomeVisits) {
    // A reference, so that the counter the rule changes can be read back at the end.
    UserData& user = *UserManager::Instance().MainUserData();
    bool opened[4];
    for (bool& o : opened) o = HomeRules::CountHomeVisit(user);
    EXPECT_FALSE(opened[0]);
    EXPECT_TRUE(opened[1]);
    EXPECT_FALSE(opened[2]);
    EXPECT_TRUE(opened[3]);
    // The counter is back at 0 after the fourth visit instead of growing on.
    EXPECT_EQ(user.adCount, 0);
}

TEST_F(ShopTest, TheSkinBadgeAndTheNewestSkinFollowSavecount) {
    EXPECT_TRUE(HomeRules::ShowSkinBadge());  // nothing stored: 10
    // Skins are new when the number available is above the stored count: 12 against 10 is, 10
    // against 10 is not.
    EXPECT_TRUE(HomeRules::HasNewSkins(12));
    EXPECT_FALSE(HomeRules::HasNewSkins(10));
    HomeRules::MarkSkinsSeen(12);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("savecount", 0), 12);  // the bare key
    EXPECT_FALSE(HomeRules::ShowSkinBadge());
    EXPECT_FALSE(HomeRules::HasNewSkins(12));
    // The badge belongs to a count of 10 exactly; 11 already hides it although a twelfth skin
    // would still be new.
    Engine::PlayerPrefs::SetInt("savecount", 11);
    EXPECT_FALSE(HomeRules::ShowSkinBadge());
    Engine::PlayerPrefs::SetInt("savecount", 10);
    EXPECT_TRUE(HomeRules::ShowSkinBadge());
}

// --- nicknames

TEST(NicknameTest, NamesAreTrimmedCutAndFreeOfControlCharacters) {
    struct Case {
        const char* input;
        const char* name;
        bool ok;
    };
    // Unusable characters are dropped without a blank in their place, blanks at both ends are
    // trimmed, and the rest is cut to 12 characters. The cut counts characters and not bytes: 14
    // Chinese characters become 12, which is 36 bytes. In "Snake King  Ann" the first 12
    // characters end in two blanks, so trimming has to happen after the cut as well.
    const Case cases[] = {
        {"Ann", "Ann", true},
        {"  Ann  ", "Ann", true},
        {"\xE3\x80\x80蛇王\xE3\x80\x80", "蛇王", true},  // ideographic spaces
        {"A\tn\nn\r", "Ann", true},                      // C0 controls
        {"An\x7Fn\xC2\x85", "Ann", true},                // DEL, C1 (NEL)
        {"An\xE2\x80\xA8n", "Ann", true},                // line separator
        {"An\xFF\xC3n", "Ann", true},                    // malformed UTF-8
        {"Snake King Ann", "Snake King A", true},        // 12 characters
        {"蛇王蛇王蛇王蛇王蛇王蛇王蛇王", "蛇王蛇王蛇王蛇王蛇王蛇王", true},
        {"Snake King  Ann", "Snake King", true},  // no blank left at the cut
        {"", "", false},
        {"   ", "", false},
        {"\n\t", "", false},
    };
    for (const Case& c : cases) {
        const NicknameCheck check = Nickname::Check(c.input);
        EXPECT_EQ(check.name, c.name) << c.input;
        EXPECT_EQ(check.ok, c.ok) << c.input;
        // The error key is set only for a refused name, and the only refusal here is a name with
        // nothing left.
        EXPECT_EQ(check.errorKey, c.ok ? "" : Nickname::EMPTY_KEY) << c.input;
    }
}

TEST_F(ShopTest, StoredNicknamesFollowTheRules) {
    PrefsManager::SetNickName(" Ann\n");
    EXPECT_EQ(AppPrefs::GetString(PrefsManager::NickName), "Ann");
    // Writing through AppPrefs bypasses the cleaning in SetNickName, which puts an unclean name in
    // storage.
    AppPrefs::SetString(PrefsManager::NickName, "Bo\x01");  // stored by an older build
    EXPECT_EQ(PrefsManager::GetNickName(), "Bo");
    // Reading also writes the cleaned name back, so the stored text is repaired.
    EXPECT_EQ(AppPrefs::GetString(PrefsManager::NickName), "Bo");
    AppPrefs::SetString(PrefsManager::NickName, "\x01\x02");
    // When cleaning leaves nothing the default name is returned.
    EXPECT_EQ(PrefsManager::GetNickName(), "guest");
}

// --- sharing

TEST(ShareTextsTest, BoastsInBothLanguagesAndTheRecordShown) {
    // The two lengths differ so that the text shows which one it uses: the Chinese boast takes the
    // first, 300, and the English one the second, 900. Both use the same kill count.
    const ShareTexts zh = ShareTexts::Build(true, 300, 900, 42);
    EXPECT_EQ(zh.lengthText, "这个游戏中，蛇的总长度达到了300，你能否击败我，成为最长的蛇？");
    EXPECT_EQ(zh.killText, "这个游戏中，我总共击杀了42条蛇，你能击杀多少呢？");
    const ShareTexts en = ShareTexts::Build(false, 300, 900, 42);
    EXPECT_EQ(en.lengthText, "The total length of my snake reached 900. Can you beat me to become the longest snake?");
    EXPECT_EQ(en.killText, "I killed 42 snakes in total. How many snakes can you kill?");

    EXPECT_TRUE(ShareTexts::BoastInChinese("Chinese"));
    // Only the exact name "Chinese" selects the Chinese text; "ChineseTra" must not match by its
    // beginning.
    for (const char* other : {"ChineseTra", "English", "Japanese", "Thai"})
        EXPECT_FALSE(ShareTexts::BoastInChinese(other));

    // The larger value wins in either position, so the order of the arguments does not matter.
    EXPECT_EQ(ShareTexts::Record(900, 300), 900);
    EXPECT_EQ(ShareTexts::Record(300, 900), 900);
    EXPECT_EQ(ShareTexts::Record(500, 500), 500);
}

TEST(QRCodeUtilsTest, ACodeDecodesBackToItsTextAndAPictureWithoutOneGivesNothing) {
    ProgressionTest::LogCapture log;
    // The second text mixes three scripts and a blank, so it comes back equal only if its UTF-8
    // bytes survive both directions.
    for (const char* text : {"vermio://room/127.0.0.1:7000", "蛇王 ไทย テスト"}) {
        const auto image = Tarn::Codec::QRCodeUtils::EncodeToImage(text, 256, 256);
        // Has to stop the test on failure, because the image is dereferenced right below.
        ASSERT_TRUE(image) << text;
        EXPECT_EQ(image->width, 256);
        EXPECT_EQ(image->height, 256);
        EXPECT_EQ(Tarn::Codec::QRCodeUtils::DecodeFromImage(*image), text);
    }
    EXPECT_TRUE(
        log.Contains("EncodeToImage() content:vermio://room/127.0.0.1:7000, width:256, height:256", LogLevel::Info));
    // A picture of one colour holds no code; the caller gets an empty string and the log an error.
    EXPECT_EQ(Tarn::Codec::QRCodeUtils::DecodeFromImage(Engine::Bitmap::Filled(128, 128)), "");
    EXPECT_TRUE(log.Contains("DecodeFromImage() Decode 失败！", LogLevel::Error));
}

}  // namespace
