// vermio --play endless|timed: a single-player game at once, without the home page (scripted
// and headless runs). The same services as the game's start-up: the logged-in user, sound,
// tasks, the arena's views and calls into progression, the screens and the module manager.
#include <string>

#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Settings.h"
#include "arena/data/Constants.h"
#include "module/ModuleManager.h"
#include "modules/PVE/PVEModule.h"
#include "progression/GameTaskSystem.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"
#include "ui/PVE/PVEScreens.h"
#include "ui/UIManager.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"

namespace Vermio::App {

namespace {

// Stays empty until --play is parsed; the mode's chosen test takes an empty string as not chosen.
std::string g_play;  // "endless" or "timed"
bool g_keepAlive = false;

// Stops the game while the engine still runs (the modules outlive the engine otherwise).
class PlaySession : public Engine::Component {
public:
    void OnApplicationQuit() override { Tarn::Module::Framework::ModuleManager::Instance().ReleaseAll(); }

    // The game is looked up anew on each update instead of being kept in a field, because
    // CurrentGame can be null when no game runs. Without --keep-alive the update does nothing.
    void Update() override {
        if (!g_keepAlive) return;
        if (const auto game = Module::PVE::PVEModule::CurrentGame()) game->KeepUserAlive();
    }
};

// Returns false after logging the reason, and main then shuts the engine down and exits with code
// 1. The order matters: arena and services first, then the screens and the module manager, and the
// game last, because showing the module is what starts it.
bool StartPlay() {
    // Has no value until one of the two branches below sets it; the third branch must therefore
    // leave the function.
    Game::Data::GameMode mode;
    if (g_play == "endless") {
        mode = Game::Data::GameMode::EndlessPVE;
    } else if (g_play == "timed") {
        mode = Game::Data::GameMode::TimelimitPVE;
    } else {
        Engine::Log::Error("vermio: --play takes endless or timed, not \"" + g_play + "\"");
        return false;
    }
    PrepareArenaPlay();
    // Created only when no instance exists yet, so there are never two task systems side by side.
    if (!GameTaskSystem::instance) Engine::GameObject::Create("GameTaskSystem")->AddComponent<GameTaskSystem>();
    Engine::Platform::IAdsService& ads = Engine::Platform::Ads();
    if (!ads.IsInitialized()) ads.Initialize(Engine::Settings::GetString("adsGameId", "0000000"), false);

    UI::PVE::PVEScreens::Register();
    // Only names the main page. Nothing in this function enters it; the game is opened through
    // ShowModule further down.
    Tarn::UI::Framework::UIManager::MainPage = "Home/UIHomePage";
    Tarn::UI::Framework::UIManager::Instance().Init("ui/");
    Tarn::Module::Framework::ModuleManager& modules = Tarn::Module::Framework::ModuleManager::Instance();
    modules.Init("Vermio.Module");
    Module::PVE::PVEModule::Register();
    // The module is created only if the manager does not hold it already, so that ShowModule below
    // finds exactly one under this name.
    if (!modules.GetModule(Module::PVE::PVEModule::NAME)) modules.CreateModule(Module::PVE::PVEModule::NAME);
    Engine::GameObject::DontDestroyOnLoad(Engine::GameObject::Create("PlaySession"));
    // Attached before the game starts, so the release at quit is in place once a game exists.
    Engine::GameObject::Find("PlaySession")->AddComponent<PlaySession>();
    // The mode travels as a plain int argument, so the module has to read it back as a GameMode.
    // The call's own result is not used; whether a game began is judged by CurrentGame right
    // after.
    modules.ShowModule(Module::PVE::PVEModule::NAME, static_cast<int>(mode));
    if (!Module::PVE::PVEModule::CurrentGame()) {
        Engine::Log::Error("vermio: the single-player game did not start");
        return false;
    }
    Engine::Log::Info(std::string("vermio: ") +
                      (mode == Game::Data::GameMode::TimelimitPVE ? "time-limited" : "endless") +
                      " game: steer with the joystick, WASD, arrows, mouse or a controller; boost with space");
    return true;
}

}  // namespace

Mode PlayMode() {
    return {
        .name = "play",
        .flags = {{"--play", "MODE", "start a single-player game at once: endless or timed (no home page)",
                   [](std::string_view v) {
                       // The value is stored before it is checked: "fast" would be kept in g_play,
                       // yet the returned false reports it as a bad argument.
                       g_play = std::string(v);
                       return v == "endless" || v == "timed";
                   }},
                  {"--keep-alive", "", "with --play, a test aid: the user's snake cannot die and keeps off the border",
                   [](std::string_view) { return g_keepAlive = true; }}},
        .chosen = [] { return !g_play.empty(); },
        .start = StartPlay,
    };
}

}  // namespace Vermio::App
