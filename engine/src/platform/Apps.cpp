/*
 * Finds and starts other programs on a freedesktop-style Linux desktop, and hands links to
 * xdg-open. A name is first checked for its characters, then looked up as a desktop entry in the
 * user's and the system's application folders, and after that as an executable on PATH. The
 * entry's Exec text is split into an argument list here and passed to posix_spawn, so no shell
 * interprets it. Launch reports whether the process was started, not how it ended.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "Engine/Log.h"
#include "platform/Desktop.h"

extern char** environ;

namespace fs = std::filesystem;

namespace Engine::Platform {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::vector<std::string> Split(const std::string& list, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        // find returns npos when no separator is left; min turns that into the end of the text,
        // and start then moves past the size and ends the loop. "/bin::/usr" gives "/bin" and
        // "/usr".
        const std::size_t end = std::min(list.find(sep, start), list.size());
        // Empty entries are skipped: in PATH they would mean the current folder.
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::optional<fs::path> FindOnPath(std::string_view name) {
    for (const std::string& dir : Split(Env("PATH"), ':')) {
        const fs::path candidate = fs::path(dir) / name;
        std::error_code ec;
        // Both tests are needed, since X_OK also succeeds for a folder that may be entered.
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::vector<fs::path> ApplicationFolders() {
    std::vector<fs::path> out;
    std::string home = Env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset. With neither it nor HOME available, no per-user
    // folder is searched.
    if (home.empty() || home[0] != '/') home = Env("HOME").empty() ? "" : Env("HOME") + "/.local/share";
    // The user's folder goes in first because FindDesktopEntry stops at the first match, which
    // lets a user's entry override the system's.
    if (!home.empty()) out.push_back(fs::path(home) / "applications");
    std::string dirs = Env("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    for (const std::string& d : Split(dirs, ':'))
        if (d[0] == '/') out.push_back(fs::path(d) / "applications");
    return out;
}

struct DesktopEntry {
    std::string exec;
    std::string tryExec;
    bool hidden = false;
};

std::optional<DesktopEntry> ReadDesktopEntry(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    DesktopEntry entry;
    bool inMain = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Other groups, such as desktop actions, can carry an Exec key of their own, which
            // must not overwrite the main one.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Blanks around the equals sign are dropped, so "Exec = foo" gives the key "Exec" and the
        // value "foo".
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        // Keys must match exactly, so a localised key with a bracketed suffix is ignored. If a key
        // is repeated, the last one wins.
        if (key == "Exec") entry.exec = value;
        else if (key == "TryExec") entry.tryExec = value;
        else if (key == "Hidden") entry.hidden = value == "true";
    }
    return entry;
}

// The first usable "<name>.desktop" entry (a hidden one means "uninstalled" and hides the
// ones below it, as the XDG rules say).
std::optional<DesktopEntry> FindDesktopEntry(std::string_view name) {
    const std::string fileName = std::string(name) + ".desktop";
    for (const fs::path& dir : ApplicationFolders()) {
        std::error_code ec;
        const fs::path file = dir / fileName;
        if (!fs::is_regular_file(file, ec)) continue;
        auto entry = ReadDesktopEntry(file);
        // Returns instead of going on to the next folder: the first file with this name decides,
        // even when it cannot be used.
        if (!entry || entry->hidden || entry->exec.empty()) return std::nullopt;
        if (!entry->tryExec.empty()) {
            // An absolute TryExec is tested directly; a bare name is searched for on PATH.
            const bool found = entry->tryExec[0] == '/' ? ::access(entry->tryExec.c_str(), X_OK) == 0
                                                        : FindOnPath(entry->tryExec).has_value();
            if (!found) return std::nullopt;
        }
        return entry;
    }
    return std::nullopt;
}

// Splits a desktop entry's Exec value into arguments: blanks separate, double quotes group
// (with \" \` \$ \\ escapes inside), field codes (%f, %u, ...) are dropped, %% is a percent.
std::vector<std::string> ExecArguments(const std::string& exec) {
    std::vector<std::string> args;
    std::string current;
    // have records that an argument has begun even if current is still empty, so a quoted empty
    // string is kept as an argument while repeated blanks add none.
    bool inQuotes = false, have = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (inQuotes) {
            if (c == '"') inQuotes = false;
            else if (c == '\\' && i + 1 < exec.size()) current += exec[++i];
            else current += c;
        } else if (c == '"') {
            inQuotes = have = true;
        } else if (c == ' ' || c == '\t') {
            if (have) args.push_back(current);
            current.clear();
            have = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            // The character after the percent sign is consumed either way. For foo "a b" %U the
            // result is foo and a b: the %U leaves have false, so no empty argument follows.
            if (exec[++i] == '%') {
                current += '%';
                have = true;
            }
        } else {
            current += c;
            have = true;
        }
    }
    if (have) args.push_back(current);
    return args;
}

// Starts a program with an argument list (no shell), detached from our terminal and
// reaped by a waiting thread so it never lingers as a zombie.
bool Spawn(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must stay unchanged until posix_spawn
    // returns. The cast is there because the call takes non-const pointers.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end-of-file from its standard input instead of competing for our terminal's.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals and the signal mask are inherited across exec, so a program started while we
    // ignore SIGPIPE would ignore it too. These three go back to their defaults and the mask is
    // emptied.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 puts the child in a new process group of its own, so Ctrl+C in our terminal does not
    // reach it.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, which is why the message uses rc and not errno.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        Log::Error("Apps: cannot start " + program.string() + ": " + std::strerror(rc));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait; only EINTR is retried, any other failure ends the
        // thread.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool LooksLikeUrl(std::string_view url) {
    std::string lower(url.substr(0, 8));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool scheme = lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
    if (!scheme) return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7F) return false;  // a URI carries no blanks or control characters
    return true;
}

class DesktopApps final : public IAppLauncher {
public:
    bool IsInstalled(std::string_view name) override {
        if (!IsValidAppName(name)) return false;
        return FindDesktopEntry(name).has_value() || FindOnPath(name).has_value();
    }

    bool Launch(std::string_view name) override {
        if (!IsValidAppName(name)) {
            Log::Warning("Apps: not an app name: \"" + std::string(name) + "\"");
            return false;
        }
        if (auto entry = FindDesktopEntry(name)) {
            std::vector<std::string> args = ExecArguments(entry->exec);
            if (!args.empty()) {
                // A program written with a slash is used as it stands, a bare one is looked up on
                // PATH. If that finds nothing, control falls through to the search by app name
                // below.
                std::optional<fs::path> program =
                    args[0].find('/') != std::string::npos ? std::optional<fs::path>(args[0]) : FindOnPath(args[0]);
                // The result is final: if the entry's program fails to start, the app name is not
                // tried on PATH.
                if (program) return Spawn(*program, args);
            }
        }
        if (auto program = FindOnPath(name)) return Spawn(*program, {std::string(name)});
        Log::Warning("Apps: not installed: " + std::string(name));
        return false;
    }

    bool OpenUrl(std::string_view url) override {
        if (!LooksLikeUrl(url)) {
            Log::Warning("Apps: not an http, https or mailto link: \"" + std::string(url) + "\"");
            return false;
        }
        auto opener = FindOnPath("xdg-open");
        if (!opener) {
            Log::Warning("Apps: xdg-open is not installed; cannot open " + std::string(url));
            return false;
        }
        // The first element becomes the child's argv[0]; the link travels as one separate
        // argument.
        return Spawn(*opener, {"xdg-open", std::string(url)});
    }
};

}  // namespace

bool IsValidAppName(std::string_view name) {
    // The name becomes a file name and may become argv[0], so a leading dot or hyphen is refused.
    // A slash is not among the permitted characters below, which keeps each lookup inside the
    // folder being searched.
    if (name.empty() || name.size() > 255 || name[0] == '.' || name[0] == '-') return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-' && c != '+') return false;
    return true;
}

std::unique_ptr<IAppLauncher> CreateDesktopApps() { return std::make_unique<DesktopApps>(); }

}  // namespace Engine::Platform
