/*
 * Drives one single-player arena: it advances the game manager by one frame per fixed step, feeds
 * it the user's input and relays its events to the screens. Start attaches the listeners and Stop
 * takes them off again by their stored handles. In between, m_pause halts the stepping without
 * detaching anything; a death, a time-up and Terminate set it. A death reaches the screens after a
 * wait, the other two at once through onGameEnd. The user's record is registered before the snake
 * is requested, at the start and at each restart.
 */
#include "modules/PVE/PVEGame.h"

#include <algorithm>

#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/player/SnakePlayer.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "runtime/Debuger.h"
#include "runtime/MonoHelper.h"
#include "runtime/WaitTimeManager.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"
#include "view/ViewInterpolation.h"

namespace Vermio::Module::PVE {

using Game::GameManager;
using Game::Data::GameMode;
using Game::View::GameCamera;
using Game::View::GameInput;
using Tarn::Debuger;

PVEGame::PVEGame() : m_mainPlayerId(static_cast<std::uint32_t>(Game::Constants::MY_SINGLE_ID)) {}

// Clearing the flag first disarms a death callback that is still pending, since it captures this
// object by plain pointer.
PVEGame::~PVEGame() {
    *m_alive = false;
    if (!m_started) return;
    if (Engine::Application::current() != nullptr) {
        Stop();
        return;
    }
    // The process is ending after the engine shut down: the scene, the listener lists and
    // possibly the game manager are gone already; there is nothing left to detach from.
    m_started = false;
}

bool PVEGame::Start(const Game::Data::GameParam& param) {
    GameManager& gm = GameManager::Instance();
    // A refused arena would leave this game driving someone else's (the lobby's) arena.
    const bool busy = gm.IsRunning();
    // IsRunning is also true for an arena that was there before, so the state is read ahead of
    // this call; otherwise a refusal would look like a success.
    gm.CreateGame(param, false);
    if (busy || !gm.IsRunning()) {
        Debuger::LogError(LOG_TAG, "Start() aborted: the game manager did not create the arena");
        return false;
    }
    // Set after the refusal check: a refused start has attached nothing, and Stop and the
    // destructor then have nothing to undo.
    m_started = true;
    m_pause = false;
    m_frameIndex = 0;

    // The lambdas hold a plain this pointer, so each handle is kept for DetachArena to remove
    // before the object goes away.
    m_hDie = gm.onPlayerDie.Add([this](std::uint32_t id) { OnPlayerDie(id); });
    m_hRank = gm.onPlayerRank.Add([this](const RankList& list) { OnPlayerRank(list); });
    m_hKill = gm.onPlayerKill.Add([this](std::uint32_t killer, std::uint32_t killed) { OnMyKillInfo(killer, killed); });
    m_hMagnet = gm.onMagnet.Add([this](float s) { OnMagnet(s); });
    m_hMagnifier = gm.onMagnifier.Add([this](float s) { OnMagnifier(s); });
    m_hMul = gm.onMul.Add([this](float s) { OnMul(s); });
    m_hSpeedUp = gm.onSpeedUp.Add([this](float s) { OnSpeedUp(s); });
    m_context = gm.Context();
    RegPlayerData();
    if (GameInput::Create() == nullptr)
        Debuger::LogError(LOG_TAG, "Start() the controls of an earlier game still exist");
    m_hInput = GameInput::OnVkey.Add([this](int vkey, float arg) { OnVKey(vkey, arg); });
    m_hFixed = Tarn::MonoHelper::AddFixedUpdateListener([this] { FixedUpdate(); });
    GameCamera::FocusPlayerId = m_mainPlayerId;
    Game::View::ViewInterpolation::SetEnabled(true);
    return true;
}

void PVEGame::DetachArena() {
    GameManager& gm = GameManager::Instance();
    gm.onPlayerDie.Remove(m_hDie);
    gm.onPlayerRank.Remove(m_hRank);
    gm.onPlayerKill.Remove(m_hKill);
    gm.onMagnet.Remove(m_hMagnet);
    gm.onMagnifier.Remove(m_hMagnifier);
    gm.onMul.Remove(m_hMul);
    gm.onSpeedUp.Remove(m_hSpeedUp);
    GameInput::OnVkey.Remove(m_hInput);
    // m_hFixed is not among these: Stop removes the fixed-step listener itself, ahead of the
    // others.
    m_hDie = m_hRank = m_hKill = m_hMagnet = m_hMagnifier = m_hMul = m_hSpeedUp = m_hInput = 0;
}

void PVEGame::Stop() {
    if (!m_started) return;
    // Holds the object until the end of Stop, in case clearing the handlers or onStopped drops the
    // last outside owner. The pointer is null when no shared_ptr owns the object any longer, as in
    // the destructor.
    const std::shared_ptr<PVEGame> keep = weak_from_this().lock();
    // Cleared first, so a nested call to Stop returns at once.
    m_started = false;
    Tarn::MonoHelper::RemoveFixedUpdateListener(m_hFixed);
    m_hFixed = 0;
    CancelDeathWait();
    DetachArena();
    GameInput::Release();
    // The arena is released after the listeners are off, so events raised by the release do not
    // come back into this game.
    GameManager::Instance().ReleaseGame();
    Game::View::ViewInterpolation::SetEnabled(false);
    m_context = nullptr;
    // Nothing of a stopped game reaches a screen any more.
    onMainPlayerDie.Clear();
    onGameEnd.Clear();
    onMyKillInfo.Clear();
    onRestart.Clear();
    onMagnet.Clear();
    onMagnifier.Clear();
    onMul.Clear();
    onSpeedUp.Clear();
    onPlayerRank.Clear();
    // Runs last, when the arena is released and the screen handlers are cleared; onStopped itself
    // is not cleared with them.
    if (onStopped) onStopped(*this);
}

void PVEGame::Terminate() {
    m_pause = true;
    // A death announced after the quit would open the reborn window over the settlement.
    CancelDeathWait();
    // "Again" builds a new snake from a fresh record; the old one must not survive it.
    if (m_started) GameManager::Instance().SaveReleasePlayer(m_mainPlayerId);
    if (onGameEnd) onGameEnd();
}

void PVEGame::CancelDeathWait() { WaitTimeManager::CancelWait(m_deathWait); }

// ---- the user's snake -----------------------------------------------------------------------

void PVEGame::CreatePlayer() {
    if (!m_started) return;
    // The request takes the same path as a key press, with the user's id naming the snake it is
    // for.
    GameManager::Instance().InputVKey(Game::Data::GameVKey::CreatePlayer, 0, m_mainPlayerId);
}

void PVEGame::RestartPlayer() {
    if (!m_started) return;
    if (onRestart) onRestart();
    GameManager& gm = GameManager::Instance();
    if (IsTimelimited()) {
        // A timed game gets its full limit back, and with m_frameIndex at 0 the next fixed step
        // enters frame 1.
        m_context->param.limitedTime = Game::Constants::TIME_LIMIT_MAX;
        m_frameIndex = 0;
        gm.resetMapLastFrameIndex();
    }
    gm.RestartGame();
    // The fresh record has to be registered before CreatePlayer asks for the snake; it also picks
    // up a skin or level changed since the last life.
    RegPlayerData();
    CreatePlayer();
}

void PVEGame::RegPlayerData() { RegisterUserRecord(m_mainPlayerId); }

void PVEGame::KeepUserAlive() {
    auto& gm = Game::GameManager::Instance();
    if (Game::Data::PlayerData* data = gm.getUserPlayerData()) {
        data->snakeData.invincible = true;
        // Each call sets the full 3600 again, so repeated calls keep it from running down.
        data->snakeData.invincibleSeconds = 3600;
    }
    if (auto* me = gm.getUserPlayer(); me && m_context) {
        const Game::Vec2 middle = m_context->mapSizeHalf;
        const Game::Vec2 p = me->Position();
        // Steers to the middle just from farther out than a quarter of the smaller half-size. With
        // halves of 40 and 30 the limit is 7.5: at distance 10 the snake is turned, at 5 it keeps
        // its direction.
        if (Game::Vec2::Distance(p, middle) > 0.25f * std::min(middle.x, middle.y))
            me->setDirection({middle.x - p.x, middle.y - p.y});
    }
}

void PVEGame::RegisterUserRecord(std::uint32_t playerId) {
    GameManager& gm = GameManager::Instance();
    // The user data is dereferenced directly, so it must exist by now; LoginModule stores it at
    // login.
    const UserData& user = *UserManager::Instance().MainUserData();
    std::shared_ptr<Game::Data::PlayerData> data = gm.NewPlayerData();
    data->id = playerId;
    data->userId = user.id;
    data->name = user.name;
    data->ai = 0;
    int skin = PrefsManager::getSkinId();
    if (!gm.skinCfg.HasSkin(skin)) {
        Debuger::LogWarning(LOG_TAG, "RegPlayerData() unknown skin {0}: skin 0 instead", skin);
        // The replacement also decides which levels are read below: they are those of skin 0, not
        // of the unknown skin.
        skin = 0;
    }
    data->snakeData.id = skin;
    data->snakeData.setCfg(gm.skinCfg.getSkinDataById(skin));
    data->snakeData.m_experience = Game::Constants::SNAKE_INIT_NODES;
    // Each of the four durations is 10 plus the level stored for this skin: level 3 gives 13.
    data->snakeData.MAGNET_CD_SECOND = 10.0f + static_cast<float>(PrefsManager::GetMagnetLevel(skin));
    data->snakeData.MAGNIFIER_CD_SECOND = 10.0f + static_cast<float>(PrefsManager::GetMagnifierLevel(skin));
    data->snakeData.MUL_CD_SECOND = 10.0f + static_cast<float>(PrefsManager::GetMulLevel(skin));
    data->snakeData.SPEEDUP_CD_SECOND = 10.0f + static_cast<float>(PrefsManager::GetSpeedUpLevel(skin));
    gm.RegPlayerData(std::move(data));
}

// ---- clock ----------------------------------------------------------------------------------

bool PVEGame::IsTimelimited() const { return m_context && m_context->param.mode == GameMode::TimelimitPVE; }

// A frame counts 0.02 seconds: with a limit of 60, frame 500 leaves 50. The cast drops the
// fraction, so at frame 2960 the remaining 0.8 reads as 0. An untimed game also returns 0, which
// is why CheckTimeEnd asks for the mode first.
int PVEGame::GetRemainTime() const {
    if (!IsTimelimited()) return 0;
    return static_cast<int>(static_cast<double>(m_context->param.limitedTime) -
                            0.02 * static_cast<double>(m_context->currentFrameIndex));
}

int PVEGame::GetElapsedTime() const {
    if (!m_context) return 0;
    return static_cast<int>(0.02 * static_cast<double>(m_context->currentFrameIndex));
}

// ---- fixed step -----------------------------------------------------------------------------

void PVEGame::FixedUpdate() {
    // The frame number stands still during a pause, so the arena gets the next number in sequence
    // when stepping resumes.
    if (m_pause) return;
    m_frameIndex += 1;
    GameManager::Instance().EnterFrame(m_frameIndex);
    // A death in this step paused the game: its reborn or settlement window comes from the
    // death, and a time-up now would open a second window over it.
    if (m_pause) return;
    CheckTimeEnd();
}

void PVEGame::CheckTimeEnd() {
    if (!IsTimelimited() || GetRemainTime() > 0) return;
    // Pausing before the handler keeps later fixed steps from announcing the same time-up again.
    m_pause = true;
    // The handler runs before the user's snake is released, the reverse of the order in Terminate.
    if (onGameEnd) onGameEnd();
    GameManager::Instance().SaveReleasePlayer(m_mainPlayerId);
}

// ---- events ---------------------------------------------------------------------------------

void PVEGame::OnVKey(int vkey, float arg) { GameManager::Instance().InputVKey(vkey, arg, m_mainPlayerId); }

void PVEGame::OnPlayerDie(std::uint32_t playerId) {
    if (playerId != m_mainPlayerId) return;
    // Set while EnterFrame is still running, so FixedUpdate sees it right after and skips the time
    // check.
    m_pause = true;
    Debuger::Log(LOG_TAG, "OnPlayerDie() the user's snake died at frame {0}", m_frameIndex);
    if (Engine::Camera* cam = Engine::Camera::main()) {
        if (GameCamera* gc = cam->gameObject()->GetComponent<GameCamera>()) gc->resetCameraSizeNow();
    }
    // At most one announcement is pending: a new death replaces the wait of an earlier one.
    CancelDeathWait();
    std::weak_ptr<bool> alive = m_alive;
    m_deathWait = WaitTimeManager::WaitTime(DEATH_WAIT_SECONDS, [this, alive] {
        // The flag is gone once the game is destroyed, and reads false while its destructor is
        // still running; both cases leave this untouched.
        if (alive.expired() || !*alive.lock()) return;
        // The handle is dropped before the handler runs, so a Stop or Terminate called from there
        // does not cancel the wait that is just being served.
        m_deathWait = {};
        if (onMainPlayerDie) {
            onMainPlayerDie();
        } else {
            Debuger::LogError(LOG_TAG, "OnPlayerDie() onMainPlayerDie == null!");
        }
    });
}

// This and the relays below drop an event that has no handler, whereas a missing death handler is
// logged as an error.
void PVEGame::OnPlayerRank(const RankList& list) {
    if (onPlayerRank) onPlayerRank(list);
}
void PVEGame::OnMyKillInfo(std::uint32_t killerId, std::uint32_t killedId) {
    if (onMyKillInfo) onMyKillInfo(killerId, killedId);
}
void PVEGame::OnMagnet(float seconds) {
    if (onMagnet) onMagnet(seconds);
}
void PVEGame::OnMagnifier(float seconds) {
    if (onMagnifier) onMagnifier(seconds);
}
void PVEGame::OnMul(float seconds) {
    if (onMul) onMul(seconds);
}
void PVEGame::OnSpeedUp(float seconds) {
    if (onSpeedUp) onSpeedUp(seconds);
}

}  // namespace Vermio::Module::PVE
