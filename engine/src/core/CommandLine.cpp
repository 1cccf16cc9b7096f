/*
 * Turns program arguments into AppOptions using a table of built-in flags plus flags supplied by
 * the caller. ParseCommandLine splits each argument into name and value, finds its flag and lets
 * that flag check and store the value. It prints nothing: help, version and errors come back as
 * text with an exit code. ParseCommandLineOrExit is the layer that writes this text and ends the
 * process.
 */
#include "Engine/CommandLine.h"

#include "Engine/Paths.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace Engine {

namespace {

// An empty valueName means the flag takes no value. apply is null for --help and --version, so
// ParseCommandLine must answer those two before it calls apply.
struct Flag {
    std::string_view name, valueName, help;
    // Applies the value; returns an empty string or what was wrong with it.
    std::string (*apply)(AppOptions&, std::string_view);
};

template <typename T>
std::optional<T> ParseNumber(std::string_view s) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be used up, so "12x", " 12" and "+12" all fail, as does a number too
    // large for T.
    if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

bool ValidLanguage(std::string_view code) {
    // "en", "zh-TW", "pt_BR": a letter first, then letters, digits, '-' or '_'. It ends up in paths.
    if (code.size() < 2 || code.size() > 16) return false;
    // Plain ranges are used, so the answer does not depend on the locale. With '.' and '/'
    // refused, a code cannot name another folder.
    if (!((code[0] >= 'a' && code[0] <= 'z') || (code[0] >= 'A' && code[0] <= 'Z'))) return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// The help lists the flags in this order. Every return in the lambdas spells out std::string,
// because a lambda converts to the function pointer only if its return type matches exactly.
const std::vector<Flag>& BuiltIns() {
    static const std::vector<Flag> flags = {
        {"--headless", "", "run without a window or audio device, on a virtual clock",
         [](AppOptions& o, std::string_view) {
             o.headless = true;
             return std::string{};
         }},
        {"--frames", "N", "quit after N frames",
         [](AppOptions& o, std::string_view v) {
             auto n = ParseNumber<int>(v);
             // 0 is allowed and makes Run return without running a frame.
             if (!n || *n < 0) return std::string("expected a whole number of frames, 0 or more");
             o.frames = *n;
             return std::string{};
         }},
        {"--data-dir", "DIR", "keep preferences and saved files in DIR",
         [](AppOptions& o, std::string_view v) {
             std::error_code ec;
             // The error_code overloads report trouble without throwing. A path that does not
             // exist is accepted here; only an existing non-directory is refused.
             if (std::filesystem::exists(v, ec) && !std::filesystem::is_directory(v, ec))
                 return std::string("exists and is not a directory");
             o.dataDir = std::string(v);
             return std::string{};
         }},
        {"--lang", "CODE", "screen language instead of the system's (en, zh, zh-TW, th, ja)",
         [](AppOptions& o, std::string_view v) {
             if (!ValidLanguage(v)) return std::string("expected a language code such as en or zh-TW");
             o.lang = std::string(v);
             return std::string{};
         }},
        {"--seed", "N", "seed the random sources with N (0 to 4294967295)",
         [](AppOptions& o, std::string_view v) {
             // Parsed as an unsigned 32-bit number, so both -1 and 4294967296 are refused rather
             // than wrapped.
             auto n = ParseNumber<std::uint32_t>(v);
             if (!n) return std::string("expected a whole number from 0 to 4294967295");
             o.seed = *n;
             return std::string{};
         }},
        {"--window", "WxH", "window size in pixels, e.g. 1280x720",
         [](AppOptions& o, std::string_view v) {
             // Splits at the first x of either case. "1280x720x2" fails because "720x2" is not a
             // number, and text without an x leaves both sizes empty and gets the same message.
             const auto x = v.find_first_of("xX");
             std::optional<int> w, h;
             if (x != std::string_view::npos) {
                 w = ParseNumber<int>(v.substr(0, x));
                 h = ParseNumber<int>(v.substr(x + 1));
             }
             if (!w || !h || *w < 64 || *h < 64 || *w > 16384 || *h > 16384)
                 return std::string("expected WIDTHxHEIGHT, each from 64 to 16384, e.g. 1280x720");
             o.width = *w;
             o.height = *h;
             return std::string{};
         }},
        {"--fullscreen", "", "start in full screen",
         [](AppOptions& o, std::string_view) {
             o.fullscreen = true;
             return std::string{};
         }},
        {"--script", "FILE", "play the timed input in FILE (keys, clicks, joystick, screenshots)",
         [](AppOptions& o, std::string_view v) {
             std::error_code ec;
             // A directory is refused here too, with the same message as a missing file.
             if (!std::filesystem::is_regular_file(v, ec)) return std::string("no such file");
             o.script = std::string(v);
             return std::string{};
         }},
        {"--fixed-fps", "N", "every frame advances time by exactly 1/N s, however fast the machine (1 to 1000)",
         [](AppOptions& o, std::string_view v) {
             auto n = ParseNumber<int>(v);
             if (!n || *n < 1 || *n > 1000) return std::string("expected frames per second from 1 to 1000");
             o.fixedFps = *n;
             // Also sets the frame time handed to the headless backend, so 50 gives 0.02 s there.
             // Both fields must change together.
             o.headlessFrameTime = 1.0 / *n;
             return std::string{};
         }},
        {"--help", "", "show this help and exit", nullptr},
        {"--version", "", "print the version and exit", nullptr},
    };
    return flags;
}

// Keeps only the file name, so "/usr/bin/game" shows as "game". A caller may pass no arguments, or
// a null or empty first one, and then the fixed name is used.
std::string ProgramName(int argc, const char* const* argv) {
    if (argc < 1 || !argv[0] || !*argv[0]) return "vermio";
    return std::filesystem::path(argv[0]).filename().string();
}

// Every error ends here with exit code 2, which separates it from the 0 of help and version.
// Options stored before the error stay in the result.
CommandLineResult Fail(CommandLineResult r, const std::string& program, const std::string& message) {
    r.exit = true;
    r.exitCode = 2;
    r.output = program + ": " + message + "\nTry '" + program + " --help' for the list of options.\n";
    return r;
}

}  // namespace

std::string VersionLine() { return "vermio " + Paths::AppVersion(); }

// Two passes are needed, as the widest left part must be known before any line can be padded. With
// the built-in flags alone that is "--data-dir DIR" at 14 characters, so "--frames N" at 10 gets 4
// + 2 spaces. Since width is the largest size, the unsigned subtraction cannot wrap.
std::string CommandLineHelp(std::string_view program, std::span<const ExtraFlag> extraFlags) {
    struct Line {
        std::string left, help;
    };
    std::vector<Line> lines;
    auto add = [&](std::string_view name, std::string_view valueName, std::string_view help) {
        Line l{std::string(name), std::string(help)};
        if (!valueName.empty()) l.left.append(" ").append(valueName);
        lines.push_back(std::move(l));
    };
    for (const Flag& f : BuiltIns()) add(f.name, f.valueName, f.help);
    for (const ExtraFlag& f : extraFlags) add(f.name, f.valueName, f.help);
    std::size_t width = 0;
    for (const Line& l : lines) width = std::max(width, l.left.size());
    std::string out = "Usage: " + std::string(program) + " [options]\n\nOptions:\n";
    for (const Line& l : lines)
        out.append("  ").append(l.left).append(width - l.left.size() + 2, ' ').append(l.help).append("\n");
    out += "\nA value follows its option (--frames 60) or is joined with '=' (--frames=60).\n";
    return out;
}

// Arguments are applied from left to right, so a repeated built-in option keeps its last value,
// and the first error stops the parse.
CommandLineResult ParseCommandLine(int argc, const char* const* argv, std::span<const ExtraFlag> extraFlags) {
    CommandLineResult r;
    const std::string program = ProgramName(argc, argv);
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes empty text and is then refused as an unexpected argument.
        std::string_view arg = argv[i] ? argv[i] : "";
        // Kept optional so that "--lang=" with an empty value differs from "--lang" with none.
        std::optional<std::string_view> joined;
        // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            joined = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        if (arg == "-h") arg = "--help";
        if (!arg.starts_with("--"))
            return Fail(std::move(r), program, "unexpected argument '" + std::string(arg) + "'");

        // Built-in flags are looked up first, so an extra flag with the same name is never
        // reached.
        const Flag* builtIn = nullptr;
        for (const Flag& f : BuiltIns())
            if (f.name == arg) builtIn = &f;
        const ExtraFlag* extra = nullptr;
        if (!builtIn)
            for (const ExtraFlag& f : extraFlags)
                if (f.name == arg) extra = &f;
        if (!builtIn && !extra) return Fail(std::move(r), program, "unknown option '" + std::string(arg) + "'");

        const std::string_view valueName = builtIn ? builtIn->valueName : std::string_view(extra->valueName);
        std::string_view value;
        if (valueName.empty()) {
            if (joined) return Fail(std::move(r), program, "option " + std::string(arg) + " takes no value");
        } else if (joined) {
            value = *joined;
        } else if (i + 1 < argc && argv[i + 1]) {
            // Moves the loop past the value. The next argument is taken as it stands, even when it
            // starts with "--".
            value = argv[++i];
        } else {
            return Fail(std::move(r), program,
                        "option " + std::string(arg) + " needs a value " + std::string(valueName));
        }

        // Returns at once, so later arguments are not checked, but an error before this point has
        // already won.
        if (arg == "--help") {
            r.exit = true;
            r.exitCode = 0;
            r.output = CommandLineHelp(program, extraFlags);
            return r;
        }
        if (arg == "--version") {
            r.exit = true;
            r.exitCode = 0;
            r.output = VersionLine() + "\n";
            return r;
        }
        std::string problem;
        // A built-in flag explains its own problem, while an extra flag only says yes or no and
        // gets a general message. An extra flag without an apply function is accepted and has no
        // effect.
        if (builtIn) {
            problem = builtIn->apply(r.options, value);
        } else if (extra->apply && !extra->apply(value)) {
            problem = valueName.empty() ? "cannot be used here" : "not a valid " + std::string(valueName);
        }
        if (!problem.empty()) {
            // Gives, for example, "bad value 'x' for --frames: expected a whole number of frames,
            // 0 or more". Flags without a value have nothing to quote and use the shorter form.
            const std::string what =
                valueName.empty() ? "option " + std::string(arg) + " " + problem
                                  : "bad value '" + std::string(value) + "' for " + std::string(arg) + ": " + problem;
            return Fail(std::move(r), program, what);
        }
    }
    return r;
}

AppOptions ParseCommandLineOrExit(int argc, const char* const* argv, std::span<const ExtraFlag> extraFlags) {
    CommandLineResult r = ParseCommandLine(argc, argv, extraFlags);
    if (r.exit) {
        // Requested text goes to stdout, where it can be piped, and errors go to stderr.
        std::FILE* out = r.exitCode == 0 ? stdout : stderr;
        std::fputs(r.output.c_str(), out);
        std::fflush(out);
        // std::exit does not destroy the caller's local objects, so call this before creating any
        // that need cleaning up.
        std::exit(r.exitCode);
    }
    return r.options;
}

}  // namespace Engine
