// vermio --multiplayer: the multiplayer screens (room page, host window, room finder, game
// page) without the home page; the home page's multiplayer button opens the same room page.
// Works with --script and the fixed frame clock for screenshots.
#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/Component.h"
#include "Engine/GameObject.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "module/ModuleManager.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"
#include "ui/Common/UIKit.h"
#include "ui/PVP/PVPScreens.h"
#include "ui/UIManager.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"

namespace Vermio::App {

namespace {

bool g_chosen = false;

// Ends the screens before the modules they listen to, and the modules while the engine that
// their per-frame listeners live in still runs (not at static destruction).
class MultiplayerScreens : public Engine::Component {
public:
    void OnDestroy() override {
        UI::PVP::EndPVPScreens();
        Tarn::Module::Framework::ModuleManager::Instance().ReleaseAll();
    }
};

bool StartMultiplayerScreens() {
    PrepareArenaPlay(Engine::Color::FromHex(UI::Common::Palette::Night));
    if (!Game::GameManager::Instance().LoadConfigTables()) return false;

    UI::Common::UIKit::Install();
    UI::PVP::InstallPVPScreens();
    Tarn::UI::Framework::UIManager::MainPage = "PVP/UIPVPRoomPage";
    Tarn::UI::Framework::UIManager::Instance().Init("ui/");
    Engine::GameObject::Create("MultiplayerScreens")->AddComponent<MultiplayerScreens>();
    return UI::PVP::OpenRoomPage();
}

}  // namespace

Mode MultiplayerMode() {
    return {
        .name = "multiplayer",
        .flags = {{"--multiplayer", "", "the multiplayer screens: room page, host window, room finder, game page",
                   [](std::string_view) { return g_chosen = true; }}},
        .chosen = [] { return g_chosen; },
        .start = StartMultiplayerScreens,
    };
}

}  // namespace Vermio::App
