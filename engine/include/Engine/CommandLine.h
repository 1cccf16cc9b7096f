// Command line: the flags every build accepts, plus the ones an application adds.
//   --headless  --frames N  --data-dir DIR  --lang CODE  --seed N  --window WxH
//   --fullscreen  --script FILE  --fixed-fps N  --help  --version
// A value follows its flag ("--frames 60") or is joined by "=" ("--frames=60"). An unknown flag,
// a missing or bad value or a stray argument is an error: a clear message, exit code 2.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Engine/AppOptions.h"

namespace Engine {

// A flag the application adds (e.g. "--arena"). Without valueName it takes no value.
struct ExtraFlag {
    std::string name;                                   // with the dashes: "--lobby"
    std::string valueName;                              // "N", "FILE", ...; empty for a switch
    std::string help;                                   // one line for --help
    std::function<bool(std::string_view value)> apply;  // false: the value is bad
};

struct CommandLineResult {
    AppOptions options;
    bool exit = false;   // --help, --version or an error: print `output` and exit with exitCode
    int exitCode = 0;    // 0 for --help/--version, 2 for errors
    std::string output;  // help text, version line or error message (one or more lines)
};

// Parses argv[1..argc). Extra flags are applied in the order they appear.
CommandLineResult ParseCommandLine(int argc, const char* const* argv, std::span<const ExtraFlag> extraFlags = {});
// The same, but prints (stdout for help/version, stderr for errors) and exits when asked to.
AppOptions ParseCommandLineOrExit(int argc, const char* const* argv, std::span<const ExtraFlag> extraFlags = {});
std::string CommandLineHelp(std::string_view program, std::span<const ExtraFlag> extraFlags = {});
std::string VersionLine();  // "vermio <version>"

}  // namespace Engine
