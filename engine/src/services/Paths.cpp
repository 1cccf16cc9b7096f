/*
 * Works out where the program keeps its data, where its assets lie and which language it uses,
 * drawing on overrides, environment variables and the executable's location. Both folders are
 * resolved lazily: the first request fills a cached path in the one shared state, and a setter
 * stores its override and empties that cache so that the next request resolves again. Changing the
 * data folder also raises a counter, which the preferences store compares with its own copy to
 * know when to reopen its file. The language is worked out anew on each request unless one was
 * set.
 */
#include "Engine/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "Engine/Log.h"
#include "services/PathsInternal.h"

#ifndef VERMIO_VERSION
#define VERMIO_VERSION "0.0.0"
#endif
#ifndef VERMIO_SOURCE_DIR
#define VERMIO_SOURCE_DIR ""
#endif
// Where an install puts the assets: relative to the programs' folder, and in full for the
// prefix this build was made for; and the build tree, whose programs use the checkout's.
#ifndef VERMIO_ASSETS_FROM_BIN
#define VERMIO_ASSETS_FROM_BIN "../share/vermio"
#endif
#ifndef VERMIO_INSTALL_ASSETS
#define VERMIO_INSTALL_ASSETS ""
#endif
#ifndef VERMIO_BINARY_DIR
#define VERMIO_BINARY_DIR ""
#endif

namespace fs = std::filesystem;

namespace Engine::Paths {
namespace {

// An empty path in any of these fields means "not set" or "not resolved yet".
struct State {
    fs::path dataOverride;
    fs::path dataDir;  // resolved and created
    bool reportedFailure = false;
    unsigned generation = 1;
    fs::path assetsOverride;
    fs::path assetsDir;
    std::string language;  // normalised --lang, empty: from the locale
};

State& S() {
    static State state;
    return state;
}

// An unset variable and an empty one look the same to callers.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path HomeDir() {
    if (std::string home = Env("HOME"); !home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::current_path();
}

fs::path DefaultDataDir() {
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    if (fs::path xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute()) return xdg / "vermio";
    return HomeDir() / ".local" / "share" / "vermio";
}

// The error_code overload keeps a failed lookup from throwing; it simply counts as "no folder".
bool IsDir(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

fs::path FindAssets() {
    // The variable wins even when it names no folder: that only logs a warning, and the built-in
    // places are not searched.
    if (fs::path env = Env("VERMIO_ASSETS"); !env.empty()) {
        if (!IsDir(env)) Log::Warning("Paths: VERMIO_ASSETS names no folder: " + env.string());
        return env;
    }
    const std::vector<fs::path> candidates = AssetsSearchPath(ExecutableDir());
    for (const auto& c : candidates)
        if (IsDir(c)) return c;
    std::string searched;
    for (const auto& c : candidates) searched += (searched.empty() ? "" : ", ") + c.string();
    Log::Error("Paths: no assets folder found; looked in " + searched +
               "; set VERMIO_ASSETS to the folder that holds them");
    // The list holds at least three entries, so front() exists; callers get a path even though
    // nothing was found there.
    return candidates.front();
}

// Is p inside dir (both made absolute, links resolved as far as they exist)?
bool Inside(const fs::path& p, const fs::path& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(p, ec);
    const fs::path b = fs::weakly_canonical(dir, ec);
    // Compares whole path components: from /b, /b/bin gives "bin" (inside), while /bx gives
    // "../bx" (outside). The folder itself gives "." and counts as inside.
    const fs::path rel = a.lexically_relative(b);
    return !rel.empty() && *rel.begin() != "..";
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

const fs::path& DataDir() {
    State& s = S();
    if (s.dataDir.empty()) s.dataDir = s.dataOverride.empty() ? DefaultDataDir() : s.dataOverride;
    // Checked on every call: a folder removed while running is made again before it is used.
    if (!IsDir(s.dataDir)) {
        std::error_code ec;
        fs::create_directories(s.dataDir, ec);
        // Logged once per chosen folder, since this runs on every call; SetDataDir re-arms it. The
        // path is returned even when creation failed.
        if ((ec || !IsDir(s.dataDir)) && !s.reportedFailure) {
            s.reportedFailure = true;
            Log::Error("Paths: cannot create the data folder " + s.dataDir.string() + ": " + ec.message());
        }
    }
    return s.dataDir;
}

void SetDataDir(fs::path dir) {
    State& s = S();
    s.dataOverride = std::move(dir);
    s.dataDir.clear();
    s.reportedFailure = false;
    ++s.generation;
}

unsigned DataDirGeneration() { return S().generation; }

fs::path DataFile(std::string_view name) { return DataDir() / fs::path(name); }

// Unlike DataDir, the result is not checked again once cached. The reference points into the
// shared state, so a later SetAssetsDir changes what a caller still holds.
const fs::path& AssetsDir() {
    State& s = S();
    if (s.assetsDir.empty()) s.assetsDir = s.assetsOverride.empty() ? FindAssets() : s.assetsOverride;
    return s.assetsDir;
}

void SetAssetsDir(fs::path dir) {
    State& s = S();
    s.assetsOverride = std::move(dir);
    s.assetsDir.clear();
}

std::string LanguageFromLocale(std::string_view locale) {
    // "zh_TW.UTF-8@mod", "zh-Hant-HK", "ja:en" (a LANGUAGE list: its first entry decides).
    // Every drawn text asks for its language each frame, so this parses in place: the answer
    // (at most five letters) never needs the heap.
    locale = locale.substr(0, locale.find(':'));
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::string_view lang = locale.substr(0, locale.find_first_of("_-"));
    // "C.UTF-8" arrives here as "C" and yields "en", as does an empty or non-alphabetic code or
    // one longer than three letters.
    const bool letters = !lang.empty() && lang.size() <= 3 &&
                         std::all_of(lang.begin(), lang.end(), [](unsigned char c) { return std::isalpha(c); });
    if (!letters || SameLetters(lang, "c") || SameLetters(lang, "posix")) return "en";
    if (SameLetters(lang, "zh")) {
        // Walks the parts after "zh". For "zh_TW", start is 3 and end is 5, giving "TW"; for a
        // bare "zh", start 3 exceeds the size 2 and the loop is skipped.
        for (std::size_t start = lang.size() + 1; start <= locale.size();) {
            const std::size_t end = std::min(locale.find_first_of("_-", start), locale.size());
            const std::string_view part = locale.substr(start, end - start);
            for (const char* traditional : {"tw", "hk", "mo", "hant"})
                if (SameLetters(part, traditional)) return "zh-TW";
            start = end + 1;
        }
        return "zh";
    }
    // Other languages lose their region: "pt_BR" becomes "pt".
    std::string out(lang);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A language set by SetLanguage wins; otherwise the first non-empty variable decides, even if it
// parses to the "en" fallback.
std::string SystemLanguage() {
    if (!S().language.empty()) return S().language;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return LanguageFromLocale(value);
    return "en";
}

void SetLanguage(std::string code) { S().language = code.empty() ? std::string() : LanguageFromLocale(code); }

std::string AppVersion() { return VERMIO_VERSION; }

// Order is priority, as FindAssets takes the first folder that exists.
std::vector<fs::path> AssetsSearchPath(const fs::path& exeDir) {
    std::vector<fs::path> out = {(exeDir / VERMIO_ASSETS_FROM_BIN).lexically_normal(), exeDir / "assets",
                                 exeDir.parent_path() / "assets"};
    // The checkout's assets are offered only to programs running from the build tree, so a copy
    // installed elsewhere does not pick them up.
    if (*VERMIO_SOURCE_DIR && Inside(exeDir, VERMIO_BINARY_DIR)) out.push_back(fs::path(VERMIO_SOURCE_DIR) / "assets");
    if (*VERMIO_INSTALL_ASSETS) out.emplace_back(VERMIO_INSTALL_ASSETS);
    return out;
}

// Reads Linux's link to the running program, so the result does not depend on the working
// directory unless that read fails.
fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace Engine::Paths
