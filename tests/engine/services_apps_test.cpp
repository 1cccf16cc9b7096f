// Finding and starting other apps: names, PATH and desktop entries, argument lists (never a
// shell), and links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Engine/Platform/Apps.h"
#include "services_support.h"

using namespace Engine;
using namespace Engine::Platform;
using VermioTest::ScopedEnv;

namespace {

TEST(AppNames, OnlyPlainPackageAndCommandNamesAreLookedUp) {
    struct Case {
        const char* name;
        bool valid;
    };
    // Letters, digits, dots, dashes, underscores and plus signs appear in the accepted names. A
    // dot or dash in front is refused, and so are slashes, spaces, control characters and shell
    // syntax.
    const Case cases[] = {
        {"com.fernbay.tiletumble", true},
        {"xdg-open", true},
        {"g++", true},
        {"Game_2", true},
        {"", false},
        {"../bin/sh", false},
        {"/bin/sh", false},
        {".hidden", false},
        {"-rf", false},
        {"a b", false},
        {"game;reboot", false},
        {"$(id)", false},
        {"game\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidAppName(c.name), c.valid) << c.name;
    // Length has a limit too: 300 plain letters are refused.
    EXPECT_FALSE(IsValidAppName(std::string(300, 'a')));
}

class AppsTest : public VermioTest::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::filesystem::create_directories(m_bin.path());
        // The test's directory comes first, so its own xdg-open is found before the system's. The
        // system directories stay because the scripts call mv.
        m_path.emplace("PATH", m_bin.path().string() + ":/usr/bin:/bin");
        // Both desktop entry locations point into the temporary directory, so apps installed on
        // the machine cannot affect the results.
        m_xdgHome.emplace("XDG_DATA_HOME", (m_share / "home").string());
        m_xdgDirs.emplace("XDG_DATA_DIRS", (m_share / "system").string());
    }
    void TearDown() override {
        // The variables are restored in the reverse order of their setting, before the base class
        // cleans up.
        m_xdgDirs.reset();
        m_xdgHome.reset();
        m_path.reset();
        DataDirTest::TearDown();
    }
    // A program that writes its arguments, one per line, to <bin>/<name>.out.
    void MakeProgram(const std::string& name) {
        const auto file = m_bin / name;
        // The script writes to a .tmp file and renames it when done, so the .out file appears only
        // once it is complete. The program's own path, $0, is the first line.
        VermioTest::WriteFile(file, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                        (m_bin / (name + ".out")).string() + ".tmp\"\nmv \"" +
                                        (m_bin / (name + ".out")).string() + ".tmp\" \"" +
                                        (m_bin / (name + ".out")).string() + "\"\n");
        chmod(file.c_str(), 0755);
    }
    std::string WaitForOutput(const std::string& name) {
        const auto file = m_bin / (name + ".out");
        // The program runs as a separate process, so its output is awaited for up to ten seconds.
        // Waiting for the file to exist is enough because of the rename.
        VermioTest::DrainUntil([&] { return std::filesystem::exists(file); }, std::chrono::seconds(10));
        return VermioTest::ReadFile(file);
    }
    VermioTest::TempDir m_bin, m_share;
    std::optional<ScopedEnv> m_path, m_xdgHome, m_xdgDirs;
};

TEST_F(AppsTest, AProgramOnPathIsInstalledAndStartsWithoutAShell) {
    MakeProgram("com.fernbay.tiletumble");
    EXPECT_TRUE(Apps().IsInstalled("com.fernbay.tiletumble"));
    EXPECT_FALSE(Apps().IsInstalled("com.fernbay.orbithop"));
    ASSERT_TRUE(Apps().Launch("com.fernbay.tiletumble"));
    // The path alone, with no further lines, shows that the program was started without arguments.
    EXPECT_EQ(WaitForOutput("com.fernbay.tiletumble"), (m_bin / "com.fernbay.tiletumble").string() + "\n");
}

TEST_F(AppsTest, ADesktopEntryStartsItsExecLineAsAnArgumentList) {
    MakeProgram("runner");
    VermioTest::WriteFile(m_share / "home" / "applications" / "com.fernbay.orbithop.desktop",
                          "[Desktop Entry]\nType=Application\nName=Orbit Hop\n"
                          "Exec=runner --level \"two words\" '$(touch pwned)' %U 100%%\n");
    EXPECT_TRUE(Apps().IsInstalled("com.fernbay.orbithop"));
    ASSERT_TRUE(Apps().Launch("com.fernbay.orbithop"));
    // Double quotes keep two words together, single quotes mean nothing special and so split at
    // the space, %U vanishes because no link is passed, and %% becomes a single percent sign. The
    // $( ) text arrives as plain characters.
    EXPECT_EQ(WaitForOutput("runner"), (m_bin / "runner").string() + "\n--level\ntwo words\n'$(touch\npwned)'\n100%\n");
    // A shell would have run the touch command and left this file behind.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(AppsTest, HiddenOrUnrunnableEntriesAreNotInstalled) {
    VermioTest::WriteFile(m_share / "home" / "applications" / "gone.desktop",
                          "[Desktop Entry]\nExec=runner\nHidden=true\n");
    VermioTest::WriteFile(m_share / "system" / "applications" / "gone.desktop", "[Desktop Entry]\nExec=runner\n");
    // The command is not on PATH, so the entry alone does not make the app installed.
    VermioTest::WriteFile(m_share / "system" / "applications" / "missing.desktop",
                          "[Desktop Entry]\nExec=nothing-here\nTryExec=nothing-here\n");
    EXPECT_FALSE(Apps().IsInstalled("gone"));
    EXPECT_FALSE(Apps().IsInstalled("missing"));
    VermioTest::LogCapture log;
    EXPECT_FALSE(Apps().Launch("missing"));
    EXPECT_TRUE(log.Contains("not installed: missing"));
    // Launch refuses an invalid name as well, not only IsInstalled.
    EXPECT_FALSE(Apps().Launch("game;reboot"));
}

TEST_F(AppsTest, LinksOpenWithXdgOpenAndOnlyKnownSchemesAreAccepted) {
    MakeProgram("xdg-open");
    const std::string link = "mailto:feedback@vermio.example?subject=Vermio%20feedback";
    ASSERT_TRUE(Apps().OpenUrl(link));
    // The whole link arrives as one argument, with its question mark and %20 unchanged.
    EXPECT_EQ(WaitForOutput("xdg-open"), (m_bin / "xdg-open").string() + "\n" + link + "\n");
    // Two schemes that are not accepted, a link with a space, text that would read as an option,
    // an empty string and a link ending in a newline.
    const char* refused[] = {"file:///etc/passwd",  "javascript:alert(1)", "https://a.example/x y", "-h", "",
                             "https://a.example/\n"};
    for (const char* url : refused) EXPECT_FALSE(Apps().OpenUrl(url)) << url;
}

}  // namespace
