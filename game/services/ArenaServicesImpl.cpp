/*
 * Connects the arena to the progression and sound layers by passing each call on to the object in
 * charge. Install registers one shared object with the game manager and RunningMode with the task
 * system, and Uninstall takes both back. Kill reports and sounds are dropped while their target
 * has no instance.
 */
#include "services/ArenaServicesImpl.h"

#include "arena/GameManager.h"
#include "arena/data/SnakeData.h"
#include "progression/GameTaskSystem.h"
#include "progression/UserManager.h"
#include "services/AudioChannels.h"

namespace Vermio {
namespace {
int RunningMode() {
    const Game::GameManager& manager = Game::GameManager::Instance();
    const Game::Data::GameContext* context = manager.Context();
    // Without a context no arena is running, and NO_GAME tells the task system so.
    return context ? static_cast<int>(context->param.mode) : GameTaskSystem::NO_GAME;
}
}  // namespace

ArenaServicesImpl& ArenaServicesImpl::Shared() {
    static ArenaServicesImpl shared;
    return shared;
}

void ArenaServicesImpl::Install() {
    Game::GameManager::Instance().SetServices(&Shared());
    GameTaskSystem::SetGameModeSource(&RunningMode);
}

void ArenaServicesImpl::Uninstall() {
    // The check avoids asking for a game manager that does not exist; the mode source is cleared
    // in either case.
    if (Game::GameManager::HasInstance()) Game::GameManager::Instance().SetServices(nullptr);
    GameTaskSystem::SetGameModeSource(nullptr);
}

void ArenaServicesImpl::AddUserCoins(int amount) { UserManager::Instance().AddCoins(amount); }

void ArenaServicesImpl::UpdateTaskKillSnakeInfo(const Game::Data::PlayerData& player, bool isFirstKill) {
    if (GameTaskSystem::instance) GameTaskSystem::instance->UpdateTaskKillSnakeInfo(player, isFirstKill);
}

void ArenaServicesImpl::PlayBGM() {
    if (AudioChannels::instance) AudioChannels::instance->playBGM();
}

void ArenaServicesImpl::StopBGM() {
    if (AudioChannels::instance) AudioChannels::instance->stopBGM();
}

void ArenaServicesImpl::PlayEat() {
    if (AudioChannels::instance) AudioChannels::instance->playEat();
}

void ArenaServicesImpl::PlayShutdown() {
    if (AudioChannels::instance) AudioChannels::instance->playShutdown();
}

}  // namespace Vermio
