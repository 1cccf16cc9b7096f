// vermio --play endless|timed: a single-player game at once, without the home page (scripted
// and headless runs). The same services as the game's start-up: the logged-in user, sound,
// tasks, the arena's views and calls into progression, the screens and the module manager.
#include <algorithm>
#include <string>

#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Settings.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/player/SnakePlayer.h"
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

std::string g_play;  // "endless" or "timed"
bool g_keepAlive = false;

// Stops the game while the engine still runs (the modules outlive the engine otherwise).
class PlaySession : public Engine::Component {
public:
    void OnApplicationQuit() override { Tarn::Module::Framework::ModuleManager::Instance().ReleaseAll(); }

    // A test aid for scripted runs that must last (a whole timed game): the user's snake stays
    // invincible (the flag alone runs out inside the next step) and is turned back towards the
    // middle before it reaches the border, which kills even an invincible snake.
    void Update() override {
        if (!g_keepAlive) return;
        auto& gm = Game::GameManager::Instance();
        if (Game::Data::PlayerData* data = gm.getUserPlayerData()) {
            data->snakeData.invincible = true;
            data->snakeData.invincibleSeconds = 3600;
        }
        const auto game = Module::PVE::PVEModule::CurrentGame();
        if (auto* me = gm.getUserPlayer(); me && game && game->m_context) {
            const Game::Vec2 middle = game->m_context->mapSizeHalf;
            const Game::Vec2 p = me->Position();
            if (Game::Vec2::Distance(p, middle) > 0.25f * std::min(middle.x, middle.y))
                me->setDirection({middle.x - p.x, middle.y - p.y});
        }
    }
};

bool StartPlay() {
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
    if (!GameTaskSystem::instance) Engine::GameObject::Create("GameTaskSystem")->AddComponent<GameTaskSystem>();
    Engine::Platform::IAdsService& ads = Engine::Platform::Ads();
    if (!ads.IsInitialized()) ads.Initialize(Engine::Settings::GetString("adsGameId", "0000000"), false);

    UI::PVE::PVEScreens::Register();
    Tarn::UI::Framework::UIManager::MainPage = "Home/UIHomePage";
    Tarn::UI::Framework::UIManager::Instance().Init("ui/");
    Tarn::Module::Framework::ModuleManager& modules = Tarn::Module::Framework::ModuleManager::Instance();
    modules.Init("Vermio.Module");
    Module::PVE::PVEModule::Register();
    if (!modules.GetModule(Module::PVE::PVEModule::NAME)) modules.CreateModule(Module::PVE::PVEModule::NAME);
    Engine::GameObject::DontDestroyOnLoad(Engine::GameObject::Create("PlaySession"));
    Engine::GameObject::Find("PlaySession")->AddComponent<PlaySession>();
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
