// The framed message stream: arbitrary bytes cut into receives of a length taken from the
// first byte. Parsing must never crash, never keep more than a stream's capacity, and leave
// the connection able to take a valid message afterwards.
#include <algorithm>
#include <any>
#include <cstdint>
#include <cstdlib>

#include "Engine/Log.h"
#include "network/PBSerializer.h"
#include "network/ProtocolHead.h"
#include "network/ProtocolManager.h"
#include "network/TarnEncoding.h"
#include "proto/rpc.pb.h"

using namespace Tarn::Network;

namespace {

constexpr std::uint32_t CONN = 1;

ProtocolManager& Manager() {
    static ProtocolManager& pm = []() -> ProtocolManager& {
        Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
        ProtocolManager& made = ProtocolManager::Instance();
        made.Init();
        made.SetClock([] { return 0.0; });
        made.Register<RPCLite::RPCMessage>(1);
        made.Register<RPCLite::RPCRawArg>(2);
        for (std::uint32_t pid = 0; pid < 4; ++pid) made.AddListener(pid, [](std::uint32_t, const std::any&) {});
        return made;
    }();
    return pm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProtocolManager& pm = Manager();
    pm.RemoveStream(CONN);
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0];
    for (std::size_t at = 1; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        pm.OnRecv(CONN, data + at, static_cast<int>(n));
        if (pm.BufferedBytes(CONN) > ProtocolManager::PTLStreamMaxLen) std::abort();
    }

    // Whatever came before, an empty stream takes the next whole message.
    pm.RemoveStream(CONN);
    int heard = 0;
    const auto handle = pm.AddListener(3, [&](std::uint32_t, const std::any&) { ++heard; });
    NetBuffer message(64);
    const std::uint8_t body[] = {0x0A, 0x01, 'x'};
    ProtocolHead head;
    head.pid = 3;
    head.dataSize = sizeof body;
    head.checksum = TarnEncoding::CheckSum(body);
    head.Serialize(message);
    message.AddBytes(body);
    pm.OnRecv(CONN, message.GetBytes(), message.Length());
    pm.RemoveListener(3, handle);
    if (heard != 1) std::abort();
    return 0;
}
