// PVEModule: the single-player business module ("PVEModule"). "Show" with a GameMode number
// starts a game of that mode and opens the in-game page; the screens reach the running game
// through GetCurrentGame().
//
// The home page hands over with EnterFromHome(mode): the lobby arena is released, one rendered
// frame passes (the lobby's views go back to their pools), then Show(mode).
#pragma once

#include <any>
#include <functional>
#include <memory>

#include "arena/data/GameDefine.h"
#include "module/BusinessModule.h"
#include "modules/PVE/PVEGame.h"

namespace Vermio::Module::PVE {

class PVEModule : public Tarn::Module::Framework::BusinessModule {
public:
    static constexpr const char* LOG_TAG = "PVEModule";
    static constexpr const char* NAME = "PVEModule";
    static constexpr const char* FULL_NAME = "Vermio.Module.PVEModule";
    static constexpr const char* GAME_PAGE = "PVE/UIPVEGamePage";

    PVEModule() : BusinessModule(NAME) {}
    ~PVEModule() override;

    void Show(std::any arg) override;  // arg: the boxed GameMode number
    // False when the arena could not be created (then no page opens and no game is kept).
    bool StartGame(Game::Data::GameMode mode);
    void StopGame();
    // Cleared when the game stops, whoever stops it.
    const std::shared_ptr<PVEGame>& GetCurrentGame() const { return m_game; }
    void Release() override;

    // The running module, or none (the screens' way to the current game).
    static PVEModule* Find();
    static std::shared_ptr<PVEGame> CurrentGame();
    // Registers the class with the module registry (the application's module list calls it).
    static void Register();
    // Home page -> game: release the lobby arena, wait one rendered frame, Show(mode).
    static void EnterFromHome(Game::Data::GameMode mode);

    // Opens the in-game page: the UI manager unless another opener is set (tests without screens).
    using PageOpener = std::function<void(const char* page)>;
    static void SetPageOpener(PageOpener opener);

private:
    void OnGameStopped(PVEGame* game);
    std::shared_ptr<PVEGame> m_game;
};

}  // namespace Vermio::Module::PVE
