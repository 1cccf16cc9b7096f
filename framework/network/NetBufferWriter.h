// NetBufferWriter: a NetBuffer over the caller's bytes, ready to be written (length 0).
// DEFAULT is a shared instance over no bytes (Attach storage first).
#pragma once

#include "network/NetBuffer.h"

namespace Tarn::Network {

class NetBufferWriter : public NetBuffer {
public:
    NetBufferWriter() = default;
    explicit NetBufferWriter(std::span<std::uint8_t> buff) : NetBuffer(buff) {}
    static NetBufferWriter& DEFAULT();  // not for two threads at once
};

}  // namespace Tarn::Network
