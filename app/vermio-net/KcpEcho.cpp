// kcp-echo: a KCP endpoint that sends every message back to its sender unchanged.
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "Commands.h"
#include "network/IPUtils.h"
#include "network/KCPSocket.h"

using namespace Tarn::Network;

namespace {

constexpr const char* kName = "kcp-echo";
// A peer that has been quiet this long, with nothing left to deliver, is forgotten, so that
// a long-running echo serves any number of probe runs.
constexpr auto kIdlePeer = std::chrono::seconds(30);

void PrintHelp() {
    std::printf(
        "Usage: vermio-net kcp-echo --port P [--bind ADDR]\n"
        "Listens for KCP (conversation 1) on UDP port P and sends every message back to its\n"
        "sender unchanged, until interrupted (Ctrl-C or SIGTERM), then exits with status 0.\n\n"
        "  --port P     UDP port, 0 lets the system choose (the port is printed)\n"
        "  --bind ADDR  listen on this local address only (default: every interface)\n");
}

}  // namespace

int RunKcpEcho(int argc, char** argv) {
    using namespace VermioNet;
    CommandLine args(argc, argv, {"--port", "--bind"}, {});
    if (args.Help()) {
        PrintHelp();
        return EXIT_OK;
    }
    long port = 0;
    // The result can be ignored: a malformed number leaves a fault behind, and the Ok() test below
    // stops the command before port is used.
    args.GetInt("--port", 0, 65535, 0, port);
    if (!args.Has("--port")) args.Fail("--port is required");
    if (!args.Positional().empty()) args.Fail("unexpected argument " + args.Positional().front());
    // Any IPv4 interface unless --bind replaces it. The port is already known here, so both ways
    // of building the address carry it.
    IPEndPoint bindPoint = IPUtils::GetIPEndPointAny(AddressFamily::IPv4, static_cast<int>(port));
    if (args.Has("--bind")) {
        bindPoint = IPEndPoint::Parse(args.Get("--bind"), static_cast<int>(port));
        if (bindPoint.IsNone()) args.Fail("--bind needs an IPv4 or IPv6 address, not \"" + args.Get("--bind") + "\"");
    }
    if (!args.Ok()) return UsageError(kName, args.Error());

    InstallStopSignals();
    KCPSocket socket(bindPoint, 1);
    if (!socket.IsRunning()) {
        std::fprintf(stderr, "kcp-echo: cannot listen on %s\n", bindPoint.ToString().c_str());
        return EXIT_FAILED;
    }
    // With --port 0 the number comes from the open socket, since bindPoint still holds 0. The
    // flush matters when the output goes to a pipe: it is buffered there, and a reader would wait
    // for the port until the command ends.
    std::printf("kcp-echo: listening on %s\n", IPEndPoint(bindPoint.address, socket.SelfPort()).ToString().c_str());
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    // Keyed by the address as text; the endpoint is stored beside the time because the sweep needs
    // it to look up and close the connection.
    std::map<std::string, std::pair<IPEndPoint, Clock::time_point>> lastHeard;
    std::uint64_t messages = 0, bytes = 0;
    socket.AddReceiveListener([&](const std::uint8_t* buffer, int size, const IPEndPoint& from) {
        // Only peers that speak KCP are answered: a stray raw datagram from a forged sender
        // must not turn into a resent KCP message towards someone who never asked.
        const auto peer = socket.GetKcp(from, false);
        if (!peer || !peer->HasKcpInput()) return;
        if (!socket.SendTo(buffer, size, from))
            std::fprintf(stderr, "kcp-echo: could not answer %s (%d bytes)\n", from.ToString().c_str(), size);
        // A message counts, and its sender stays fresh, even if the answer could not be sent: the
        // totals tell what arrived.
        ++messages;
        bytes += static_cast<std::uint64_t>(size);
        lastHeard[from.ToString()] = {from, Clock::now()};
    });

    auto nextSweep = Clock::now() + std::chrono::seconds(1);
    // The signal handler only sets a flag, so the loop ends at its next test, after the current
    // pass and its half-millisecond sleep.
    while (!StopRequested()) {
        socket.Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // Update runs on every pass, but the sweep over the peers only about once a second.
        if (Clock::now() < nextSweep) continue;
        nextSweep = Clock::now() + std::chrono::seconds(1);
        for (auto it = lastHeard.begin(); it != lastHeard.end();) {
            const auto kcp = socket.GetKcp(it->second.first, false);
            // WaitSnd counts the segments still queued or not yet acknowledged. A peer quiet for
            // 40 s with 3 of them outstanding stays; once they are delivered, the next sweep
            // removes it. A peer whose connection is already gone needs only the silence.
            if (Clock::now() - it->second.second > kIdlePeer && (!kcp || kcp->Kcp().WaitSnd() == 0)) {
                socket.CloseKcp(it->second.first);
                // Erasing invalidates the iterator, so the loop goes on from the one erase returns
                // and must not advance it again.
                it = lastHeard.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::printf("kcp-echo: stopped after %llu messages (%llu bytes)\n", static_cast<unsigned long long>(messages),
                static_cast<unsigned long long>(bytes));
    return EXIT_OK;
}
