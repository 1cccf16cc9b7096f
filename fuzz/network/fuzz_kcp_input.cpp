// KCP input: datagrams from a hostile peer, interleaved with sends, timer updates and reads.
// Checks that nothing overruns, that a message read is the size announced, and that every
// datagram the engine emits in answer is itself well-formed KCP (a second engine accepts it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "network/kcp/KCP.h"
#include "runtime/Debuger.h"

using Tarn::Network::KCP;

namespace {

constexpr std::uint32_t kConv = 1;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tarn::Debuger::EnableLog = false;
    return 0;
}

// Input: one options byte, then records of [op byte][length byte][length bytes].
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    ++data;
    --size;

    KCP peer(kConv, nullptr);
    peer.NoDelay(1, 10, 2, true);
    KCP kcp(kConv, [&](const std::uint8_t* out, int n) {
        Check(n > 0 && static_cast<std::uint32_t>(n) <= kcp.Mtu());
        Check(peer.Input(out, n) == KCP::INPUT_OK);
    });
    kcp.NoDelay(options & 1, 10, (options >> 1) & 3, (options & 8) != 0);
    kcp.WndSize(128, 128);
    if (options & 16) kcp.SetMtu(200 + (options >> 5) * 100);

    std::uint32_t now = (options & 64) ? 0xFFFFFF00u : 1000;  // sometimes right before the wrap
    std::vector<std::uint8_t> datagram, buffer;
    while (size >= 2) {
        const std::uint8_t op = data[0];
        std::size_t len = data[1];
        data += 2;
        size -= 2;
        if (len > size) len = size;
        switch (op & 3) {
            case 0:  // a datagram, with its segments' conversation id made ours or left as sent
            case 1: {
                datagram.assign(data, data + len);
                if (op & 4) {
                    // Stretch it: the record's bytes repeated, so that long segments get tested.
                    const std::size_t times = 1 + (op >> 4);
                    for (std::size_t i = 1; i < times && !datagram.empty(); ++i)
                        datagram.insert(datagram.end(), data, data + len);
                }
                if ((op & 8) && datagram.size() >= 4) std::memcpy(datagram.data(), &kConv, 4);
                // A refused datagram must change nothing observable.
                const int peekBefore = kcp.PeekSize(), waitBefore = kcp.WaitSnd();
                const std::uint32_t dueBefore = kcp.Check(now);
                if (kcp.Input(datagram.data(), static_cast<int>(datagram.size())) < 0) {
                    Check(kcp.PeekSize() == peekBefore);
                    Check(kcp.WaitSnd() == waitBefore);
                    Check(kcp.Check(now) == dueBefore);
                }
                break;
            }
            case 2: {  // a message of ours
                buffer.assign(static_cast<std::size_t>(len) * (1 + (op >> 2)), op);
                Check(kcp.Send(buffer.data(), static_cast<int>(buffer.size())) == 0);
                break;
            }
            default:  // time passes
                now += static_cast<std::uint32_t>(len) * (1 + (op >> 2));
                kcp.Update(now);
                Check(KCP::TimeDiff(kcp.Check(now), now) >= 0);
                break;
        }
        data += len;
        size -= len;
        for (int n; (n = kcp.PeekSize()) >= 0;) {
            Check(n <= 128 * 4096 * 16);
            buffer.assign(static_cast<std::size_t>(n), 0);
            Check(kcp.Recv(buffer.data(), n) == n);
        }
    }
    kcp.Flush();
    return 0;
}
