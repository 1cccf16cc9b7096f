// Paths: the data directory and its fallbacks, the assets override, the language table and
// the version.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/Paths.h"
#include "services_support.h"

using namespace Engine;
using VermioTest::ScopedEnv;
using VermioTest::TempDir;

namespace {

// Checks how the program settles its language, its data and assets folders and its version. A
// value set explicitly through Paths wins over the environment, which wins over the built-in
// fallback. Those settings outlive a single test and a resolved folder is remembered, so the tests
// pass an empty value to clear them, both before relying on a changed variable and when they
// finish.
TEST(Language, LocaleNamesMapToShortCodes) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // Chinese is the one language split in two: the regions TW, HK and MO or the script Hant give
    // zh-TW, anything else zh. The script outweighs the region, as zh-Hant-CN shows. In a
    // colon-separated list the first entry decides, and names that yield no language fall back to
    // en.
    const Case cases[] = {
        {"en_US.UTF-8", "en"},
        {"de_DE@euro", "de"},
        {"C", "en"},
        {"POSIX", "en"},
        {"", "en"},
        {"C.UTF-8", "en"},
        {"zh_CN.UTF-8", "zh"},
        {"zh_SG", "zh"},
        {"zh", "zh"},
        {"zh-Hans", "zh"},
        {"zh_TW.UTF-8", "zh-TW"},
        {"zh_HK", "zh-TW"},
        {"zh_MO", "zh-TW"},
        {"zh-Hant", "zh-TW"},
        {"zh-Hant-CN", "zh-TW"},
        {"zh-tw", "zh-TW"},
        {"th_TH.UTF-8", "th"},
        {"ja_JP.eucJP", "ja"},
        {"JA", "ja"},
        {"ja:en", "ja"},
        {"zh_TW:zh_CN", "zh-TW"},
        {"1234", "en"},
        {"../etc", "en"},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths::LanguageFromLocale(c.locale), c.code) << "locale " << c.locale;
}

TEST(Language, TheFirstSetVariableDecidesAndTheFlagWins) {
    struct Case {
        std::optional<std::string> language, lcAll, lcMessages, lang;
        const char* code;
    };
    // The columns stand in order of precedence, strongest first. In the fourth row LC_ALL holds
    // zh_HK and beats both ja and th, giving zh-TW.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "en"},
        {std::nullopt, std::nullopt, std::nullopt, "th_TH.UTF-8", "th"},
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", "th_TH.UTF-8", "ja"},
        {std::nullopt, "zh_HK.UTF-8", "ja_JP.UTF-8", "th_TH.UTF-8", "zh-TW"},
        {"zh_CN:en", "zh_HK.UTF-8", std::nullopt, "th_TH.UTF-8", "zh"},
        {"", std::nullopt, std::nullopt, "ja_JP", "ja"},  // an empty variable counts as unset
    };
    // A language left set here would override every row below.
    Paths::SetLanguage("");
    for (const Case& c : cases) {
        // All four variables are controlled in each row, so the locale of the machine running the
        // tests cannot decide the result.
        ScopedEnv a("LANGUAGE", c.language), b("LC_ALL", c.lcAll), m("LC_MESSAGES", c.lcMessages), l("LANG", c.lang);
        EXPECT_EQ(Paths::SystemLanguage(), c.code);
    }
    // LANG stays at Thai throughout, so the first check shows the flag overriding it and the
    // second shows it taking effect again once the flag is cleared.
    ScopedEnv lang("LANG", "th_TH.UTF-8"), all("LC_ALL", std::nullopt), language("LANGUAGE", std::nullopt);
    Paths::SetLanguage("zh_HK");  // --lang takes any locale form
    EXPECT_EQ(Paths::SystemLanguage(), "zh-TW");
    Paths::SetLanguage("");
    EXPECT_EQ(Paths::SystemLanguage(), "th");
}

TEST(DataDir, FromXdgDataHomeElseHomeAndMadeOnDemand) {
    TempDir dir;
    Paths::SetDataDir({});
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").string());
        Paths::SetDataDir({});  // forgets the folder resolved before
        EXPECT_EQ(Paths::DataDir(), dir / "xdg" / "vermio");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg" / "vermio"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/path"), home("HOME", dir.path().string());
        Paths::SetDataDir({});
        EXPECT_EQ(Paths::DataDir(), dir / ".local" / "share" / "vermio");  // a relative XDG value is invalid
    }
    Paths::SetDataDir(dir / "flag");
    EXPECT_EQ(Paths::DataDir(), dir / "flag");
    // The path is already resolved at this point, so DataFile has to check the folder again and
    // not rely on having made it once.
    std::filesystem::remove_all(dir / "flag");
    EXPECT_EQ(Paths::DataFile("prefs.db"), dir / "flag" / "prefs.db");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "flag"));  // made again after removal
    Paths::SetDataDir({});
}

TEST(DataDir, AFolderThatCannotBeMadeIsReportedOnce) {
    TempDir dir;
    VermioTest::WriteFile(dir / "file", "x");
    VermioTest::LogCapture log;
    // A regular file in the place of the parent folder makes creation fail whatever rights the
    // user has, even for root.
    Paths::SetDataDir(dir / "file" / "sub");
    Paths::DataDir();
    // The second call meets the same failure but must add no second error to the log.
    Paths::DataDir();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("cannot create the data folder"));
    Paths::SetDataDir({});
}

TEST(AssetsDir, EnvironmentOverrideThenTheSourceTree) {
    TempDir dir;
    {
        ScopedEnv env("VERMIO_ASSETS", dir.path().string());
        Paths::SetAssetsDir({});
        EXPECT_EQ(Paths::AssetsDir(), dir.path());
    }
    {
        ScopedEnv env("VERMIO_ASSETS", std::nullopt);
        Paths::SetAssetsDir({});
        // The test binary sits in the build tree, far from any assets folder but the source's.
        EXPECT_TRUE(std::filesystem::exists(Paths::AssetsDir() / "settings.json")) << Paths::AssetsDir();
    }
    Paths::SetAssetsDir(dir / "explicit");
    EXPECT_EQ(Paths::AssetsDir(), dir / "explicit");
    Paths::SetAssetsDir({});
}

// An installed program looks beside itself (../share/vermio) first and never in the checkout;
// a program of the build tree falls back on the checkout's assets.
TEST(AssetsDir, SearchOrderDependsOnWhereTheProgramLives) {
    namespace fs = std::filesystem;
    const fs::path checkout = fs::path(VERMIO_SOURCE_DIR) / "assets";
    // Gives the list's size when p is absent, so a result below the size means that the path is
    // searched.
    auto position = [](const std::vector<fs::path>& list, const fs::path& p) {
        return std::find(list.begin(), list.end(), p) - list.begin();
    };
    struct Case {
        fs::path exeDir;
        fs::path first;
        bool usesCheckout;
    };
    // The first entry is the sibling of the program's folder: /opt/game/bin leads to
    // /opt/game/share/vermio. The last row uses the running test's own folder, which lies in the
    // build tree, and so it alone expects the checkout.
    const Case cases[] = {
        {"/opt/game/bin", "/opt/game/share/vermio", false},
        {"/tmp/stage/usr/bin", "/tmp/stage/usr/share/vermio", false},
        {Paths::ExecutableDir(), (Paths::ExecutableDir().parent_path() / "share" / "vermio"), true},
    };
    for (const Case& c : cases) {
        const std::vector<fs::path> list = Paths::AssetsSearchPath(c.exeDir);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), c.first) << c.exeDir;
        const auto at = position(list, checkout);
        EXPECT_EQ(at < static_cast<long>(list.size()), c.usesCheckout) << c.exeDir;
    }
}

TEST(AppVersion, IsTheBuildsVersion) {
    EXPECT_EQ(Paths::AppVersion(), VERMIO_VERSION);
    EXPECT_FALSE(Paths::AppVersion().empty());
}

}  // namespace
