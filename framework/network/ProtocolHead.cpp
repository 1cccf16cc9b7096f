/*
 * Moves a header between its struct and a NetBuffer at fixed offsets: pid 0, index 4, dataSize 8,
 * checksum 12. Reading must follow the same order.
 */
#include "network/ProtocolHead.h"

namespace Tarn::Network {

NetBuffer& ProtocolHead::Serialize(NetBuffer& buffer) const {
    // Reserve all 14 bytes first so that a full buffer gets none of them.
    const int at = buffer.UpdateLenAndGetWritePos(-1, Length);
    if (at < 0) return buffer;
    buffer.WriteUInt(pid, at);
    buffer.WriteUInt(index, at + 4);
    buffer.WriteInt(dataSize, at + 8);
    buffer.WriteUShort(checksum, at + 12);
    return buffer;
}

ProtocolHead ProtocolHead::Deserialize(NetBuffer& buffer) {
    ProtocolHead head;
    head.pid = buffer.ReadUInt();
    head.index = buffer.ReadUInt();
    head.dataSize = buffer.ReadInt();
    head.checksum = buffer.ReadUShort();
    return head;
}

bool ProtocolHead::TryDeserialize(NetBuffer& buffer, ProtocolHead& head) {
    // With 13 valid bytes left this returns false, leaving head and the position untouched, even
    // if the storage continues.
    if (buffer.Position() < 0 || buffer.BytesAvailable() < Length) return false;
    head = Deserialize(buffer);
    return true;
}

}  // namespace Tarn::Network
