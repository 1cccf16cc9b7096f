// PVPModule ("PVPModule"): this computer's side of local-network multiplayer. It owns the room
// view (PVPRoom) and the running game (PVPGame): "Show" opens a room, the room's start record
// starts a game, the game's end stops it and the room stays for another round.
#pragma once

#include <any>
#include <chrono>
#include <memory>

#include "Engine/Event.h"

#include "module/BusinessModule.h"
#include "modules/PVP/PVPGame.h"
#include "modules/PVP/PVPRoom.h"

namespace Vermio::Module::PVP {

class PVPModule : public Tarn::Module::Framework::BusinessModule {
public:
    static constexpr const char* LOG_TAG = "PVPModule";
    static constexpr const char* NAME = "PVPModule";
    static constexpr const char* FULL_NAME = "Vermio.Module.PVPModule";

    PVPModule() : BusinessModule(NAME) {}
    ~PVPModule() override;

    void Show(std::any arg) override;  // opens the room
    void Release() override;

    void OpenRoom();
    void CloseRoom();
    PVPRoom* GetRoom() const { return m_room.get(); }
    PVPGame* GetGame() const { return m_game.get(); }
    bool StartGame(const PVPStartParam& param);
    void StopGame();
    void StartLocalTest();

    // What a game started by this module uses (recording, desync output, test switches).
    static PVPGame::Options& GameOptions();
    static std::string& RoomBindAddress();  // the room client's local address
    static PVPModule* Find();
    static void Register();

private:
    // A lockstep game runs on the server's real-time frames: while a room is open, a frame clock
    // that runs ahead of real time (the fixed frame clock offscreen, headless) is held back to
    // it, so that a script's "wait 10s" is ten seconds of play. A clock that follows real time
    // is never slowed.
    void HoldToRealTime();
    void StopHolding();

    Engine::EventHandle m_hHold = 0;
    std::chrono::steady_clock::time_point m_wallStart{};
    float m_clockStart = 0;

    std::unique_ptr<PVPRoom> m_room;
    std::unique_ptr<PVPGame> m_game;
    std::unique_ptr<PVPGame> m_stopped;  // a game stopped from inside its own event, freed later
};

}  // namespace Vermio::Module::PVP
