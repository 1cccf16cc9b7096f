/*
 * Prepares what the playing modes share before they create a game, and builds the text line they
 * can show over it. The preparation ends the warm-up state, makes sure that a camera exists, logs
 * the user in and then installs the sound, service, view and input hooks. It keeps a camera or
 * sound object that is already there. The status line is independent of it and gets its own
 * canvas.
 */
#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/RectTransform.h"
#include "Engine/Text.h"
#include "arena/data/Constants.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"

namespace Vermio::App {

void PrepareArenaPlay(Engine::Color background) {
    // No start-up warm-up here: snakes grow over frames and the music may play.
    Game::Constants::loadingInit = false;
    // An existing main camera keeps its own size and colour, so the background argument counts
    // only when the camera is made here.
    if (!Engine::Camera::main()) {
        Engine::GameObject* go = Engine::GameObject::Create("Main Camera");
        auto* cam = go->AddComponent<Engine::Camera>();
        cam->orthographicSize = Game::View::GameCamera::DEFAULT_SIZE;
        cam->backgroundColor = background;
    }
    // The player's record (coins from coin items land on it), the sounds, and the arena's calls
    // into progression, tasks and sound.
    UserManager::Instance().Login();
    if (!AudioChannels::instance) Engine::GameObject::Create("AudioChannels")->AddComponent<AudioChannels>();
    ArenaServicesImpl::Install();
    Game::View::ArenaViews::Install();
    Game::View::GameInput::SetLeftHandedQuery([] { return PrefsManager::IsOpLeftHand(); });
}

Engine::Text* MakeStatusLine(const std::string& name, float width) {
    Engine::GameObject* root = Engine::GameObject::Create(name);
    root->AddComponent<Engine::Canvas>()->sortingOrder = 5;
    Engine::GameObject* go = Engine::GameObject::Create("status", root);
    auto* text = go->AddComponent<Engine::Text>();
    text->fontSize = 26;
    text->alignment = Engine::TextAnchor::UpperLeft;
    text->color = Engine::Color::white();
    text->outlineColor = Engine::Color{0, 0, 0, 0.7f};
    text->raycastTarget = false;
    // The anchor is the top left corner and y points up, so -12 puts the text 12 below the top
    // edge.
    text->rectTransform()->SetAnchorPreset(Engine::AnchorPreset::TopLeft, {16, -12});
    text->rectTransform()->SetSizeDelta({width, 40});
    return text;
}

}  // namespace Vermio::App
