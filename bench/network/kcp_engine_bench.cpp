// The KCP engine alone, two conversations joined in memory: what one message costs in CPU
// (send, segment, input, acknowledge, reassemble, receive), without sockets or waiting.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "network/kcp/KCP.h"
#include "runtime/Debuger.h"

using Tarn::Network::KCP;

namespace {

// a -> b through a loss-free in-memory link, acknowledgements b -> a; the clock steps 10 ms.
void MessagesThroughAPair(benchmark::State& state) {
    Tarn::Debuger::EnableLog = false;
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<std::vector<std::uint8_t>> toB, toA;
    KCP a(1, [&](const std::uint8_t* d, int n) { toB.emplace_back(d, d + n); });
    KCP b(1, [&](const std::uint8_t* d, int n) { toA.emplace_back(d, d + n); });
    for (KCP* k : {&a, &b}) {
        k->NoDelay(1, 10, 2, true);
        k->WndSize(128, 128);
    }
    std::vector<std::uint8_t> message(size, 0x5A), buffer(size);
    std::uint32_t now = 0;
    std::int64_t delivered = 0;
    constexpr int kBatch = 32;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) a.Send(message.data(), static_cast<int>(size));
        while (a.WaitSnd() > 0) {
            now += 10;
            a.Update(now);
            for (auto& d : toB) b.Input(d.data(), static_cast<int>(d.size()));
            toB.clear();
            while (b.PeekSize() >= 0) delivered += b.Recv(buffer.data(), static_cast<int>(buffer.size())) > 0;
            b.Update(now);
            for (auto& d : toA) a.Input(d.data(), static_cast<int>(d.size()));
            toA.clear();
        }
    }
    state.SetItemsProcessed(delivered);
    state.SetBytesProcessed(delivered * static_cast<std::int64_t>(size));
}
BENCHMARK(MessagesThroughAPair)->Arg(100)->Arg(1400)->Arg(16000);

}  // namespace

BENCHMARK_MAIN();
