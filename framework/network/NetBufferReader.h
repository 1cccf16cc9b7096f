// NetBufferReader: a NetBuffer over received bytes, ready to be read (length = their size).
// DEFAULT is a shared instance over no bytes for one thread's quick parses (Attach, then read).
#pragma once

#include "network/NetBuffer.h"

namespace Tarn::Network {

class NetBufferReader : public NetBuffer {
public:
    NetBufferReader() = default;
    explicit NetBufferReader(std::span<const std::uint8_t> buff) : NetBuffer(buff) {
        if (buff.data() != nullptr) Attach(buff, static_cast<int>(buff.size()));
    }
    static NetBufferReader& DEFAULT();  // not for two threads at once
};

}  // namespace Tarn::Network
