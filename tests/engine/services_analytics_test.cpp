// The analytics stand-in: one line per call in the data directory's log, written off the
// main thread.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "Engine/Platform/Analytics.h"
#include "services_support.h"

using namespace Engine;
using namespace Engine::Platform;

namespace {

// A final newline adds no empty entry, so the size equals the number of lines written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class AnalyticsTest : public VermioTest::DataDirTest {};

TEST_F(AnalyticsTest, PagesAndEventsAreAppendedInCallOrder) {
    Analytics().PageBegin("InLobby");
    Analytics().CountEvent("CLICK_MORE_GAME");
    Analytics().PageEnd("InLobby");
    Analytics().PageEnd("InApp");  // no matching begin: no duration
    // The log is written on another thread; without Flush the file could still be short when it is
    // read.
    Analytics().Flush();
    const auto lines = Lines(VermioTest::ReadFile(dataDir() / "analytics.log"));
    ASSERT_EQ(lines.size(), 4u);
    // UTC time with milliseconds, as in 2024-01-31T08:05:09.120Z.
    const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "\tpage_begin\tInLobby"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "\tevent\tCLICK_MORE_GAME"))) << lines[1];
    // A page end that matches an earlier begin carries a fourth field, the duration with three
    // decimals. The last line has no begin and must stop after the name.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(stamp + "\tpage_end\tInLobby\t\\d+\\.\\d{3}"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(stamp + "\tpage_end\tInApp"))) << lines[3];
}

TEST_F(AnalyticsTest, NamesCannotBreakTheLineFormatAndLaterRunsAppend) {
    Analytics().CountEvent("TimeLimitReiveTimes");
    Analytics().CountEvent("bad\nname\twith\rcontrols");
    ResetServices();  // flushes; a new run appends to the same file
    Analytics().CountEvent("shareInLobby");
    Analytics().Flush();
    const auto lines = Lines(VermioTest::ReadFile(dataDir() / "analytics.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with("\tevent\tTimeLimitReiveTimes"));
    // Newline, tab and carriage return each turn into one space. Left as they are, a newline would
    // split the record and a tab would add a field.
    EXPECT_TRUE(lines[1].ends_with("\tevent\tbad name with controls"));
    EXPECT_TRUE(lines[2].ends_with("\tevent\tshareInLobby"));
}

TEST_F(AnalyticsTest, ManyCallsAreAllWritten) {
    for (int i = 0; i < 2000; ++i) Analytics().CountEvent("e" + std::to_string(i));
    Analytics().Flush();
    const auto lines = Lines(VermioTest::ReadFile(dataDir() / "analytics.log"));
    // The exact count shows that a quick burst loses nothing, and the last line that the final
    // call is written last.
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_TRUE(lines.back().ends_with("\te1999"));
}

}  // namespace
