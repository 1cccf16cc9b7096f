// ProtocolHead: the fixed 14-byte head before every message body of the framed stream,
// big-endian: pid (uint32, the message type), index (uint32, request index, 0 when no reply is
// awaited), dataSize (int32, body bytes that follow), checksum (uint16, TarnEncoding::CheckSum
// of the body). Serialize and Deserialize do not judge the values; the stream reader does.
#pragma once

#include <cstdint>

#include "network/NetBuffer.h"

namespace Tarn::Network {

class ProtocolHead {
public:
    static constexpr int Length = 14;  // size on the wire

    std::uint32_t pid = 0;
    std::uint32_t index = 0;
    std::int32_t dataSize = 0;
    std::uint16_t checksum = 0;

    // Appends the 14 bytes at the buffer's length (nothing when they do not fit).
    NetBuffer& Serialize(NetBuffer& buffer) const;
    // Reads 14 bytes at the buffer's position, advancing it.
    static ProtocolHead Deserialize(NetBuffer& buffer);
    // As Deserialize, but only when 14 bytes lie between the position and the length.
    static bool TryDeserialize(NetBuffer& buffer, ProtocolHead& head);
};

}  // namespace Tarn::Network
