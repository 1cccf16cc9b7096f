// vermio --startup: the game's own start-up — the application object runs the start-up
// sequence, the loading page warms the arena up and the login enters the home page.
#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "modules/AppMain.h"
#include "ui/Common/UIKit.h"
#include "view/GameCamera.h"

namespace Vermio::App {

namespace {

bool g_chosen = false;

bool StartGame() {
    Engine::GameObject* camera = Engine::GameObject::Create("Main Camera");
    Engine::GameObject::DontDestroyOnLoad(camera);
    auto* cam = camera->AddComponent<Engine::Camera>();
    cam->backgroundColor = Engine::Color::FromHex(UI::Common::Palette::Night);
    // The arena's zoom: the warm-up arena then lays out its name labels at the size they are played at.
    cam->orthographicSize = Game::View::GameCamera::DEFAULT_SIZE;
    Engine::GameObject* app = Engine::GameObject::Create("AppMain");
    Engine::GameObject::DontDestroyOnLoad(app);
    app->AddComponent<Module::AppMain>();  // its start hook runs the sequence on the first frame
    return true;
}

}  // namespace

Mode StartupMode() {
    return {
        .name = "startup",
        .flags = {{"--startup", "", "the game's start-up: loading page, login, then the home page (the default)",
                   [](std::string_view) { return g_chosen = true; }}},
        .chosen = [] { return g_chosen; },
        .start = StartGame,
        .fallback = true,  // what plain vermio runs
    };
}

}  // namespace Vermio::App
