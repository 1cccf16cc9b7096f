// vermio --host / --join HOST:PORT: a local-network multiplayer game from the command line,
// without the room screens. --host starts the lockstep server on this computer, prints
// "ROOM host:port" and joins its own room; --join joins another computer's room. With --ready
// the player declares ready as soon as it is in the room; the room starts the game when every
// player (at least two) is ready. The snake is created at the round's start and reborn a second
// after each death; the program ends when the game has ended (after "PVP final frame N hash H").
// Usable with --headless and --script (scripted steering and boosts).
// --find-room S joins the first room heard announced on the local network within S seconds
// (a host announces with --host --announce, to the broadcast address of the setting).
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "AppMode.h"
#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/Canvas.h"
#include "Engine/Component.h"
#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "modules/PVP/HostModule.h"
#include "modules/PVP/PVPModule.h"
#include "modules/PVP/RoomAnnouncer.h"
#include "network/IPUtils.h"
#include "network/KCPProxy.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"

namespace Vermio::App {

namespace {

using Module::PVP::HostModule;
using Module::PVP::PVPModule;
using Module::PVP::PVPRoom;
using Module::PVP::RoomAnnouncer;
using Module::PVP::RoomListener;

struct PvpFlags {
    bool host = false;
    bool join = false;
    std::string joinIp;
    int joinPort = 0;
    int findSeconds = 0;  // --find-room
    bool announce = false;
    bool ready = false;
} g_flags;

std::unique_ptr<HostModule> g_host;
std::unique_ptr<PVPModule> g_pvp;
std::unique_ptr<RoomAnnouncer> g_announcer;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Declares ready once in the room, watches the game, ends the program after it.
class PvpDriver : public Engine::Component {
public:
    void Update() override {
        PVPRoom* room = g_pvp ? g_pvp->GetRoom() : nullptr;
        if (room && g_flags.ready && room->IsInRoom() && !room->IsReady() && !m_readySent && !m_played) {
            m_readySent = true;
            room->RoomReady();
        }
        if (g_pvp && g_pvp->GetGame()) {
            m_played = true;
            // A running game takes nobody new: the room is no longer offered.
            if (g_announcer) g_announcer->Stop();
            return;
        }
        if (g_announcer) g_announcer->Tick(SteadySeconds());
        if (!m_played) return;
        // The host's server keeps answering a moment longer, so that every player's last frames
        // and the game's result reach it before the server goes.
        if (!m_endAt) m_endAt = std::chrono::steady_clock::now();
        const auto linger = std::chrono::seconds(g_host ? 3 : 0);
        if (std::chrono::steady_clock::now() - *m_endAt >= linger) Engine::Application::Quit();
    }

    void OnDestroy() override {
        g_announcer.reset();
        g_pvp.reset();
        // The server's thread must end before the process's statics go.
        if (g_host) g_host->CloseServer();
        g_host.reset();
    }

private:
    bool m_readySent = false;
    bool m_played = false;
    std::optional<std::chrono::steady_clock::time_point> m_endAt;
};

// Listens on the announcement port until a room is heard or the time is up; the first room heard
// is the one joined.
bool FindRoom(std::string& ip, int& port) {
    RoomListener listener;
    const int announcePort = RoomAnnouncer::AnnouncePort();
    if (!listener.Start()) {
        std::fprintf(stderr, "vermio: --find-room: cannot listen for rooms on port %d\n", announcePort);
        return false;
    }
    Engine::Log::Info("Vermio::PVP looking for rooms announced on port " + std::to_string(announcePort) + " for " +
                      std::to_string(g_flags.findSeconds) + " s");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(g_flags.findSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        listener.Poll(SteadySeconds());
        if (!listener.Rooms().empty()) {
            const Module::PVP::FoundRoom& room = listener.Rooms().front();
            Engine::Log::Info("Vermio::PVP found room " + room.address + " \"" + room.name + "\"");
            return PVPRoom::ParseAddress(room.address, ip, port).empty();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "vermio: --find-room: no room announced on port %d within %d s\n", announcePort,
                 g_flags.findSeconds);
    return false;
}

bool StartPvp() {
    if (g_flags.findSeconds > 0 && (g_flags.host || g_flags.join)) {
        std::fprintf(stderr, "vermio: --find-room finds the room to join: it goes with neither --host nor --join\n");
        return false;
    }
    if (g_flags.announce && !g_flags.host) {
        std::fprintf(stderr, "vermio: --announce announces a hosted room: it needs --host\n");
        return false;
    }
    // Other programs follow the game by its lines (ROOM, the final hash): one line, one write.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PrepareArenaPlay();
    if (!Game::GameManager::Instance().LoadConfigTables()) return false;

    std::string ip = g_flags.joinIp;
    int port = g_flags.joinPort;
    if (g_flags.findSeconds > 0 && !FindRoom(ip, port)) return false;

    PVPModule::GameOptions().autoReborn = true;
    g_pvp = std::make_unique<PVPModule>();
    g_pvp->OpenRoom();
    // A start that fails ends the modules now: left to the process's exit, they would outlive the
    // engine objects they release.
    const auto fail = [] {
        g_announcer.reset();
        g_pvp.reset();
        if (g_host) g_host->CloseServer();
        g_host.reset();
        return false;
    };
    if (g_flags.host) {
        g_host = std::make_unique<HostModule>();
        if (!g_host->StartServer()) return fail();
        const std::string room = g_host->RoomAddressText();
        std::printf("ROOM %s\n", room.c_str());
        std::fflush(stdout);
        if (!PVPRoom::ParseAddress(room, ip, port).empty()) return fail();
        if (g_flags.announce) {
            const auto& user = UserManager::Instance().MainUserData();
            g_announcer = std::make_unique<RoomAnnouncer>();
            g_announcer->Start(room, user ? user->name : std::string());
        }
    }
    if (!g_pvp->GetRoom()->JoinRoom(ip, port)) return fail();
    // The controls (joystick, boost button) live on a screen canvas.
    Engine::GameObject* canvas = Engine::GameObject::Create("PvpCanvas");
    canvas->AddComponent<Engine::Canvas>()->sortingOrder = 5;
    Engine::GameObject::Create("PvpMode")->AddComponent<PvpDriver>();
    Engine::Log::Info("Vermio::PVP joining the room at " + ip + ":" + std::to_string(port));
    return true;
}

bool ParseUint(std::string_view v, std::uint32_t& out, std::uint32_t lo, std::uint32_t hi) {
    std::uint64_t value = 0;
    if (v.empty() || v.size() > 10) return false;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value < lo || value > hi) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// LOSS[,REORDER[,SEED]]: percentages 0-90 of this client's lockstep datagrams lost (each way)
// and held back behind the next one; the seed makes the pattern of one run repeatable.
bool ParseLink(std::string_view v, Tarn::Network::LinkConditions& link) {
    std::uint32_t values[3] = {0, 0, 1};
    const std::uint32_t max[3] = {90, 90, 0xFFFFFFFFu};
    int n = 0;
    while (n < 3) {
        const std::size_t comma = v.find(',');
        if (!ParseUint(v.substr(0, comma), values[n], 0, max[n])) return false;
        ++n;
        if (comma == std::string_view::npos) break;
        v.remove_prefix(comma + 1);
        if (n == 3) return false;
    }
    link.sendLossPercent = link.recvLossPercent = static_cast<int>(values[0]);
    link.reorderPercent = static_cast<int>(values[1]);
    link.seed = values[2];
    return true;
}

}  // namespace

Mode PvpMode() {
    return {
        .name = "pvp",
        .flags = {{"--host", "", "host a local-network game: start the server, print ROOM host:port, join it",
                   [](std::string_view) { return g_flags.host = true; }},
                  {"--join", "HOST:PORT", "join the room at HOST:PORT",
                   [](std::string_view v) {
                       const std::string error =
                           PVPRoom::ParseAddress(std::string(v), g_flags.joinIp, g_flags.joinPort);
                       if (!error.empty())
                           std::fprintf(stderr, "vermio: --join %s: %s\n", std::string(v).c_str(), error.c_str());
                       return g_flags.join = error.empty();
                   }},
                  {"--find-room", "S",
                   "join the first room announced on the local network within S seconds (1-600); exit 1 when "
                   "none is heard",
                   [](std::string_view v) {
                       std::uint32_t s = 0;
                       if (!ParseUint(v, s, 1, 600)) return false;
                       g_flags.findSeconds = static_cast<int>(s);
                       return true;
                   }},
                  {"--announce", "",
                   "with --host: announce the room on the broadcast address of the setting \"broadcastAddress\" "
                   "until the game starts",
                   [](std::string_view) { return g_flags.announce = true; }},
                  {"--min-players", "N", "with --host: the room starts a game once N players (2-31) are ready",
                   [](std::string_view v) {
                       std::uint32_t n = 0;
                       if (!ParseUint(v, n, 2, 31)) return false;
                       HostModule::HostSettings().minPlayers = static_cast<int>(n);
                       return true;
                   }},
                  {"--measure-input", "",
                   "log each own key's delay until the arena applies it, and a summary at the game's end",
                   [](std::string_view) { return PVPModule::GameOptions().measureInput = true; }},
                  {"--ready", "", "with --host or --join: declare ready as soon as the room is joined",
                   [](std::string_view) { return g_flags.ready = true; }},
                  {"--bind", "ADDR", "with --host or --join: the local IPv4 address to use (default: every interface)",
                   [](std::string_view v) {
                       const auto a = Tarn::Network::IPAddress::Parse(v);
                       PVPModule::RoomBindAddress() = std::string(v);
                       HostModule::HostSettings().bindAddress = std::string(v);
                       return a.Family() == Tarn::Network::AddressFamily::IPv4;
                   }},
                  {"--mode", "endless|timed", "with --host: the game's mode (default endless)",
                   [](std::string_view v) {
                       // Also the room that the host window starts (vermio --multiplayer).
                       HostModule::HostSettings().game.mode =
                           v == "timed" ? Game::Data::GameMode::TimelimitPVP : Game::Data::GameMode::EndlessPVP;
                       return v == "timed" || v == "endless";
                   }},
                  {"--time-limit", "S", "with --host --mode timed: seconds of play, 10-3600 (default 300)",
                   [](std::string_view v) {
                       std::uint32_t s = 0;
                       if (!ParseUint(v, s, 10, 3600)) return false;
                       HostModule::HostSettings().game.limitedTime = static_cast<int>(s);
                       return true;
                   }},
                  {"--game-seed", "N", "with --host: the arena's seed, 0-2147483647 (default: random)",
                   [](std::string_view v) {
                       std::uint32_t seed = 0;
                       if (!ParseUint(v, seed, 0, 0x7FFFFFFF)) return false;
                       HostModule::HostSettings().randomSeed = false;
                       HostModule::HostSettings().game.randSeed = static_cast<int>(seed);
                       return true;
                   }},
                  {"--record", "FILE", "with --host or --join: write the game's executed frames as an arena-run script",
                   [](std::string_view v) {
                       PVPModule::GameOptions().recordPath = std::string(v);
                       return !v.empty();
                   }},
                  {"--desync-dir", "DIR", "where a detected desync writes its arena-run script (default: here)",
                   [](std::string_view v) {
                       PVPModule::GameOptions().desyncDir = std::string(v);
                       return !v.empty();
                   }},
                  {"--debug-link", "LOSS[,REORDER[,SEED]]",
                   "testing bad networks: lose LOSS % of this client's lockstep datagrams each way and hold back "
                   "REORDER % (0-90)",
                   [](std::string_view v) { return ParseLink(v, PVPModule::GameOptions().link); }},
                  {"--debug-perturb", "FRAME", "debugging desync detection: change this computer's arena at FRAME",
                   [](std::string_view v) {
                       std::uint32_t f = 0;
                       if (!ParseUint(v, f, 1, 100000000)) return false;
                       PVPModule::GameOptions().perturbAtFrame = static_cast<int>(f);
                       return true;
                   }}},
        .chosen = [] { return g_flags.host || g_flags.join || g_flags.findSeconds > 0; },
        .start = StartPvp,
        .fallback = false,
    };
}

}  // namespace Vermio::App
