// The command line: every flag, bad values, unknown flags, help and version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/CommandLine.h"

using namespace Engine;

namespace {

// Puts a program name at argv[0], so the cases list only real arguments and Parse({}) passes an
// argc of 1. The vector is taken by value, so the insert never touches the caller's list.
CommandLineResult Parse(std::vector<std::string> args, std::span<const ExtraFlag> extra = {}) {
    args.insert(args.begin(), "vermio");
    // The pointers borrow the strings in args, so the name must go in before they are collected; a
    // later insert would move the strings and leave the pointers dangling.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), extra);
}

}  // namespace

// Mixes both spellings of a value: --data-dir=... in one argument, the others as two. The seed is
// the largest 32-bit unsigned number.
TEST(EngineCommandLine, EveryFlagSetsItsOption) {
    // --script is refused when its file does not exist, so a real one has to be in place before
    // parsing. The unnamed stream closes at the end of its statement, which puts the text on disk.
    const auto script = std::filesystem::temp_directory_path() / "vermio-cmdline-test.script";
    std::ofstream(script) << "key space\n";
    const auto r =
        Parse({"--headless", "--frames", "120", "--data-dir=/tmp/vermio-x", "--lang", "zh-TW", "--seed", "4294967295",
               "--window", "800x600", "--fullscreen", "--script", script.string(), "--fixed-fps", "30"});
    EXPECT_FALSE(r.exit) << r.output;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.dataDir, "/tmp/vermio-x");
    EXPECT_EQ(r.options.lang, "zh-TW");
    EXPECT_EQ(r.options.seed, 4294967295u);
    EXPECT_EQ(r.options.width, 800);
    EXPECT_EQ(r.options.height, 600);
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_EQ(r.options.script, script.string());
    EXPECT_EQ(r.options.fixedFps, 30);
    EXPECT_DOUBLE_EQ(r.options.headlessFrameTime, 1.0 / 30);  // headless runs follow the same clock
    std::filesystem::remove(script);

    // Options that were not given stay distinguishable: frames is -1, the seed is empty rather
    // than 0, and fixedFps is 0, a value the flag itself refuses.
    const auto none = Parse({});
    EXPECT_FALSE(none.exit);
    EXPECT_FALSE(none.options.headless);
    EXPECT_EQ(none.options.frames, -1);
    EXPECT_FALSE(none.options.seed.has_value());
    EXPECT_EQ(none.options.fixedFps, 0);
}

TEST(EngineCommandLine, MistakesExitWithCodeTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Several cases sit just past a limit: 4294967296 is one above the largest seed, and 12x and
    // 60.5 begin with a valid number but must be refused as a whole.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--frames"}, "option --frames needs a value N"},
        {{"--frames", "-3"}, "bad value '-3' for --frames"},
        {{"--frames", "12x"}, "bad value '12x' for --frames"},
        {{"--seed", "4294967296"}, "bad value '4294967296' for --seed"},
        {{"--seed", ""}, "bad value '' for --seed"},
        {{"--window", "800"}, "bad value '800' for --window"},
        {{"--window", "10x10"}, "bad value '10x10' for --window"},
        {{"--window=800x-600"}, "bad value '800x-600' for --window"},
        {{"--lang", "../../etc"}, "bad value '../../etc' for --lang"},
        {{"--script", "/no/such/file"}, "bad value '/no/such/file' for --script: no such file"},
        {{"--headless=yes"}, "option --headless takes no value"},
        {{"--fixed-fps", "0"}, "bad value '0' for --fixed-fps"},
        {{"--fixed-fps", "60.5"}, "bad value '60.5' for --fixed-fps"},
        {{"--data-dir", "/etc/passwd"}, "exists and is not a directory"},
    };
    for (const Case& c : cases) {
        // Names the failing case by its first argument; front() is valid because each case has at
        // least one.
        SCOPED_TRACE(c.args.front());
        const auto r = Parse(c.args);
        EXPECT_TRUE(r.exit);
        EXPECT_EQ(r.exitCode, 2);
        // The expected message is only a fragment, so the surrounding text may change without
        // breaking the case.
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--help"), std::string::npos);
    }
}

TEST(EngineCommandLine, ExtraFlagsAreParsedAndListed) {
    int arena = -1;
    bool lobby = false;
    // The callbacks write to arena and lobby by reference, so those locals must outlive the Parse
    // calls. An empty value name marks a flag without a value, and returning false makes the
    // parser report a bad value.
    const ExtraFlag extra[] = {
        {"--arena", "N", "open arena N directly",
         [&](std::string_view v) {
             // Only "0" and "1" get past this check, so v[0] - '0' is 0 or 1 and v is not empty.
             if (v != "0" && v != "1") return false;
             arena = v[0] - '0';
             return true;
         }},
        {"--lobby", "", "open the multiplayer lobby", [&](std::string_view) { return lobby = true; }},
    };
    const auto ok = Parse({"--arena", "1", "--lobby", "--headless"}, extra);
    EXPECT_FALSE(ok.exit) << ok.output;
    EXPECT_EQ(arena, 1);
    EXPECT_TRUE(lobby);
    EXPECT_TRUE(ok.options.headless);

    const auto bad = Parse({"--arena=7"}, extra);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("bad value '7' for --arena"), std::string::npos) << bad.output;

    // Extra flags must appear in the help next to the built-in ones, with their value name:
    // "--arena N", but plain "--lobby".
    const auto help = Parse({"--help"}, extra);
    EXPECT_TRUE(help.exit);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* flag :
         {"--headless", "--frames N", "--data-dir DIR", "--lang CODE", "--seed N", "--window WxH", "--fullscreen",
          "--script FILE", "--fixed-fps N", "--help", "--version", "--arena N", "--lobby"})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
}

TEST(EngineCommandLine, VersionAndShortHelp) {
    const auto v = Parse({"--version"});
    EXPECT_TRUE(v.exit);
    EXPECT_EQ(v.exitCode, 0);
    // The output is exactly one line, ending in a newline, so it can be printed as it is.
    EXPECT_EQ(v.output, VersionLine() + "\n");
    EXPECT_TRUE(v.output.starts_with("vermio "));
    EXPECT_EQ(Parse({"-h"}).exitCode, 0);
    EXPECT_NE(Parse({"-h"}).output.find("Usage: vermio"), std::string::npos);
}
