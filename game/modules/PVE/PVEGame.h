// PVEGame: one single-player run against computer snakes, endless or time-limited. It creates
// the arena through the game manager, registers the user's record, forwards the controls'
// virtual keys, advances the arena by one frame index per fixed step of 0.02 s, pauses and
// resumes, ends time-limited games when the time is up, handles the user's death (one second
// later onMainPlayerDie) and re-raises the arena's events for the in-game screens. The screens
// decide when to pause, reborn, restart or stop; the game carries it out.
//
// Every subscription the game makes (arena events, controls, fixed step, the pending death
// wait) is its own and is undone by Stop, so a stopped game never hears a later game's arena.
// Depends on: GameManager, GameInput, GameCamera, MonoHelper, WaitTimeManager, PrefsManager and
// the logged-in user record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Event.h"
#include "Engine/Routine.h"
#include "arena/data/GameContext.h"
#include "arena/data/GameDefine.h"
#include "arena/data/SnakeData.h"

namespace Vermio::Game::Player {
class SnakePlayer;
}

namespace Vermio::Module::PVE {

class PVEGame : public std::enable_shared_from_this<PVEGame> {
public:
    static constexpr const char* LOG_TAG = "PVEGame";
    static constexpr float DEATH_WAIT_SECONDS = 1.0f;
    using RankList = std::vector<Game::Player::SnakePlayer*>;

    PVEGame();
    ~PVEGame();  // stops a running game
    PVEGame(const PVEGame&) = delete;
    PVEGame& operator=(const PVEGame&) = delete;

    // ---- lifecycle ----------------------------------------------------------------------
    // False (and nothing set up) when the game manager refuses the arena (one still runs).
    bool Start(const Game::Data::GameParam& param);
    void Stop();  // handlers, controls, fixed step and arena released; events cleared
    void Pause() { m_pause = true; }
    void Resume() { m_pause = false; }
    void Terminate();  // paused, the user's snake released, onGameEnd
    bool IsStarted() const { return m_started; }
    // Called at the end of Stop (the module forgets its stopped game). A game held by a
    // shared_ptr stays alive until Stop returns, whoever drops it meanwhile.
    std::function<void(PVEGame&)> onStopped;

    // ---- the user's snake ---------------------------------------------------------------
    void CreatePlayer();
    void RebornPlayer() { CreatePlayer(); }
    void RestartPlayer();  // fresh record, clock back to 300 s in time-limited games
    void RegPlayerData();
    // The logged-in user's record as a single-player game registers it (selected skin, power-ups
    // lengthened by its upgrade levels), under `playerId`; also used by vermio --arena.
    static void RegisterUserRecord(std::uint32_t playerId);
    // A test aid for runs that must last (benchmarks, a scripted whole timed game), called every
    // frame: the user's snake stays invincible (the flag alone runs out inside the next step) and
    // is turned back towards the middle before it reaches the border, which kills even an
    // invincible snake.
    void KeepUserAlive();

    // ---- clock --------------------------------------------------------------------------
    bool IsTimelimited() const;
    int GetRemainTime() const;   // whole seconds left (time-limited), else 0
    int GetElapsedTime() const;  // whole seconds since frame 0

    // ---- input and the arena's events ---------------------------------------------------
    void OnVKey(int vkey, float arg);
    void OnPlayerDie(std::uint32_t playerId);
    void OnPlayerRank(const RankList& list);
    void OnMyKillInfo(std::uint32_t killerId, std::uint32_t killedId);
    void OnMagnet(float seconds);
    void OnMagnifier(float seconds);
    void OnMul(float seconds);
    void OnSpeedUp(float seconds);
    void FixedUpdate();  // the fixed-step listener

    // ---- events for the screens ---------------------------------------------------------
    Engine::Event<> onMainPlayerDie;
    Engine::Event<> onGameEnd;
    Engine::Event<std::uint32_t, std::uint32_t> onMyKillInfo;  // killer id, killed id
    Engine::Event<> onRestart;
    Engine::Event<float> onMagnet;
    Engine::Event<float> onMagnifier;
    Engine::Event<float> onMul;
    Engine::Event<float> onSpeedUp;
    Engine::Event<const RankList&> onPlayerRank;

    // ---- state (the screens set m_pause directly, as Pause and Resume do) ---------------
    std::uint32_t m_mainPlayerId;
    int m_frameIndex = 0;
    bool m_pause = false;
    Game::Data::GameContext* m_context = nullptr;
    bool DeathPending() const { return static_cast<bool>(m_deathWait); }

private:
    void CheckTimeEnd();
    void CancelDeathWait();
    void DetachArena();

    bool m_started = false;
    Engine::RoutineHandle m_deathWait{};
    Engine::EventHandle m_hDie = 0, m_hRank = 0, m_hKill = 0, m_hMagnet = 0, m_hMagnifier = 0, m_hMul = 0,
                        m_hSpeedUp = 0, m_hInput = 0, m_hFixed = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // guards the death callback
};

}  // namespace Vermio::Module::PVE
