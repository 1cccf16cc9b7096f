// Settings: the shipped file, the per-key override in the data directory, broken files and
// values of the wrong type.
#include <gtest/gtest.h>

#include "Engine/Settings.h"
#include "services_support.h"

using namespace Engine;
using VermioTest::LogCapture;
using VermioTest::TempDir;
using VermioTest::WriteFile;

namespace {

// Mixes types on purpose: numbers written as text, a real number, a bool, and a list with a number
// among its strings. The tests below read them across types.
const char* kShipped = R"({
  "adsGameId": "3721946",
  "webServiceAppId": "101",
  "shareHashtag": "#Vermio",
  "count": 7,
  "flag": true,
  "promotedGames": [{"name": "A", "package": "com.x.a", "event": "CLICK_A", "weight": 2}],
  "tags": ["x", 5, "z"]
})";

class SettingsTest : public ::testing::Test {
protected:
    // Leaves the temporary paths behind, so later tests do not read from a deleted folder.
    void TearDown() override { Settings::LoadFrom({}, {}); }
    // Writes the files and points Settings at them. Without overrides it leaves an earlier
    // override.json in place, so a test that loads twice may still get the old one.
    void Load(const std::string& shipped, const std::optional<std::string>& overrides = std::nullopt) {
        WriteFile(m_dir / "assets.json", shipped);
        if (overrides) WriteFile(m_dir / "override.json", *overrides);
        Settings::LoadFrom(m_dir / "assets.json", m_dir / "override.json");
    }
    TempDir m_dir;
};

TEST_F(SettingsTest, ShippedValuesByType) {
    Load(kShipped);
    EXPECT_EQ(Settings::GetString("adsGameId"), "3721946");
    EXPECT_EQ(Settings::GetInt("adsGameId"), 3721946);  // a decimal text reads as a number
    EXPECT_EQ(Settings::GetInt("webServiceAppId"), 101);
    EXPECT_EQ(Settings::GetString("count"), "7");  // and a number as its decimal text
    EXPECT_TRUE(Settings::GetBool("flag"));
    // The number 5 in the list is read as text and keeps its place.
    EXPECT_EQ(Settings::GetList("tags"), (std::vector<std::string>{"x", "5", "z"}));
    const auto games = Settings::GetRecords("promotedGames");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].at("package"), "com.x.a");
    // Record fields come as text too, even where the file holds a number.
    EXPECT_EQ(games[0].at("weight"), "2");
    EXPECT_EQ(Settings::GetString("absent", "fallback"), "fallback");
    EXPECT_FALSE(Settings::Has("absent"));
}

// The shipped file lacks the key in both loads: first the built-in default answers, then an
// override supplies the value by itself.
TEST_F(SettingsTest, BroadcastAddressDefaultsToTheLimitedBroadcast) {
    Load("{}");
    EXPECT_EQ(Settings::GetString("broadcastAddress"), Settings::DEFAULT_BROADCAST_ADDRESS);
    Load("{}", R"({"broadcastAddress": "127.255.255.255"})");
    EXPECT_EQ(Settings::GetString("broadcastAddress"), "127.255.255.255");
}

TEST_F(SettingsTest, TheDataDirectoryFileOverridesKeyByKey) {
    Load(kShipped, R"({"shareHashtag": "#Mine", "newKey": 3})");
    EXPECT_EQ(Settings::GetString("shareHashtag"), "#Mine");
    EXPECT_EQ(Settings::GetString("adsGameId"), "3721946");  // untouched keys keep the shipped value
    // An override may also add a key that the shipped file does not have.
    EXPECT_EQ(Settings::GetInt("newKey"), 3);
}

TEST_F(SettingsTest, BrokenFilesAreReportedAndSkipped) {
    struct Case {
        const char* name;
        std::string shipped;
        std::optional<std::string> overrides;
        std::string hashtag;  // expected
    };
    // A broken override costs only the override, while a broken shipped file leaves just the
    // defaults passed by the caller or built in.
    const Case cases[] = {
        {"broken override keeps the shipped values", kShipped, R"({"shareHashtag": "#Mine",)", "#Vermio"},
        {"override that is no object", kShipped, R"(["#Mine"])", "#Vermio"},
        {"broken shipped file gives the defaults", R"({"shareHashtag": )", std::nullopt, "#default"},
        {"empty shipped file", "", std::nullopt, "#default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Load does not delete an old override, so without this the third case would still read
        // the second case's file.
        std::filesystem::remove(m_dir / "override.json");
        // Starts before Load so that errors reported while loading are caught as well.
        LogCapture log;
        Load(c.shipped, c.overrides);
        EXPECT_EQ(Settings::GetString("shareHashtag", "#default"), c.hashtag);
        // The built-in default has to survive every one of these breakages.
        EXPECT_EQ(Settings::GetString("broadcastAddress"), Settings::DEFAULT_BROADCAST_ADDRESS);
        EXPECT_TRUE(log.Contains("Settings: ", LogLevel::Error));
        EXPECT_TRUE(log.Contains("using the defaults"));
    }
}

// Text that is no number, a number too large for an int, a string for a list, numbers for records,
// 1 for a bool and an object for a string. These six reads must give six warnings, one apiece.
TEST_F(SettingsTest, WrongTypesGiveTheDefaultAndAWarning) {
    Load(R"({"n": "twelve", "big": 99999999999, "list": "no", "records": [1, 2], "flag": 1, "obj": {"a": 1}})");
    LogCapture log;
    EXPECT_EQ(Settings::GetInt("n", -1), -1);
    EXPECT_EQ(Settings::GetInt("big", -1), -1);
    EXPECT_TRUE(Settings::GetList("list").empty());
    EXPECT_TRUE(Settings::GetRecords("records").empty());
    EXPECT_FALSE(Settings::GetBool("flag", false));
    EXPECT_EQ(Settings::GetString("obj", "d"), "d");
    EXPECT_EQ(log.Count(LogLevel::Warning), 6u);
}

TEST(SettingsFiles, ReadsTheShippedFileAndTheDataDirectoryOverride) {
    TempDir assets, data;
    WriteFile(assets / "settings.json", R"({"shareHashtag": "#Shipped", "adsGameId": "1"})");
    WriteFile(data / "settings.json", R"({"adsGameId": "2"})");
    Paths::SetAssetsDir(assets.path());
    Paths::SetDataDir(data.path());
    // With empty paths Settings finds settings.json through the assets and data directories set
    // above.
    Settings::LoadFrom({}, {});
    EXPECT_EQ(Settings::GetString("shareHashtag"), "#Shipped");
    EXPECT_EQ(Settings::GetString("adsGameId"), "2");
    TempDir other;  // a new data directory: its (absent) override applies from the next read
    Paths::SetDataDir(other.path());
    // No LoadFrom is called in between, so the change of directory alone must drop the override
    // "2" and bring back the shipped "1".
    EXPECT_EQ(Settings::GetString("adsGameId"), "1");
    // The directories are global, and the temporary ones are deleted when the test ends.
    Paths::SetAssetsDir({});
    Paths::SetDataDir({});
}

TEST(SettingsFiles, TheShippedSettingsHoldEveryKeyTheGameReads) {
    // Checks the real assets of the source tree, so editing the shipped settings can fail this
    // test.
    Paths::SetAssetsDir(std::filesystem::path(VERMIO_SOURCE_DIR) / "assets");
    TempDir data;
    // An empty data directory keeps an override on the developer's machine from hiding a missing
    // key.
    Paths::SetDataDir(data.path());
    // In place before the load, so the count at the end covers loading as well as every read.
    LogCapture log;
    Settings::LoadFrom({}, {});
    for (const char* key : {"adsGameId", "webServiceUrl", "webServiceAppId", "shareHashtag", "feedbackAddress",
                            "feedbackSubject", "storeUrl"})
        EXPECT_FALSE(Settings::GetString(key).empty()) << key;
    EXPECT_EQ(Settings::GetString("adsGameId").size(), 7u);
    EXPECT_EQ(Settings::GetString("webServiceAppId").size(), 3u);
    EXPECT_EQ(Settings::GetString("broadcastAddress"), Settings::DEFAULT_BROADCAST_ADDRESS);
    const auto games = Settings::GetRecords("promotedGames");
    // Adding or removing a promoted game means changing this number.
    ASSERT_EQ(games.size(), 2u);
    for (const auto& g : games)
        for (const char* field : {"name", "package", "storeUrl", "event"}) EXPECT_TRUE(g.contains(field)) << field;
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u);
    Paths::SetAssetsDir({});
    Paths::SetDataDir({});
}

}  // namespace
