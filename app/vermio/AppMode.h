// App modes: what vermio runs after the engine starts. Each mode adds its command-line flags
// and says, once the line is parsed, whether it was chosen. The modes are listed once, in
// main.cpp, in order of precedence: the first chosen mode builds the scene; when none is
// chosen, the first fallback runs (the game's start-up).
// A mode lives in its own file and is handed out by a function declared below.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Engine/CommandLine.h"
#include "Engine/Math.h"

namespace Engine {
class Text;
}

namespace Vermio::App {

struct Mode {
    std::string name;
    std::vector<Engine::ExtraFlag> flags;  // listed by --help
    std::function<bool()> chosen;          // after parsing: did the command line pick this mode?
    std::function<bool()> start;           // after Application::Init: builds the scene; false ends the run (exit 1)
    bool fallback = false;                 // may run when no mode is chosen
};

// The flags of every mode, in list order.
std::vector<Engine::ExtraFlag> AllFlags(const std::vector<Mode>& modes);
// The first chosen mode, else the first fallback; nullptr when there is neither.
const Mode* SelectMode(const std::vector<Mode>& modes);

// What every mode that plays an arena needs first: no warm-up, a main camera (when there is
// none), the logged-in user, the sound channels, the arena's services and views, and the
// controls' hand setting.
void PrepareArenaPlay(Engine::Color background = Engine::Color::FromRGBA8(22, 26, 34));

// A line of white outlined text at the top left of its own screen canvas (over the arena).
Engine::Text* MakeStatusLine(const std::string& name, float width);

// The modes (one file each).
Mode ArenaMode();        // --arena [--lobby]
Mode StartupMode();      // --startup, and the fallback: AppMain, the loading page, the login
Mode DemoMode();         // --demo
Mode UiDemoMode();       // --ui-demo
Mode HomeMode();         // --home
Mode PlayMode();         // --play endless|timed
Mode MultiplayerMode();  // --multiplayer
Mode PvpMode();          // --host, --join HOST:PORT
Mode ReplayMode();       // --replay FILE

}  // namespace Vermio::App
