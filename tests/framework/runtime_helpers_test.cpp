/*
 * Exercises the small runtime helpers in isolation: time formatting, log line building and saving,
 * tag lookup and two keyed containers. Most cases call a function and compare the returned value.
 * The Debuger cases work through static switches that outlive a test, so they set those back
 * before the first ASSERT, which would otherwise return and leave them changed for later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "Engine/Paths.h"
#include "LogCapture.h"
#include "runtime/Debuger.h"
#include "runtime/DebugerExtension.h"
#include "runtime/DictionaryEx.h"
#include "runtime/TimeUtils.h"

namespace Test {

using namespace Tarn;

// The largest unit named in the format absorbs everything above it: 4000 s is 66 min 40 s without
// an hours token, but 1 h 6 min 40 s with one. Likewise 90000 s is 25 h, or 1 day and 1 h once
// days are named. Negative seconds count as 0, and a lone percent sign stays as text.
TEST(TimeUtilsTest, TokensAndWrapping) {
    struct Case {
        const char* format;
        long long seconds;
        const char* expected;
    } cases[] = {
        {"%mm:%ss", 300, "05:00"},
        {"%mm:%ss", 4000, "66:40"},  // no hours token: minutes unbounded
        {"%hh:%mm:%ss", 4000, "01:06:40"},
        {"%h:%m:%s", 3725, "1:2:5"},  // single tokens are not padded
        {"%ss", 75, "75"},
        {"%dd %hh", 90000, "01 01"},
        {"%hh", 90000, "25"},  // no days token: hours unbounded
        {"%d days", 0, "0 days"},
        {"left %mm:%ss", -5, "left 00:00"},
        {"100%", 1, "100%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeUtils::GetTimeString(c.format, c.seconds), c.expected) << c.format << " " << c.seconds;
    }
}

TEST(DebugerTest, FormatReplacesNumberedTokens) {
    EXPECT_EQ(Debuger::Format("{0} and {1}, {0}", {"a", "b"}), "a and b, a");
    // One argument fills only {0}, so the out-of-range {2}, the non-numeric {x} and the unclosed
    // brace stay as written.
    EXPECT_EQ(Debuger::Format("{2} {x} {", {"a"}), "{2} {x} {");
}

TEST(DebugerTest, LinesCarryTagAndLevelAndRespectTheSwitches) {
    LogCapture log;
    const bool time = Debuger::EnableTime;
    // With the time prefix on, the exact text comparisons below could not hold.
    Debuger::EnableTime = false;
    Debuger::Log("Tag", "value {0}", 7);
    Debuger::LogWarning("Tag", "careful");
    Debuger::LogError("Tag", "broken {0}", true);
    // This switch silences Log but not LogError, so the five calls leave four captured lines.
    Debuger::EnableLog = false;
    Debuger::Log("Tag", "hidden");
    Debuger::LogError("Tag", "errors still show");
    Debuger::EnableLog = true;
    Debuger::EnableTime = time;

    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0].text, "Tag::value 7");
    EXPECT_EQ(log.lines[1].level, Engine::LogLevel::Warning);
    EXPECT_EQ(log.lines[2].text, "Tag::broken True");
    EXPECT_EQ(log.lines[3].text, "Tag::errors still show");
}

TEST(DebugerTest, TimePrefixIsTimeOfDayWithMilliseconds) {
    const bool time = Debuger::EnableTime;
    Debuger::EnableTime = true;
    const std::string line = Debuger::MakeLine("T", "m");
    Debuger::EnableTime = time;
    // "HH:mm:ss.fff T::m"
    ASSERT_EQ(line.size(), 17u);
    EXPECT_EQ(line[2], ':');
    EXPECT_EQ(line[5], ':');
    EXPECT_EQ(line[8], '.');
    // The time takes 12 characters (0 to 11) and " T::m" another 5, which gives the 17 asserted
    // above.
    EXPECT_EQ(line.substr(12), " T::m");
}

TEST(DebugerTest, SavedLinesGoBelowTheApplicationsDataDirectory) {
    VermioTest::TempDir data, xdg;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv may invalidate the pointer from getenv; after that oldXdg
    // serves only as a null test.
    const std::string keptXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
    Engine::Paths::SetDataDir(data.path());  // what --data-dir does
    Debuger::EnableSave = true;
    Debuger::LogWarning("Saved", "into the data folder");
    Debuger::EnableSave = false;
    Engine::Paths::SetDataDir({});
    oldXdg ? ::setenv("XDG_DATA_HOME", keptXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");

    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data.path()))
        if (e.is_regular_file()) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), data.path() / "DebugerLog");
    EXPECT_EQ(files[0].extension(), ".log");
    std::ifstream in(files[0]);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(line.starts_with("[W]")) << line;
    EXPECT_TRUE(line.ends_with("Saved::into the data folder")) << line;
    // A file would turn up here if saving followed XDG_DATA_HOME instead of the data directory.
    EXPECT_TRUE(std::filesystem::is_empty(xdg.path()));
}

struct Tagged {
    static constexpr const char* LOG_TAG = "Custom";
};
struct Untagged {};

// A LOG_TAG member wins over the class name; without one, the name loses its Test:: qualifier.
TEST(DebugerExtensionTest, TagIsLogTagOrShortClassName) {
    EXPECT_EQ(LogTagOf(Tagged{}), "Custom");
    EXPECT_EQ(LogTagOf(Untagged{}), "Untagged");
}

TEST(DictionaryExTest, MissingKeysReadAsDefaults) {
    DictionaryEx<int, std::string> dict;
    EXPECT_EQ(dict.Get(1), "");
    dict.Set(1, "one");
    dict.Set(1, "uno");
    EXPECT_EQ(dict.Get(1), "uno");
    EXPECT_EQ(dict.Count(), 1u);
}

// The refused Add leaves a at 1. Set("a", 3) then takes a from the front and appends it, giving 2,
// 3, and the new key c adds 4 behind them. A missing key reads as 0.
TEST(MapListTest, ListKeepsInsertionOrderAndSetMovesToTheEnd) {
    Common::MapList<std::string, int> ml;
    EXPECT_TRUE(ml.Add("a", 1));
    EXPECT_TRUE(ml.Add("b", 2));
    EXPECT_FALSE(ml.Add("a", 9));
    ml.Set("a", 3);
    ml.Set("c", 4);
    EXPECT_EQ(ml.Values(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(ml.Get("a"), 3);
    EXPECT_EQ(ml.Get("zz"), 0);
    EXPECT_TRUE(ml.Remove("b"));
    EXPECT_FALSE(ml.Remove("b"));
    EXPECT_EQ(ml.Values(), (std::vector<int>{3, 4}));
}

}  // namespace Test
