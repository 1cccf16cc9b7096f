// ArenaServicesImpl: what the arena asks of the layers above it, answered by the progression
// layer: coins of a coin item credited to the logged-in user (and stored), kills reported to the
// task system, and the arena's sounds and music through the sound service. Install() hands it to
// the game manager and lets the task system read the running arena's mode.
#pragma once

#include "arena/data/ArenaServices.h"

namespace Vermio {

class ArenaServicesImpl : public IArenaServices {
public:
    static ArenaServicesImpl& Shared();
    static void Install();    // GameManager::SetServices(&Shared()) and the task system's mode source
    static void Uninstall();  // back to the do-nothing services

    void AddUserCoins(int amount) override;
    void UpdateTaskKillSnakeInfo(const Game::Data::PlayerData& player, bool isFirstKill) override;
    void PlayBGM() override;
    void StopBGM() override;
    void PlayEat() override;
    void PlayShutdown() override;
};

}  // namespace Vermio
