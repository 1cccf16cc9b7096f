// vermio: parses the command line (exit 2 on a bad flag or a bad script), starts the engine
// (a window, or --headless), runs the chosen mode and the frame loop.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppMode.h"
#include "Engine/Application.h"
#include "Engine/CommandLine.h"
#include "Engine/Layout.h"
#include "Engine/Paths.h"
#include "Engine/Script.h"

namespace {

// Every mode of vermio, one line each, in order of precedence: the first the command line
// chose runs; when it chose none, the first fallback.
std::vector<Vermio::App::Mode> AppModes() {
    using namespace Vermio::App;
    return {
        PlayMode(),   ArenaMode(), ReplayMode(),  PvpMode(),  MultiplayerMode(),
        UiDemoMode(), HomeMode(),  StartupMode(), DemoMode(),
    };
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Vermio::App::Mode> modes = AppModes();
    const std::vector<Engine::ExtraFlag> flags = Vermio::App::AllFlags(modes);
    const Engine::AppOptions options = Engine::ParseCommandLineOrExit(argc, argv, flags);

    // A script with mistakes is a bad argument: refuse it before anything opens.
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "vermio: cannot read the script %s\n", options.script.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        const Engine::ScriptParseResult parsed = Engine::ParseScript(text.str(), options.script);
        if (!parsed.ok()) {
            for (const std::string& e : parsed.errors) std::fprintf(stderr, "vermio: %s\n", e.c_str());
            return 2;
        }
    }

    // Nothing works without the assets; the error line says where they were looked for.
    if (!std::filesystem::is_directory(Engine::Paths::AssetsDir())) return 1;

    Engine::Application app;
    if (!app.Init(options)) return 1;
    Engine::Layout::InstallLoader();
    if (!options.script.empty() && !Engine::ScriptRunner::Install(options.script)) {
        app.Shutdown();
        return 2;
    }
    const Vermio::App::Mode* mode = Vermio::App::SelectMode(modes);
    if (mode && mode->start && !mode->start()) {
        app.Shutdown();
        return 1;
    }
    const int code = app.Run();
    Engine::ScriptRunner::Uninstall();
    app.Shutdown();
    return code;
}
