// vermio-server: hosts a lockstep game on a desktop. Starts an FSPServer (room and lockstep
// socket), prints "ROOM host:port" (the room's remote-call address) on standard output as soon
// as it listens, and runs until SIGINT or SIGTERM. Log lines go to standard error.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

#include "Engine/Log.h"
#include "network/IPUtils.h"
#include "network/lockstep/FSPServer.h"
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
    "  --frame-ms MS      milliseconds between server frames, 1-1000 (default: 66.67, 15 per second)\n"
    "  --timeout-ms MS    silence after which a player counts as lost, 0 = never (default: 15000)\n"
    "  --quiet            log warnings and errors only\n"
    "  --help             show this text\n";

struct Options {
    IPAddress bind;
    int roomPort = 0;
    std::optional<int> frameMs;
    int timeoutMs = 15000;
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
        const bool takesValue = arg == "--bind" || arg == "--room-port" || arg == "--frame-ms" || arg == "--timeout-ms";
        if (!takesValue) return Fail("unknown option '" + std::string(arg) + "'");
        if (i + 1 >= argc) return Fail("option '" + std::string(arg) + "' needs a value");
        const std::string_view value = argv[++i];
        if (arg == "--bind") {
            options.bind = IPAddress::Parse(value);
            if (options.bind.Family() != Tarn::Network::AddressFamily::IPv4) {
                return Fail("--bind needs an IPv4 address, got '" + std::string(value) + "'");
            }
        } else if (arg == "--room-port") {
            if (!ParseInt(value, 0, 65535, options.roomPort)) return Fail("--room-port needs a port 0-65535, got '" + std::string(value) + "'");
        } else if (arg == "--frame-ms") {
            int ms = 0;
            if (!ParseInt(value, 1, 1000, ms)) return Fail("--frame-ms needs 1-1000 milliseconds, got '" + std::string(value) + "'");
            options.frameMs = ms;
        } else {
            if (!ParseInt(value, 0, 86'400'000, options.timeoutMs)) {
                return Fail("--timeout-ms needs 0 or more milliseconds, got '" + std::string(value) + "'");
            }
        }
    }
    return 0;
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
    if (options.frameMs) server.SetFrameInterval(*options.frameMs, server.GetParam().clientframeratemultiple());
    server.SetServerTimeout(options.timeoutMs);
    if (!server.Start(0)) {
        std::fprintf(stderr, "vermio-server: cannot start the server (is port %d free?)\n", options.roomPort);
        return 1;
    }

    std::fprintf(stdout, "ROOM %s:%d\n", server.RoomIP().c_str(), server.RoomPort());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "vermio-server: %s, closing\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    server.Close();
    FSPServer::DestroyInstance();
    return 0;
}
