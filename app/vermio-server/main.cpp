// vermio-server: hosts a lockstep game on a desktop. Starts an FSPServer (room and lockstep
// socket), prints "ROOM host:port" (the room's remote-call address) on standard output as soon
// as it listens, and runs until SIGINT or SIGTERM. Log lines go to standard error. The game's
// seed, mode and time limit travel to every player in the room's start record.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pthread.h>

#include <random>

#include "Engine/Log.h"
#include "network/IPUtils.h"
#include "network/PBSerializer.h"
#include "network/lockstep/FSPRoom.h"
#include "network/lockstep/FSPServer.h"
#include "proto/arena.pb.h"
#include "runtime/Debuger.h"

namespace {

using Tarn::Network::IPAddress;
using Tarn::Network::IPUtils;
using Tarn::Network::FSPLite::Server::FSPServer;

constexpr const char* USAGE =
    "Usage: vermio-server [options]\n"
    "Hosts a Vermio local-network game: a room for players to join and the lockstep server.\n"
    "Prints \"ROOM host:port\" (the room's address) once listening; stops on SIGINT or SIGTERM.\n"
    "\n"
    "  --bind ADDR        local IPv4 address to listen on (default: all interfaces)\n"
    "  --room-port P      port of the room (default: chosen by the system)\n"
    "  --frame-ms MS      milliseconds between server frames, 1-1000 (default: 40, the game's 50 steps\n"
    "                     a second with two client frames each)\n"
    "  --timeout-ms MS    silence after which a player counts as lost, 0 = never (default: 15000)\n"
    "  --seed N           the arena's seed, 0-2147483647 (default: random)\n"
    "  --mode MODE        endless or timed (default: endless)\n"
    "  --time-limit S     seconds of a timed game, 10-3600 (default: 300)\n"
    "  --min-players N    players a game waits for, 2-31 (default: 2)\n"
    "  --quiet            log warnings and errors only\n"
    "  --help             show this text\n";

// The game's own pace, as the host screen runs it: 25 server frames a second, two client frames
// each, 50 arena steps a second (the lockstep layer's default of 15 would give 30).
constexpr int GAME_FRAME_MS = 40;
constexpr int GAME_CLIENT_FRAMES = 2;

struct Options {
    IPAddress bind;
    int roomPort = 0;
    int frameMs = GAME_FRAME_MS;
    int timeoutMs = 15000;
    std::optional<int> seed;
    bool timed = false;
    int timeLimit = 300;
    int minPlayers = 2;
    bool quiet = false;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "vermio-server: %s\nTry 'vermio-server --help'.\n", message.c_str());
    return 2;
}

bool ParseInt(std::string_view text, long min, long max, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const std::string copy(text);
    errno = 0;
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (errno != 0 || end == copy.c_str() || *end != '\0' || value < min || value > max) return false;
    out = static_cast<int>(value);
    return true;
}

// 0: parsed; 1: --help shown; 2: bad command line (message printed).
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 1;
        }
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        const bool takesValue = arg == "--bind" || arg == "--room-port" || arg == "--frame-ms" ||
                                arg == "--timeout-ms" || arg == "--seed" || arg == "--mode" || arg == "--time-limit" ||
                                arg == "--min-players";
        if (!takesValue) return Fail("unknown option '" + std::string(arg) + "'");
        if (i + 1 >= argc) return Fail("option '" + std::string(arg) + "' needs a value");
        const std::string_view value = argv[++i];
        if (arg == "--bind") {
            options.bind = IPAddress::Parse(value);
            if (options.bind.Family() != Tarn::Network::AddressFamily::IPv4) {
                return Fail("--bind needs an IPv4 address, got '" + std::string(value) + "'");
            }
        } else if (arg == "--room-port") {
            if (!ParseInt(value, 0, 65535, options.roomPort))
                return Fail("--room-port needs a port 0-65535, got '" + std::string(value) + "'");
        } else if (arg == "--frame-ms") {
            if (!ParseInt(value, 1, 1000, options.frameMs))
                return Fail("--frame-ms needs 1-1000 milliseconds, got '" + std::string(value) + "'");
        } else if (arg == "--seed") {
            int seed = 0;
            if (!ParseInt(value, 0, 2147483647, seed))
                return Fail("--seed needs 0-2147483647, got '" + std::string(value) + "'");
            options.seed = seed;
        } else if (arg == "--mode") {
            if (value != "endless" && value != "timed")
                return Fail("--mode is endless or timed, got '" + std::string(value) + "'");
            options.timed = value == "timed";
        } else if (arg == "--time-limit") {
            if (!ParseInt(value, 10, 3600, options.timeLimit))
                return Fail("--time-limit needs 10-3600 seconds, got '" + std::string(value) + "'");
        } else if (arg == "--min-players") {
            if (!ParseInt(value, 2, 31, options.minPlayers))
                return Fail("--min-players needs 2-31, got '" + std::string(value) + "'");
        } else {
            if (!ParseInt(value, 0, 86'400'000, options.timeoutMs)) {
                return Fail("--timeout-ms needs 0 or more milliseconds, got '" + std::string(value) + "'");
            }
        }
    }
    return 0;
}

// The room's custom game parameter: the arena's wire record (as the host screen sends it).
std::vector<std::uint8_t> GameParamBytes(const Options& options) {
    Vermio::Proto::GameParam param;
    param.set_mode(options.timed ? Vermio::Proto::TimelimitPVP : Vermio::Proto::EndlessPVP);
    param.set_randseed(options.seed ? *options.seed : static_cast<int>(std::random_device{}() & 0x7FFFFFFFu));
    param.set_limitedtime(options.timeLimit);
    std::string text =
        std::string(options.timed ? "timed" : "endless") + " game, seed " + std::to_string(param.randseed());
    if (options.timed) text += ", " + std::to_string(options.timeLimit) + " s";
    std::fprintf(stderr, "vermio-server: %s\n", text.c_str());
    return Tarn::Network::PBSerializer::NSerialize(param);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int parsed = ParseOptions(argc, argv, options); parsed != 0) return parsed == 1 ? 0 : 2;

    // Standard output carries the ROOM line only; every log line goes to standard error.
    Engine::Log::SetSink([](Engine::LogLevel, std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
    Tarn::Debuger::EnableLog = !options.quiet;

    // Signals are taken by sigwait below: block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const bool anyAddress = options.bind.IsNone() || options.bind.IsAny();
    if (anyAddress) {
        IPUtils::CheckSelfIPAddress();
        if (IPUtils::SelfIP().empty()) {
            // No local-area network: players on this machine can still join.
            std::fprintf(stderr, "vermio-server: no LAN address found, announcing 127.0.0.1\n");
            IPUtils::SetSelfIP("127.0.0.1");
        }
    }

    FSPServer& server = FSPServer::Instance();
    server.SetBindAddress(options.bind);
    server.SetRoomPort(options.roomPort);
    server.SetFrameInterval(options.frameMs, GAME_CLIENT_FRAMES);
    server.SetServerTimeout(options.timeoutMs);
    // Encoded before the server's thread exists: the first use of the records' descriptors
    // builds them, and that belongs on one thread.
    auto gameParam = GameParamBytes(options);
    if (!server.Start(0)) {
        std::fprintf(stderr, "vermio-server: cannot start the server (is port %d free?)\n", options.roomPort);
        return 1;
    }
    // Set before the ROOM line: no player can have joined yet.
    server.Room()->SetCustomGameParam(std::move(gameParam));
    server.Room()->SetMinPlayers(options.minPlayers);

    std::fprintf(stdout, "ROOM %s:%d\n", server.RoomIP().c_str(), server.RoomPort());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "vermio-server: %s, closing\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    server.Close();
    FSPServer::DestroyInstance();
    return 0;
}
