// kcp-probe: sends numbered messages to a kcp-echo, checks that each comes back once, whole and
// in order, and reports round-trip times and throughput.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Commands.h"
#include "network/IPUtils.h"
#include "network/KCPSocket.h"
#include "network/kcp/KCP.h"

using namespace Tarn::Network;

namespace {

constexpr const char* kName = "kcp-probe";

void PrintHelp() {
    std::printf(
        "Usage: vermio-net kcp-probe HOST PORT [options]\n"
        "Sends messages to a 'vermio-net kcp-echo' at HOST:PORT over KCP, checks that every one\n"
        "comes back once, whole and in order, and prints round-trip times and throughput.\n"
        "Exits with status 1 on any mismatch or when no message comes back for --timeout seconds.\n\n"
        "  --size B     bytes per message (default 100; up to %d)\n"
        "  --count N    messages to send (default 1000)\n"
        "  --window W   messages in flight at once (default 32)\n"
        "  --loss PCT   drop PCT %% of this side's outgoing and incoming datagrams at random and\n"
        "               hold back PCT/2 %% behind the next one, to imitate a bad network (default 0)\n"
        "  --seed N     seed of the loss pattern (default 1)\n"
        "  --timeout S  give up after S seconds without progress (default 10)\n",
        KCP(1, nullptr).MaxMessageSize());
}

// The nth message: its number in the first bytes, then a pattern that depends on it.
void FillMessage(std::vector<std::uint8_t>& m, std::uint32_t index) {
    // Each byte is cut to 8 bits: byte 5 of message 2 is 2 * 131 + 5 * 7 + 3 = 300, stored as 44.
    // Sender and checker both build messages here, so a change to the pattern alters both sides of
    // the comparison together.
    for (std::size_t j = 0; j < m.size(); ++j) m[j] = static_cast<std::uint8_t>(index * 131 + j * 7 + 3);
    // Written over the pattern, lowest byte first: message 258 starts with 2, 1, 0, 0. A message
    // shorter than four bytes keeps only the low bytes that fit. The listener's mismatch report
    // decodes the number in this same order.
    for (std::size_t j = 0; j < 4 && j < m.size(); ++j) m[j] = static_cast<std::uint8_t>(index >> (8 * j));
}

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    // Nearest rank, counted from 1: for 1000 sorted samples p99 is rank 990, which is index 989.
    // The result is a measured value, never an average of two.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    // Rank 0 is handled apart because rank is unsigned and 0 - 1 would wrap round to a huge index.
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

}  // namespace

int RunKcpProbe(int argc, char** argv) {
    using namespace VermioNet;
    CommandLine args(argc, argv, {"--size", "--count", "--window", "--loss", "--seed", "--timeout"}, {});
    if (args.Help()) {
        PrintHelp();
        return EXIT_OK;
    }
    // The limit is asked of a throwaway KCP object, so that --size is checked before any socket is
    // opened.
    const long maxSize = KCP(1, nullptr).MaxMessageSize();
    long size = 0, count = 0, window = 0, loss = 0, seed = 0, timeout = 0;
    args.GetInt("--size", 1, maxSize, 100, size);
    args.GetInt("--count", 1, 10000000, 1000, count);
    args.GetInt("--window", 1, 100000, 32, window);
    args.GetInt("--loss", 0, 90, 0, loss);
    args.GetInt("--seed", 0, 0x7FFFFFFF, 1, seed);
    args.GetInt("--timeout", 1, 3600, 10, timeout);
    std::string host;
    int port = 0;
    args.HostAndPort(host, port);
    if (!args.Ok()) return UsageError(kName, args.Error());

    const IPEndPoint server = IPUtils::GetHostEndPoint(host, port);
    if (server.IsNone()) {
        std::fprintf(stderr, "kcp-probe: cannot resolve %s\n", host.c_str());
        return EXIT_FAILED;
    }
    // Local port 0 lets the system choose. The 1 is the conversation number, which KCP needs to be
    // the same at both ends, so it must match the one in kcp-echo. The family follows the server's
    // address.
    KCPSocket socket(0, 1, server.Family());
    if (!socket.IsRunning()) {
        std::fprintf(stderr, "kcp-probe: cannot open a UDP socket\n");
        return EXIT_FAILED;
    }
    if (loss > 0) {
        // Loss applies to both directions, so with --loss 10 a datagram and its answer both get
        // through about 0.9 * 0.9 = 81 % of the time. The halving is a whole-number division: 25
        // gives 12, and 1 would give 0, which the max raises to 1.
        socket.SetLinkConditions({.sendLossPercent = static_cast<int>(loss),
                                  .recvLossPercent = static_cast<int>(loss),
                                  .reorderPercent = std::max(1, static_cast<int>(loss / 2)),
                                  .seed = static_cast<std::uint64_t>(seed)});
    }
    std::printf("kcp-probe: %s, %ld messages of %ld bytes, %ld in flight, loss %ld %%\n", server.ToString().c_str(),
                count, size, window, loss);
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    // Indexed by message number and sized for the whole run, so the listener can find the send
    // time of whichever message it is checking.
    std::vector<Clock::time_point> sentAt(static_cast<std::size_t>(count));
    std::vector<double> rtts;
    rtts.reserve(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> message(static_cast<std::size_t>(size)), expected(static_cast<std::size_t>(size));
    std::uint32_t sent = 0, received = 0;
    std::string fault;
    auto lastProgress = Clock::now();

    // Since messages must come back in order, received is both the count so far and the number of
    // the next one expected. The listener reports to the loop below through received, lastProgress
    // and fault.
    socket.AddReceiveListener(server, [&](const std::uint8_t* buffer, int n, const IPEndPoint&) {
        // Only the first fault is kept; what arrives after it may merely be a consequence.
        if (!fault.empty()) return;
        // Must come before the lines below: with received equal to count, sentAt[received] would
        // lie past the end.
        if (received >= static_cast<std::uint32_t>(count)) {
            fault = "an extra message of " + std::to_string(n) + " bytes came back";
            return;
        }
        FillMessage(expected, received);
        // The size is compared first, so the byte comparison never reads beyond a shorter buffer.
        if (n != size || !std::equal(expected.begin(), expected.end(), buffer)) {
            // The number is read back only for the report. It helps tell a repeat, which shows a
            // lower number than expected, from a gap, which shows a higher one.
            std::uint32_t index = 0;
            for (int j = 0; j < 4 && j < n; ++j) index |= std::uint32_t{buffer[j]} << (8 * j);
            fault = "message " + std::to_string(received) + " expected, got " + std::to_string(n) + " bytes that are " +
                    (n == size ? "numbered " + std::to_string(index) : "of the wrong size") +
                    " (damaged, repeated or out of order)";
            return;
        }
        const auto now = Clock::now();
        rtts.push_back(std::chrono::duration<double, std::milli>(now - sentAt[received]).count());
        ++received;
        lastProgress = now;
    });

    const auto start = Clock::now();
    while (received < static_cast<std::uint32_t>(count) && fault.empty()) {
        // Fills the window: with 32 in flight allowed and 10 back, it sends up to message 41 and
        // stops at sent = 42. Each return makes room for one more.
        while (sent < static_cast<std::uint32_t>(count) && sent - received < static_cast<std::uint32_t>(window)) {
            FillMessage(message, sent);
            // Stamped before SendTo, so the round trip includes the time spent sending.
            sentAt[sent] = Clock::now();
            if (!socket.SendTo(message.data(), static_cast<int>(size), server)) {
                fault = "message " + std::to_string(sent) + " could not be sent";
                // Leaves only the inner loop; the fault then ends the outer one after this pass.
                break;
            }
            ++sent;
        }
        socket.Update();
        // Measured from the last correct return, not from the start, so a long run may take any
        // time as long as messages keep coming back.
        if (Clock::now() - lastProgress > std::chrono::seconds(timeout)) {
            std::fprintf(stderr, "kcp-probe: time-out, %u of %ld messages came back; is kcp-echo running at %s?\n",
                         received, count, server.ToString().c_str());
            return EXIT_FAILED;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Taken before the extra listening below, whose 200 ms would otherwise lower the throughput.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A repeat would come shortly after the last message: keep listening a little.
    for (auto until = Clock::now() + std::chrono::milliseconds(200); Clock::now() < until && fault.empty();) {
        socket.Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!fault.empty()) {
        std::fprintf(stderr, "kcp-probe: mismatch: %s\n", fault.c_str());
        return EXIT_FAILED;
    }

    // Percentile and rtts.back() both rely on ascending order. The list is not empty here: --count
    // is at least 1 and every message was answered.
    std::sort(rtts.begin(), rtts.end());
    const double p50 = Percentile(rtts, 50), p99 = Percentile(rtts, 99), max = rtts.back();
    // A kB is 1000 bytes: 1000 messages of 100 bytes in 0.5 s give 200 kB/s and 2000 messages/s.
    const double kbPerSecond = static_cast<double>(count) * static_cast<double>(size) / 1000.0 / seconds;
    const double perSecond = static_cast<double>(count) / seconds;
    std::printf("kcp-probe: all %ld came back once, whole and in order, in %.3f s\n", count, seconds);
    std::printf("round trip (ms): p50 %.2f  p99 %.2f  max %.2f\n", p50, p99, max);
    std::printf("throughput: %.1f kB/s each way (%.0f messages/s)\n", kbPerSecond, perSecond);
    std::printf(
        "RESULT size=%ld count=%ld loss=%ld p50_ms=%.2f p99_ms=%.2f max_ms=%.2f kB_per_s=%.1f msgs_per_s=%.0f\n", size,
        count, loss, p50, p99, max, kbPerSecond, perSecond);
    return EXIT_OK;
}
