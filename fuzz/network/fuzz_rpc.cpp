// Received remote calls: decoding, argument checks and dispatch to typed handlers must never
// crash, whatever the bytes; a call that decodes re-encodes to bytes that decode the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Engine/Log.h"
#include "network/PBSerializer.h"
#include "network/rpc/RPCService.h"

using namespace Tarn::Network;
using namespace Tarn::Network::RPCLite;

namespace {

// A receiver whose handlers take a spread of argument types. Each one folds its arguments into
// sink, so the decoded values are really read.
class FuzzRoom : public RPCService {
public:
    void _RPC_JoinRoom(std::uint32_t userId, std::string name, Bytes data, const IPEndPoint&) {
        sink += userId + name.size() + data.size();
    }
    void _RPC_Ping(std::int32_t arg, const IPEndPoint&) { sink += static_cast<std::uint64_t>(arg); }
    void _RPC_Mixed(double d, float f, std::int64_t l, std::uint16_t u, bool b, const IPEndPoint&) {
        // A value compared with itself gives 1, or 0 for NaN. Casting d or f straight to an
        // integer would be undefined for NaN and for values out of range.
        sink += static_cast<std::uint64_t>(d == d) + static_cast<std::uint64_t>(f == f) +
                static_cast<std::uint64_t>(l) + u + b;
    }
    std::uint64_t sink = 0;

protected:
    const RPCHandlerTable& Handlers() const override {
        // Starts from a copy of the base class's table and adds to it, so the inherited handlers
        // stay reachable. It is built once and shared by later calls.
        static const RPCHandlerTable table = RPCHandlerTable(RPCService::Handlers())
                                                 .Add("_RPC_JoinRoom", &FuzzRoom::_RPC_JoinRoom)
                                                 .Add("_RPC_Ping", &FuzzRoom::_RPC_Ping)
                                                 .Add("_RPC_Mixed", &FuzzRoom::_RPC_Mixed);
        return table;
    }
};

// Built on the first call and kept for the whole process. It is never deleted, so no destructor
// runs at exit. The two Bind calls add handlers at run time, beside those in the table.
FuzzRoom& Room() {
    static FuzzRoom* room = [] {
        Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
        auto* made = new FuzzRoom();
        made->Bind("_RPC_OnPing", [](std::int32_t, const IPEndPoint&) {});
        made->Bind("_RPC_Text", [](std::string, std::optional<Bytes>, std::any, const IPEndPoint&) {});
        return made;
    }();
    return *room;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzRoom& room = Room();
    room.OnReceive(data, static_cast<int>(size), IPEndPoint::Parse("127.0.0.1", 4000));

    RPCMessage msg;
    // Decoded again on its own, because OnReceive does not hand back the message.
    if (PBSerializer::NDeserialize(data, size, msg)) {
        const Bytes again = PBSerializer::NSerialize(msg);
        RPCMessage back;
        if (!PBSerializer::NDeserialize(again.data(), again.size(), back)) std::abort();
        // The second encoding is compared with the first, not with the input: protobuf lets
        // different bytes, such as reordered fields, mean the same message.
        if (PBSerializer::NSerialize(back) != again) std::abort();
        RPCArgs args;
        std::string error;
        // The result is ignored: arguments may be refused, but checking them must not crash.
        GetArgs(msg, args, error);
    }
    return 0;
}
