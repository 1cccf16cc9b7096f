// HostModule ("HostModule"): hosts a local-network game on this computer. It starts and stops
// the in-app lockstep server and announces the room's address ("IP:port") through its module
// event "onStartServer" ("onCloseServer" when it stops). "Show" opens the host window.
//
// The host chooses the game: mode, seed and time limit travel to every player in the room's
// start record. The server's frames run at 25 a second with two client frames each, so the
// arena steps 50 times a second as in single-player games.
#pragma once

#include <any>
#include <string>

#include "arena/data/GameDefine.h"
#include "module/BusinessModule.h"
#include "proto/fsp.pb.h"

namespace Vermio::Module::PVP {

class HostModule : public Tarn::Module::Framework::BusinessModule {
public:
    static constexpr const char* LOG_TAG = "HostModule";
    static constexpr const char* NAME = "HostModule";
    static constexpr const char* FULL_NAME = "Vermio.Module.HostModule";
    static constexpr const char* HOST_WINDOW = "Host/UIHostWnd";
    static constexpr int SERVER_FRAME_MS = 40;          // 25 server frames a second...
    static constexpr int CLIENT_FRAMES_PER_SERVER = 2;  // ...make 50 arena steps a second
    // A joiner that never authenticates is dropped after this silence instead of holding the
    // game at its start for ever (the time-out is not turned off).
    static constexpr int SERVER_TIMEOUT_MS = 15000;

    static Game::Data::GameParam EndlessGame() {
        Game::Data::GameParam p;
        p.mode = Game::Data::GameMode::EndlessPVP;
        return p;
    }

    struct Settings {
        std::string bindAddress;  // "" or "0.0.0.0": every interface
        Game::Data::GameParam game = EndlessGame();
        bool randomSeed = true;  // each start draws game.randSeed from the system's entropy
        int minPlayers = 2;      // ready players a game waits for
    };

    HostModule();
    ~HostModule() override;            // closes a running server
    void Show(std::any arg) override;  // opens the host window
    void Release() override;

    bool StartServer();  // false when the server's sockets could not be opened
    void CloseServer();
    std::string GetRoomIP() const;
    int GetRoomPort() const;
    std::string RoomAddressText() const;  // "IP:port", "" while no server runs
    Tarn::Network::FSPLite::FSPParam GetFSPParam() const;

    static Settings& HostSettings();  // what the next StartServer uses
    static HostModule* Find();
    static void Register();
};

}  // namespace Vermio::Module::PVP
