/*
 * Controls the one lockstep server of the process for the host's screens. StartServer configures
 * and starts it if needed, puts the game parameters into its room and raises onStartServer with
 * the address; CloseServer is the counterpart. The getters read from the server itself and return
 * empty values when it does not exist, so the module keeps no copy of its state.
 */
#include "modules/PVP/HostModule.h"

#include <random>

#include "module/ModuleManager.h"
#include "modules/PVP/PVPRecords.h"
#include "network/IPUtils.h"
#include "network/lockstep/FSPRoom.h"
#include "network/lockstep/FSPServer.h"
#include "runtime/Debuger.h"
#include "ui/UIManager.h"

namespace Vermio::Module::PVP {

using Tarn::Debuger;
using Tarn::Module::Framework::ModuleManager;
using Tarn::Module::Framework::ModuleRegistry;
using Tarn::Network::FSPLite::Server::FSPServer;

HostModule::HostModule() : BusinessModule(NAME) {
    Event("onStartServer");
    Event("onCloseServer");
}

HostModule::~HostModule() {
    // HasInstance is asked first so that tearing down the module does not create a server just to
    // close it.
    if (FSPServer::HasInstance() && FSPServer::Instance().IsRunning()) FSPServer::Instance().Close();
}

HostModule::Settings& HostModule::HostSettings() {
    static Settings settings;
    return settings;
}

void HostModule::Register() { ModuleRegistry::Register<HostModule>(FULL_NAME); }

HostModule* HostModule::Find() {
    if (!ModuleManager::HasInstance()) return nullptr;
    return ModuleManager::Instance().GetModule<HostModule>(NAME);
}

void HostModule::Show(std::any arg) {
    BusinessModule::Show(arg);
    if (Tarn::UI::Framework::UIManager::HasInstance())
        Tarn::UI::Framework::UIManager::Instance().OpenWindow(HOST_WINDOW);
}

void HostModule::Release() {
    CloseServer();
    BusinessModule::Release();
}

bool HostModule::StartServer() {
    FSPServer& server = FSPServer::Instance();
    const Settings& settings = HostSettings();
    // A server that already runs keeps its address and timing; only the room's game parameters and
    // player minimum below are renewed.
    if (!server.IsRunning()) {
        const auto bind = Tarn::Network::IPAddress::Parse(settings.bindAddress);
        if (!bind.IsNone()) server.SetBindAddress(bind);
        server.SetFrameInterval(SERVER_FRAME_MS, CLIENT_FRAMES_PER_SERVER);
        server.SetServerTimeout(SERVER_TIMEOUT_MS);
        if (!server.Start(0)) {
            Debuger::LogError(LOG_TAG, "StartServer() the lockstep server could not start");
            return false;
        }
    }
    // Works on a copy, so the drawn seed and a corrected mode do not change the host's settings.
    Game::Data::GameParam game = settings.game;
    // The mask clears the top bit, so the seed is never negative: 0xFFFFFFFF becomes 2147483647.
    if (settings.randomSeed) game.randSeed = static_cast<int>(std::random_device{}() & 0x7FFFFFFF);
    if (Game::Data::IsSinglePlayer(game.mode)) game.mode = Game::Data::GameMode::EndlessPVP;
    if (server.Room() != nullptr) {
        server.Room()->SetCustomGameParam(EncodeGameParam(game));
        server.Room()->SetMinPlayers(settings.minPlayers);
    }
    const std::string address = RoomAddressText();
    Debuger::Log(LOG_TAG, "StartServer() " + address);
    Event("onStartServer").Invoke(std::any(address));
    return true;
}

void HostModule::CloseServer() {
    // Returning here keeps onCloseServer to real stops: Release after an earlier CloseServer
    // raises no second event.
    if (!FSPServer::HasInstance() || !FSPServer::Instance().IsRunning()) return;
    FSPServer::Instance().Close();
    Event("onCloseServer").Invoke(std::any());
}

std::string HostModule::GetRoomIP() const { return FSPServer::HasInstance() ? FSPServer::Instance().RoomIP() : ""; }
int HostModule::GetRoomPort() const { return FSPServer::HasInstance() ? FSPServer::Instance().RoomPort() : 0; }

std::string HostModule::RoomAddressText() const {
    const int port = GetRoomPort();
    // Without a port there is no room to join, so the text stays empty instead of ending in ":0".
    if (port <= 0) return {};
    std::string ip = GetRoomIP();
    // No LAN address: the room is still reachable on this computer.
    if (ip.empty()) ip = "127.0.0.1";
    return ip + ":" + std::to_string(port);
}

Tarn::Network::FSPLite::FSPParam HostModule::GetFSPParam() const {
    return FSPServer::HasInstance() ? FSPServer::Instance().GetParam() : Tarn::Network::FSPLite::FSPParam{};
}

}  // namespace Vermio::Module::PVP
