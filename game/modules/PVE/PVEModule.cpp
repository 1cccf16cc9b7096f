/*
 * Keeps one single-player game in m_game and binds its life to the module. Show checks the mode
 * and hands it to StartGame, which stores a game only after its Start succeeded and then opens the
 * page. The end comes back through the game's onStopped callback, so the pointer is dropped also
 * when a screen stops the game itself.
 */
#include "modules/PVE/PVEModule.h"

#include "Engine/Routine.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "module/ModuleManager.h"
#include "runtime/Debuger.h"
#include "runtime/MonoHelper.h"
#include "ui/UIManager.h"

namespace Vermio::Module::PVE {

using Tarn::Debuger;
using Tarn::Module::Framework::ModuleManager;
using Tarn::Module::Framework::ModuleRegistry;

namespace {

PVEModule::PageOpener& Opener() {
    static PVEModule::PageOpener opener;
    return opener;
}

Engine::Routine ShowAfterOneFrame(int mode) {
    co_await Engine::NextFrame{};
    ModuleManager::Instance().ShowModule(PVEModule::NAME, mode);
}

}  // namespace

PVEModule::~PVEModule() {
    // The callback captures this; a game still held by a screen could otherwise call into a
    // destroyed module.
    if (m_game) m_game->onStopped = nullptr;
}

void PVEModule::SetPageOpener(PageOpener opener) { Opener() = std::move(opener); }

void PVEModule::Register() { ModuleRegistry::Register<PVEModule>(FULL_NAME); }

PVEModule* PVEModule::Find() {
    if (!ModuleManager::HasInstance()) return nullptr;
    return ModuleManager::Instance().GetModule<PVEModule>(NAME);
}

std::shared_ptr<PVEGame> PVEModule::CurrentGame() {
    PVEModule* module = Find();
    return module ? module->GetCurrentGame() : nullptr;
}

void PVEModule::Show(std::any arg) {
    BusinessModule::Show(arg);
    const std::optional<int> mode = Tarn::AnyAs<int>(arg);
    if (!mode || (*mode != static_cast<int>(Game::Data::GameMode::EndlessPVE) &&
                  *mode != static_cast<int>(Game::Data::GameMode::TimelimitPVE))) {
        Debuger::LogError(LOG_TAG, "Show() not a single-player mode: {0}", Tarn::AnyToText(arg));
        return;
    }
    StartGame(static_cast<Game::Data::GameMode>(*mode));
}

bool PVEModule::StartGame(Game::Data::GameMode mode) {
    Game::Data::GameParam param;
    param.mode = mode;
    param.limitedTime = Game::Constants::TIME_LIMIT_MAX;
    auto game = std::make_shared<PVEGame>();
    if (!game->Start(param)) return false;
    // Replacing m_game may destroy the earlier game, whose destructor can stop it; without its
    // callback it cannot reach OnGameStopped meanwhile.
    if (m_game) m_game->onStopped = nullptr;
    m_game = std::move(game);
    m_game->onStopped = [this](PVEGame& stopped) { OnGameStopped(&stopped); };
    if (Opener()) {
        Opener()(GAME_PAGE);
    } else {
        Tarn::UI::Framework::UIManager::Instance().OpenPage(GAME_PAGE);
    }
    return true;
}

void PVEModule::OnGameStopped(PVEGame* game) {
    // Only the stored game may clear the pointer, not one that was already replaced.
    if (m_game.get() != game) return;
    m_game->onStopped = nullptr;
    m_game.reset();
}

void PVEModule::StopGame() {
    if (!m_game) return;
    // Stop calls onStopped, which resets m_game in mid-call; this second owner keeps the game
    // alive until the function ends.
    const std::shared_ptr<PVEGame> game = m_game;
    game->Stop();
    m_game.reset();
}

void PVEModule::Release() {
    StopGame();
    BusinessModule::Release();
}

void PVEModule::EnterFromHome(Game::Data::GameMode mode) {
    // The release comes first because a game's Start is refused while another arena runs.
    Game::GameManager::Instance().ReleaseGame();
    Tarn::MonoHelper::StartCoroutine(ShowAfterOneFrame(static_cast<int>(mode)));
}

}  // namespace Vermio::Module::PVE
