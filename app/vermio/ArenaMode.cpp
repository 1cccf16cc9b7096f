// vermio --arena: an endless single-player arena on the normal map, the user's snake created at
// once and reborn with R after death, so that the arena can be played before the game's
// screens exist. vermio --arena --lobby runs the lobby arena (two computer snakes on the small
// map, no user snake). Both work with --headless and --script.
#include <memory>
#include <string>

#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Input.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/player/SnakePlayer.h"
#include "modules/PVE/PVEGame.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "runtime/MonoHelper.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"

namespace Vermio::App {

namespace {

using Game::GameManager;
using Game::View::GameCamera;
using Game::View::GameInput;

bool g_arena = false;
bool g_lobby = false;

constexpr std::uint32_t USER = Game::Constants::MY_SINGLE_ID;

// Steps the arena once per fixed step, shows a line of status and reborns the user with R.
class ArenaDriver : public Engine::Component {
public:
    // Assigned by StartArena right after the component is added; while it is null, Update still
    // handles R but writes no line.
    Engine::Text* status = nullptr;

    // Both listeners are in place before the first CreatePlayer key is sent, so no step or death
    // of this snake can be missed. The first life and each rebirth use the same key.
    void Start() override {
        GameManager& gm = GameManager::Instance();
        m_fixed = Tarn::MonoHelper::AddFixedUpdateListener([this] { Step(); });
        // The event reports the death of any player, computer snakes included, so other ids are
        // dropped first.
        m_die = gm.onPlayerDie.Add([](std::uint32_t id) {
            if (id != USER) return;
            if (GameCamera* c = GameCamera::Current()) c->resetCameraSizeNow();
            Engine::Log::Info("Vermio::Arena your snake died: press R to play again");
        });
        gm.InputVKey(Game::Data::GameVKey::CreatePlayer, 0, USER);
    }

    void Update() override {
        GameManager& gm = GameManager::Instance();
        const Game::Player::SnakePlayer* me = gm.getUserPlayer();
        // R counts only while the user has no snake, so pressing it in mid-game cannot ask for a
        // second one.
        if (!me && Engine::Input::GetKeyDown(Engine::KeyCode::R))
            gm.InputVKey(Game::Data::GameVKey::CreatePlayer, 0, USER);
        if (!status) return;
        const Game::Data::PlayerData* data = gm.getUserPlayerData();
        // The kill count is added whenever the player data exists, even with no snake: "Length 120
        // Kills 3" can turn into "Press R to play again   Kills 3".
        std::string line = me ? "Length " + std::to_string(me->getExp()) : "Press R to play again";
        if (data) line += "   Kills " + std::to_string(data->killNum);
        // The text is set only when it differs, which spares the label an update on frames where
        // nothing changed.
        if (line != status->text()) status->SetText(std::move(line));
    }

    // The fixed-update listener captures this, so it has to be removed before the component is
    // gone.
    void OnDestroy() override {
        Tarn::MonoHelper::RemoveFixedUpdateListener(m_fixed);
        GameManager::Instance().onPlayerDie.Remove(m_die);
    }

private:
    // The index is raised before the call, so the arena's first frame from this driver is number
    // 1.
    void Step() { GameManager::Instance().EnterFrame(++m_frameIndex); }

    int m_frameIndex = 0;
    Engine::EventHandle m_fixed = 0;
    Engine::EventHandle m_die = 0;
};

bool StartArena() {
    PrepareArenaPlay();

    GameManager& gm = GameManager::Instance();
    Game::Data::GameParam param;
    param.mode = Game::Data::GameMode::EndlessPVE;
    param.limitedTime = Game::Constants::TIME_LIMIT_MAX;
    // The lobby branch returns before the user record, the key forwarding and the driver are set
    // up, so it gets no user snake and no status line.
    if (g_lobby) {
        gm.CreateGame(param, true);
        Engine::Log::Info("Vermio::Arena lobby arena running");
        return gm.IsRunning();
    }
    gm.CreateGame(param, false);
    if (!gm.IsRunning()) return false;
    Module::PVE::PVEGame::RegisterUserRecord(USER);
    // The camera is given an id, not a snake: the snake does not exist until the driver added
    // below asks for it.
    GameCamera::FocusPlayerId = USER;
    // Create may return null; the keys are then not forwarded, but the arena still starts. With
    // input present, each key is passed on under the user's id.
    if (GameInput* input = GameInput::Create()) {
        (void)input;
        GameInput::OnVkey.Add([](int vkey, float arg) { GameManager::Instance().InputVKey(vkey, arg, USER); });
    }
    Engine::GameObject* driver = Engine::GameObject::Create("ArenaMode");
    driver->AddComponent<ArenaDriver>()->status = MakeStatusLine("ArenaStatus", 600);
    Engine::Log::Info(
        "Vermio::Arena endless arena: steer with the joystick, WASD, arrows, mouse or a controller; "
        "boost with space, the button, the left mouse button or A");
    return true;
}

}  // namespace

Mode ArenaMode() {
    return {
        .name = "arena",
        .flags = {{"--arena", "", "play an endless single-player arena at once (R: reborn after death)",
                   [](std::string_view) { return g_arena = true; }},
                  {"--lobby", "", "with --arena: run the lobby arena (two computer snakes on the small map)",
                   [](std::string_view) { return g_lobby = true; }}},
        .chosen = [] { return g_arena; },
        .start = StartArena,
        .fallback = false,
    };
}

}  // namespace Vermio::App
