// App modes: what vermio runs after the engine starts. Each mode adds its command-line flags
// and says, once the line is parsed, whether it was chosen; the first chosen mode (by
// priority, then registration order) builds the scene. When none is chosen, the fallback
// with the highest priority runs (the engine demo until the game's screens take over).
// Modes register from their own file with a static object:
//   static const bool kRegistered = Vermio::App::RegisterMode({.name = "arena", ...});
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Engine/CommandLine.h"

namespace Vermio::App {

struct Mode {
    std::string name;
    std::vector<Engine::ExtraFlag> flags;  // listed by --help
    std::function<bool()> chosen;          // after parsing: did the command line pick this mode?
    std::function<bool()> start;           // after Application::Init: builds the scene; false ends the run (exit 1)
    int priority = 0;                      // higher wins among chosen modes and among fallbacks
    bool fallback = false;                 // runs when no mode is chosen
};

bool RegisterMode(Mode mode);              // true (for static registration)
const std::vector<Mode>& Modes();
std::vector<Engine::ExtraFlag> AllFlags();
const Mode* SelectMode();                  // nullptr when nothing is chosen and no fallback exists

}  // namespace Vermio::App
