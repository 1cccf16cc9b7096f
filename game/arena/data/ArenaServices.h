// IArenaServices: what the arena asks of the layers above it (progression, tasks, sound).
// The arena holds one implementation through GameManager::SetServices; the default does
// nothing, so the simulation runs (and is tested) without progression, tasks or audio.
// Calls arrive on the main thread, from inside the arena step.
#pragma once

#include <chrono>

namespace Vermio::Game::Data {
class PlayerData;
}

namespace Vermio {

class IArenaServices {
public:
    virtual ~IArenaServices() = default;

    // ---- Progression ---------------------------------------------------------------------
    // The user's snake ate a coin item: add `amount` to the user's coin balance and store it
    // at once (PrefsManager.setCoins(current + amount)).
    virtual void AddUserCoins(int amount) { (void)amount; }

    // ---- Tasks ---------------------------------------------------------------------------
    // The user's snake was credited with a kill (GameTaskSystem.UpdateTaskKillSnakeInfo).
    // `player` holds the updated kill counters; `isFirstKill` is true for the game's first hit.
    virtual void UpdateTaskKillSnakeInfo(const Game::Data::PlayerData& player, bool isFirstKill) {
        (void)player;
        (void)isFirstKill;
    }

    // ---- Sound (AudioChannels) -----------------------------------------------------------
    virtual void PlayBGM() {}       // background music of a game (not the lobby or warm-up)
    virtual void StopBGM() {}       // the game is released
    virtual void PlayEat() {}       // the user's snake ate an item
    virtual void PlayShutdown() {}  // the user's snake died

    // ---- Clock ---------------------------------------------------------------------------
    // Wall-clock seconds for kill streaks in single-player games (multiplayer arenas use arena
    // time instead). Tests replace it with a virtual clock.
    virtual double WallClockSeconds() {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
};

}  // namespace Vermio
