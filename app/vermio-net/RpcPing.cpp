// rpc-ping: calls _RPC_Ping with a number on a room's remote-call port and waits for the
// room's _RPC_OnPing answer, which must carry the same number.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "Commands.h"
#include "network/IPUtils.h"
#include "network/rpc/RPCService.h"

using namespace Tarn::Network;
using namespace Tarn::Network::RPCLite;

namespace {

constexpr const char* kName = "rpc-ping";

void PrintHelp() {
    std::printf(
        "Usage: vermio-net rpc-ping HOST PORT [options]\n"
        "Calls _RPC_Ping on the remote-call service (a room) at HOST:PORT and prints its\n"
        "_RPC_OnPing answer and the round-trip time. Exits with status 1 when no answer comes\n"
        "within --timeout seconds or the answer carries another number.\n\n"
        "  --arg N      the number to send (default 1; -2147483648 to 2147483647)\n"
        "  --timeout S  seconds to wait for the answer (default 5)\n");
}

}  // namespace

int RunRpcPing(int argc, char** argv) {
    using namespace VermioNet;
    CommandLine args(argc, argv, {"--arg", "--timeout"}, {});
    if (args.Help()) {
        PrintHelp();
        return EXIT_OK;
    }
    long pingArg = 0, timeout = 0;
    std::string host;
    int port = 0;
    // The range is that of a 32-bit integer, so the cast at the call below loses nothing. Faults
    // from these three reads are gathered and tested once, by Ok().
    args.GetInt("--arg", INT32_MIN, INT32_MAX, 1, pingArg);
    args.GetInt("--timeout", 1, 3600, 5, timeout);
    args.HostAndPort(host, port);
    if (!args.Ok()) return UsageError(kName, args.Error());

    const IPEndPoint room = IPUtils::GetHostEndPoint(host, port);
    if (room.IsNone()) {
        std::fprintf(stderr, "rpc-ping: cannot resolve %s\n", host.c_str());
        return EXIT_FAILED;
    }
    // HOST may be a name, so the address family is known only after it has been resolved.
    if (room.Family() != AddressFamily::IPv4) {
        std::fprintf(stderr, "rpc-ping: %s is not an IPv4 address; rooms listen on IPv4\n", room.ToString().c_str());
        return EXIT_FAILED;
    }
    RPCService service;
    if (!service.Socket().IsRunning()) {
        std::fprintf(stderr, "rpc-ping: cannot open a UDP socket\n");
        return EXIT_FAILED;
    }

    using Clock = std::chrono::steady_clock;
    bool answered = false;
    std::int32_t answer = 0;
    IPEndPoint from;
    Clock::time_point answeredAt;
    // Bound before the call goes out, so that an answer cannot arrive without a handler.
    service.Bind("_RPC_OnPing", [&](std::int32_t arg, const IPEndPoint& sender) {
        // Later answers are ignored too, so a repeat cannot change the number or the time of the
        // first one.
        if (answered || sender != room) return;  // only the room's own answer counts
        answered = true;
        answer = arg;
        from = sender;
        // Taken in the handler, so that leaving the loop and printing add nothing to the round
        // trip.
        answeredAt = Clock::now();
    });

    // Read before the call, so the round trip includes sending it; the deadline counts from the
    // same moment.
    const auto sentAt = Clock::now();
    // Called once: the loop below only ticks the service and waits, and does not call again.
    service.RPC(room, "_RPC_Ping", static_cast<std::int32_t>(pingArg));
    const auto deadline = sentAt + std::chrono::seconds(timeout);
    while (!answered && Clock::now() < deadline && !StopRequested()) {
        service.RPCTick();
        // Tested again because the tick may just have delivered the answer, and a sleep would then
        // be wasted.
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!answered) {
        std::fprintf(stderr, "rpc-ping: no _RPC_OnPing from %s within %ld s\n", room.ToString().c_str(), timeout);
        return EXIT_FAILED;
    }
    const double ms = std::chrono::duration<double, std::milli>(answeredAt - sentAt).count();
    std::printf("_RPC_OnPing %d from %s in %.1f ms\n", answer, from.ToString().c_str(), ms);
    // The answer is printed above even when it is wrong, then the command fails. The comparison is
    // made in long, so neither number is cut.
    if (answer != pingArg) {
        std::fprintf(stderr, "rpc-ping: the answer carries %d, %ld was sent\n", answer, pingArg);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}
