// Language tables: the loader's rules, the language chosen from the system language, and the
// five shipped tables (every key the code and the screens look up, in every language).
#include <gtest/gtest.h>

#include <set>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Image.h"
#include "Engine/Paths.h"
#include "Engine/Resources.h"
#include "Engine/SpriteFactory.h"
#include "Engine/Text.h"
#include "ProgressionTestSupport.h"
#include "progression/LocalizationManager.h"
#include "progression/TaskType.h"
#include "services/LocalizationText.h"

using namespace Vermio;

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

Table Parse(std::string_view text) {
    Table table;
    LocalizationManager::ParseTable(text, table);
    return table;
}

TEST(LocalizationLoaderTest, LinesSplitAtTheFirstTwoEqualSigns) {
    const Table t = Parse(
        "a=b=c\nplain=text\r\nnoequals\n\n=empty key\nsame=first\nsame=second\nurl=x==y\n"
        "trailing= space \nlast=no newline");
    EXPECT_EQ(t.at("a"), "b");             // the text between the first and the second "="
    EXPECT_EQ(t.at("plain"), "text\r");    // nothing is trimmed
    EXPECT_FALSE(t.contains("noequals"));  // a line without "=" is skipped
    EXPECT_EQ(t.at(""), "empty key");
    EXPECT_EQ(t.at("same"), "second");  // the later of two repeated keys wins
    EXPECT_EQ(t.at("url"), "x");
    EXPECT_EQ(t.at("trailing"), " space ");
    EXPECT_EQ(t.at("last"), "no newline");
    // Ten lines go in. "noequals" and the blank line give no entry, and the two "same" lines share
    // one, which leaves seven.
    EXPECT_EQ(t.size(), 7u);
    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse("\n\n\n").empty());
    EXPECT_EQ(Parse("k=").at("k"), "");
    // The length is given because a string built from the bare literal would stop at the zero
    // byte. Five bytes go in, and the value keeps the three after "=", zero byte included.
    EXPECT_EQ(Parse(std::string("k=a\0b", 5)).at("k"), std::string("a\0b", 3));
}

TEST(LocalizationLoaderTest, TheLanguageFollowsTheSystemLanguage) {
    struct Case {
        const char* system;
        const char* language;
    };
    // Chinese is split by what follows it: TW, HK and Hant choose ChineseTra, while CN, Hans and a
    // bare "zh" choose Chinese. Both separators, "-" and "_", are accepted. A system language
    // without a table of its own, such as "de", falls back to English.
    const Case cases[] = {
        {"zh-TW", "ChineseTra"},
        {"zh_HK.UTF-8", "ChineseTra"},
        {"zh-Hant", "ChineseTra"},
        {"th", "Thai"},
        {"th_TH.UTF-8", "Thai"},
        {"zh", "Chinese"},
        {"zh_CN.UTF-8", "Chinese"},
        {"zh-Hans", "Chinese"},
        {"ja", "Japanese"},
        {"ja_JP.UTF-8", "Japanese"},
        {"en", "English"},
        {"de", "English"},
        {"de_DE.UTF-8", "English"},
        {"C", "English"},
        {"", "English"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalizationManager::LanguageFor(c.system), c.language) << c.system;

    Engine::Paths::SetLanguage("zh-TW");  // what --lang sets
    EXPECT_EQ(LocalizationManager::ReadLanguage(), "ChineseTra");
    LocalizationManager::Reset();
    EXPECT_EQ(LocalizationManager::GetInstance().language, "ChineseTra");
    EXPECT_EQ(LocalizationManager::GetInstance().GetText("sure"), "確定");
    Engine::Paths::SetLanguage("de");
    LocalizationManager::Reset();
    EXPECT_EQ(LocalizationManager::GetInstance().language, "English");
    EXPECT_EQ(LocalizationManager::GetInstance().GetText("sure"), "OK");
    // GetValue answers null for an unknown key, which lets a caller tell it from a stored text.
    // GetText turns the same miss into an empty string, so its result can be used without a check.
    EXPECT_EQ(LocalizationManager::GetInstance().GetValue("no such key"), nullptr);
    EXPECT_EQ(LocalizationManager::GetInstance().GetText("no such key"), "");
    // The language and the shared instance belong to the whole process. Both are put back, or
    // later tests would run with "de".
    Engine::Paths::SetLanguage({});
    LocalizationManager::Reset();
}

TEST(LocalizationLoaderTest, AMissingTableLeavesEveryTextEmpty) {
    // The capture has to exist before the manager, because the error is logged while the
    // constructor looks for the table.
    ProgressionTest::LogCapture log;
    const LocalizationManager missing("Klingon");
    EXPECT_TRUE(missing.dic.empty());
    EXPECT_EQ(missing.GetValue("sure"), nullptr);
    EXPECT_TRUE(log.Contains("mulLan/Klingon is missing", Engine::LogLevel::Error));
}

TEST(LocalizationLoaderTest, FormatFillsPlaceholders) {
    EXPECT_EQ(LocalizationManager::Format("New task in {0}", {"01:00:00"}), "New task in 01:00:00");
    // Placeholders are matched by index, not by position: {1} takes "b" and {0} takes "a". With
    // two arguments there is nothing for {2}, and {x} is no index, so both stay in the text as
    // they are.
    EXPECT_EQ(LocalizationManager::Format("{1}/{0} {2} {x}", {"a", "b"}), "b/a {2} {x}");
}

// Keys the code looks up, and the screen keys documented in docs/progression.md.
std::vector<std::string> RequiredKeys() {
    std::vector<std::string> keys = {
        "before",     "cancle",     "coinsToReborn", "completed",      "freeGoldOutLimitNote", "freeGoldTips",
        "rebornNow2", "rebornNow3", "refreshtask",   "shareLobbyTips", "shareSettlementTips",  "sure",
        "tip"};
    // The key of a task text is built from its number, so type 3 needs "taskType3". A type added
    // to kAllTaskTypes is therefore required of the five tables without a change here.
    for (int type : kAllTaskTypes) keys.push_back("taskType" + std::to_string(type));
    for (const char* screen : {"loading",
                               "login",
                               "endlessMode",
                               "endlessModeDesc",
                               "timeLimitMode",
                               "timeLimitModeDesc",
                               "startGame",
                               "chooseMode",
                               "skins",
                               "tasks",
                               "share",
                               "settings",
                               "profile",
                               "moreGames",
                               "multiplayer",
                               "freeCoins",
                               "coins",
                               "settingsTitle",
                               "music",
                               "sound",
                               "controls",
                               "leftHand",
                               "rightHand",
                               "rateGame",
                               "contactUs",
                               "version",
                               "on",
                               "off",
                               "profileTitle",
                               "nickname",
                               "userId",
                               "endless",
                               "timeLimit",
                               "bestLength",
                               "bestKills",
                               "lengthRank",
                               "killRank",
                               "editName",
                               "modifyNameTitle",
                               "nicknameHint",
                               "questTitle",
                               "dailyTask",
                               "achievements",
                               "getReward",
                               "inProgress",
                               "chooseSkinTitle",
                               "inUse",
                               "useSkin",
                               "buySkin",
                               "powerUps",
                               "magnet",
                               "magnifier",
                               "multiplier",
                               "speedUp",
                               "upgrade",
                               "max",
                               "freeGoldTitle",
                               "watchVideo",
                               "length",
                               "kills",
                               "best",
                               "timeLeft",
                               "ranking",
                               "pause",
                               "ready",
                               "rebornTitle",
                               "rebornWithCoins",
                               "rebornWithVideo",
                               "giveUp",
                               "rebornTipsTitle",
                               "rebornTipsText",
                               "gameOver",
                               "finalLength",
                               "killCount",
                               "beatPlayers",
                               "playAgain",
                               "backHome",
                               "shareResult",
                               "shareTitle",
                               "bestRecord",
                               "shareNow",
                               "moreGamesTitle",
                               "PlayNow",
                               "Download",
                               "logoPic"})
        keys.emplace_back(screen);
    return keys;
}

TEST(LocalizationTablesTest, EveryLanguageHasEveryKeyAndTheSameKeys) {
    const std::vector<std::string> required = RequiredKeys();
    // Filled on the first pass, which is English, and then the set the other four languages are
    // measured against. English must stay first in the list for the name to hold.
    std::set<std::string> englishKeys;
    for (const char* language : {"English", "Chinese", "ChineseTra", "Thai", "Japanese"}) {
        const LocalizationManager table(language);
        std::set<std::string> keys;
        for (const auto& [key, value] : table.dic) {
            keys.insert(key);
            // GetText gives an empty string for a missing key too, so an empty value would look on
            // screen like a missing one.
            EXPECT_FALSE(value.empty()) << language << " " << key;
            // The loader trims nothing, so a table saved with Windows line ends would carry a "\r"
            // at the end of its texts.
            EXPECT_EQ(value.find('\r'), std::string::npos) << language << " " << key;
        }
        for (const std::string& key : required) EXPECT_TRUE(table.GetValue(key)) << language << " lacks " << key;
        if (englishKeys.empty()) englishKeys = keys;
        // Comparing whole sets catches both directions: a key that English has and this table
        // lacks, and a key added to this table alone.
        EXPECT_EQ(keys, englishKeys) << language;

        // Texts filled with numbers keep their placeholder.
        for (const char* formatted : {"freeGoldTips", "refreshtask", "shareSettlementTips", "coinsToReborn",
                                      "pvpAddressNotIp", "pvpReplayWatching"})
            EXPECT_NE(table.GetText(formatted).find("{0}"), std::string::npos) << language << " " << formatted;
        for (int type : kAllTaskTypes)
            EXPECT_NE(table.GetText("taskType" + std::to_string(type)).find("{0}"), std::string::npos)
                << language << " taskType" << type;
        // Picture keys name pictures: their paths stay paths.
        EXPECT_TRUE(table.GetText("logoPic").starts_with("ui/Textures/")) << language;
    }
}

TEST(LocalizationTablesTest, TablesAreInTheirOwnScript) {
    // A cheap check that a table was not left in English: its texts use the language's script.
    const auto hasCodePointIn = [](const std::string& text, unsigned lo, unsigned hi) {
        for (std::size_t i = 0; i < text.size();) {
            // Plain char may be signed, and then bytes from 0x80 up would be negative and fail the
            // comparisons below.
            const auto c = static_cast<unsigned char>(text[i]);
            unsigned cp = c;
            int len = 1;
            // The lead byte tells the length, and its remaining low bits begin the code point. The
            // tests run from the highest value down, because a four-byte lead such as 0xF0 would
            // also pass the tests for 0xE0 and 0xC0.
            if (c >= 0xF0) {
                cp = c & 7;
                len = 4;
            } else if (c >= 0xE0) {
                cp = c & 15;
                len = 3;
            } else if (c >= 0xC0) {
                cp = c & 31;
                len = 2;
            }
            // Each following byte adds six bits. For "确", bytes E7 A1 AE, the lead gives 7, the
            // second byte makes it 0x1E1 and the third 0x786E, which lies in the range asked for
            // Chinese. The size check stops at the end of the text if the last character is cut
            // short.
            for (int k = 1; k < len && i + static_cast<std::size_t>(k) < text.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 63);
            if (cp >= lo && cp <= hi) return true;
            i += static_cast<std::size_t>(len);
        }
        return false;
    };
    EXPECT_TRUE(hasCodePointIn(LocalizationManager("Chinese").GetText("completed"), 0x4E00, 0x9FFF));
    EXPECT_TRUE(hasCodePointIn(LocalizationManager("ChineseTra").GetText("taskType3"), 0x4E00, 0x9FFF));
    EXPECT_TRUE(hasCodePointIn(LocalizationManager("Thai").GetText("completed"), 0x0E00, 0x0E7F));
    // A Japanese text may be written in kana, in kanji or in both, so either range counts. The
    // kanji range is the one used for Chinese.
    EXPECT_TRUE(hasCodePointIn(LocalizationManager("Japanese").GetText("completed"), 0x3040, 0x30FF) ||
                hasCodePointIn(LocalizationManager("Japanese").GetText("completed"), 0x4E00, 0x9FFF));
    EXPECT_NE(LocalizationManager("Chinese").GetText("sure"), LocalizationManager("ChineseTra").GetText("taskType3"));
    // The two Chinese tables share one range of code points, so the range check can't tell them
    // apart. The same key must read differently in both, which would fail if one table were a copy
    // of the other.
    EXPECT_NE(LocalizationManager("Chinese").GetText("taskType3"),
              LocalizationManager("ChineseTra").GetText("taskType3"));
}

}  // namespace

// --- the components

namespace {

TEST(LocalizationComponentsTest, TextsAndPicturesAreFilledFromTheirKeysWhenTheyStart) {
    Engine::HeadlessScope scope(Engine::AppOptions{.lang = "zh"});
    // The reset comes after the scope has set "zh", so the instance the components use is loaded
    // in Chinese and not in a language left by an earlier test.
    LocalizationManager::Reset();
    std::vector<std::string> asked;
    // The generator takes the place of the picture files below this folder. It records the path
    // asked for and answers with a small sprite, so the test can check both the request and that
    // the image received something.
    Engine::Resources::RegisterSpriteGenerator("ui/Textures/Lobby/", [&](std::string_view path) {
        asked.emplace_back(path);
        return Engine::SpriteCanvas(4, 4).ToSprite();
    });
    auto* title = Engine::GameObject::Create("title");
    auto* text = title->AddComponent<Engine::Text>();
    title->AddComponent<LocalizationText>()->key = "sure";
    auto* missing = Engine::GameObject::Create("missing");
    auto* missingText = missing->AddComponent<Engine::Text>();
    // A text put in beforehand shows that an unknown key clears the element; without it, an
    // untouched one would look the same.
    missingText->SetText("placeholder");
    missing->AddComponent<LocalizationText>()->key = "no such key";
    auto* logo = Engine::GameObject::Create("logo");
    auto* image = logo->AddComponent<Engine::Image>();
    logo->AddComponent<LocalizationPic>()->key = "logoPic";
    auto* noPicture = Engine::GameObject::Create("no picture");
    auto* emptyImage = noPicture->AddComponent<Engine::Image>();
    noPicture->AddComponent<LocalizationPic>();  // the default key " " names nothing
    // Nothing is expected of this object afterwards. It is there so that the frame has to get
    // through a LocalizationText with no element to fill.
    Engine::GameObject::Create("bare")->AddComponent<LocalizationText>()->key = "sure";  // no text element

    scope.RunFrame();
    EXPECT_EQ(text->text(), "确定");
    EXPECT_EQ(missingText->text(), "");
    // The whole list is compared, so a second request below this folder would fail here. The path
    // is the "logoPic" value of the Chinese table.
    EXPECT_EQ(asked, std::vector<std::string>{"ui/Textures/Lobby/tcs_logo_cn"});
    EXPECT_NE(image->sprite(), nullptr);
    EXPECT_EQ(emptyImage->sprite(), nullptr);
    LocalizationManager::Reset();
}

}  // namespace
