// vermio --home: the game from its home page, without the loading page: the services and
// modules the start-up makes, the logged-in user from the stored preferences, then the home
// page with its lobby arena. Works with --headless, --script and --fixed-fps.
#include "AppMode.h"
#include "Engine/Log.h"
#include "ui/Home/HomeScreens.h"

namespace Vermio::App {

namespace {

bool g_home = false;

bool StartHome() {
    if (!UI::Home::OpenHomeWithoutLoading()) return false;
    Engine::Log::Info("Vermio::Home the home page is open");
    return true;
}

}  // namespace

Mode HomeMode() {
    return {
        .name = "home",
        .flags = {{"--home", "", "open the home page at once (no loading page)",
                   [](std::string_view) { return g_home = true; }}},
        .chosen = [] { return g_home; },
        .start = StartHome,
        .fallback = false,
    };
}

}  // namespace Vermio::App
