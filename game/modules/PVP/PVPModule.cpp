/*
 * Ties a network room, a lockstep game and the frame clock to the life of one module. The room's
 * start notification runs StartGame, and the game's end event leads back to StopGame, which tells
 * the host module to restart. An update listener, present from OpenRoom until the room is closed
 * or the module released, sleeps whenever the engine clock leads the wall clock. The static
 * options and bind address are read when a game starts or a room is built, so they must be set
 * before that.
 */
#include "modules/PVP/PVPModule.h"

#include <thread>

#include "Engine/Time.h"

#include "module/ModuleManager.h"
#include "modules/PVP/HostModule.h"
#include "progression/UserManager.h"
#include "runtime/Debuger.h"
#include "runtime/MonoHelper.h"
#include "ui/UIManager.h"

namespace Vermio::Module::PVP {

using Tarn::Debuger;
using Tarn::Module::Framework::ModuleManager;
using Tarn::Module::Framework::ModuleRegistry;

// Stops the game directly instead of through StopGame, so no restart message goes out during
// destruction. After Release this finds nothing left to stop.
PVPModule::~PVPModule() {
    if (m_game) m_game->Stop();
    if (m_room) m_room->Release();
    StopHolding();
}

PVPGame::Options& PVPModule::GameOptions() {
    static PVPGame::Options options;
    return options;
}

std::string& PVPModule::RoomBindAddress() {
    static std::string address = "0.0.0.0";
    return address;
}

void PVPModule::Register() { ModuleRegistry::Register<PVPModule>(FULL_NAME); }

PVPModule* PVPModule::Find() {
    if (!ModuleManager::HasInstance()) return nullptr;
    return ModuleManager::Instance().GetModule<PVPModule>(NAME);
}

void PVPModule::Show(std::any arg) {
    BusinessModule::Show(arg);
    OpenRoom();
}

void PVPModule::Release() {
    StopGame();
    if (m_room) m_room->Release();
    m_room.reset();
    StopHolding();
    BusinessModule::Release();
}

void PVPModule::OpenRoom() {
    // A second Show while a room is open keeps that room and adds no second start subscription.
    if (m_room) return;
    m_room = std::make_unique<PVPRoom>(RoomBindAddress());
    m_room->Create();
    m_room->onNotifyGameStart.Add([this](const PVPStartParam& param) { StartGame(param); });
    if (m_hHold == 0) {
        m_wallStart = std::chrono::steady_clock::now();
        m_clockStart = Engine::Time::unscaledTime();
        m_hHold = Tarn::MonoHelper::AddUpdateListener([this] { HoldToRealTime(); });
    }
}

void PVPModule::HoldToRealTime() {
    using namespace std::chrono;
    const auto wall = steady_clock::now();
    const duration<double> clock(static_cast<double>(Engine::Time::unscaledTime() - m_clockStart));
    // Lead of the engine clock since the common start point: 0.50 s of clock against 0.48 s of
    // wall time gives 20 ms of sleep.
    const auto ahead = duration_cast<steady_clock::duration>(clock) - (wall - m_wallStart);
    if (ahead <= steady_clock::duration::zero()) {
        // Behind (a slow frame): start again from here instead of running fast to catch up.
        m_wallStart = wall;
        m_clockStart = Engine::Time::unscaledTime();
        return;
    }
    // The cap bounds one pause. The start points stay put, so any remaining lead is slept off in
    // later updates.
    std::this_thread::sleep_for(std::min<steady_clock::duration>(ahead, milliseconds(250)));
}

void PVPModule::StopHolding() {
    if (m_hHold != 0 && Tarn::MonoHelper::HasInstance()) Tarn::MonoHelper::RemoveUpdateListener(m_hHold);
    m_hHold = 0;
}

void PVPModule::CloseRoom() {
    // Freed after the page change: the closing room page still ends its subscriptions to it.
    const std::unique_ptr<PVPRoom> room = std::move(m_room);
    if (room) room->Release();
    StopHolding();
    if (Tarn::UI::Framework::UIManager::HasInstance()) Tarn::UI::Framework::UIManager::Instance().GoBackPage();
}

bool PVPModule::StartGame(const PVPStartParam& param) {
    if (m_game) {
        Debuger::LogWarning(LOG_TAG, "StartGame() a game is running: the new start record is ignored");
        return false;
    }
    const std::uint32_t userId =
        UserManager::Instance().MainUserData() ? UserManager::Instance().MainUserData()->id : 0;
    auto game = std::make_unique<PVPGame>();
    if (!game->Start(param, userId, GameOptions())) return false;
    // m_game is set only after Start succeeded; a failed start destroys the local object and
    // leaves the module free for another try.
    m_game = std::move(game);
    m_game->onGameEnd.Add([this] { StopGame(); });
    return true;
}

void PVPModule::StopGame() {
    if (!m_game) return;
    // Stopped from inside the game's own event: the object lives until the next stop.
    m_stopped = std::move(m_game);
    // m_game is already null here, so a nested StopGame returns at once.
    m_stopped->Stop();
    if (ModuleManager::HasInstance()) ModuleManager::Instance().SendMessage(HostModule::NAME, "ReStart", {});
}

void PVPModule::StartLocalTest() {
    PVPStartParam param;
    param.gameParam.mapData.id = 0;
    param.gameParam.mode = Game::Data::GameMode::EndlessPVP;
    // The local flag lets this one-player game start without a room.
    param.fspParam.set_uselocal(true);
    param.fspParam.set_sid(1);
    Game::Data::PlayerData player;
    player.id = 1;
    player.userId = UserManager::Instance().MainUserData() ? UserManager::Instance().MainUserData()->id : 0;
    param.players.push_back(player);
    StartGame(param);
}

}  // namespace Vermio::Module::PVP
