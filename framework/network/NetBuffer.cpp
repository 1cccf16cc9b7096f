/*
 * Reads and writes big-endian numbers, byte runs and length-prefixed text in memory that is either
 * owned or borrowed from the caller. m_buff points to whichever is in use, m_len marks the end of
 * the data and m_pos is the read cursor. The Write methods reserve their place through
 * UpdateLenAndGetWritePos before they change a byte, and return -1 when refused. The Read methods
 * check with CanRead and leave the cursor where it was on failure. Borrowed memory has to outlive
 * its use here.
 */
#include "network/NetBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "network/TarnEncoding.h"
#include "runtime/Debuger.h"

namespace Tarn::Network {

namespace {
constexpr const char* OUT_OF_CAPACITY = "TarnBuffer out of capacity.";
}

NetBuffer::NetBuffer(int capacity) {
    m_owned.assign(static_cast<std::size_t>(std::max(capacity, 0)), 0);
    m_buff = m_owned.data();
    m_capacity = static_cast<int>(m_owned.size());
}

// Borrows the memory without copying. A span with a null pointer gets capacity 0.
NetBuffer::NetBuffer(std::span<std::uint8_t> buff)
    : m_buff(buff.data()), m_capacity(buff.data() ? static_cast<int>(buff.size()) : 0) {}

NetBuffer::NetBuffer(std::span<const std::uint8_t> buff)
    : m_buff(const_cast<std::uint8_t*>(buff.data())),  // never written: read-only
      m_capacity(buff.data() ? static_cast<int>(buff.size()) : 0),
      m_readOnly(true) {}

// Copies the whole capacity, not just m_len bytes, into storage of its own. The copy of a borrowed
// or read-only buffer is thus independent and writable. m_owned has to be declared before m_buff,
// whose initializer uses it.
NetBuffer::NetBuffer(const NetBuffer& other)
    : m_owned(other.m_buff, other.m_buff + other.m_capacity),
      m_buff(m_owned.data()),
      m_pos(other.m_pos),
      m_len(other.m_len),
      m_capacity(other.m_capacity) {}

NetBuffer& NetBuffer::operator=(const NetBuffer& other) {
    if (this != &other) {
        // Copying first and moving afterwards leaves this buffer unchanged if the allocation
        // throws.
        NetBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

NetBuffer::NetBuffer(NetBuffer&& other) noexcept { *this = std::move(other); }

NetBuffer& NetBuffer::operator=(NetBuffer&& other) noexcept {
    if (this == &other) return *this;
    // Decided before the move, which empties other.m_owned and would make the comparison
    // meaningless.
    const bool owned = other.m_buff != nullptr && other.m_buff == other.m_owned.data();
    m_owned = std::move(other.m_owned);
    m_buff = owned ? m_owned.data() : other.m_buff;
    m_pos = other.m_pos;
    m_len = other.m_len;
    m_capacity = other.m_capacity;
    m_readOnly = other.m_readOnly;
    // The source ends with capacity 0, so a later write of one or more bytes to it is refused.
    other.m_owned.clear();
    other.m_buff = nullptr;
    other.m_pos = other.m_len = other.m_capacity = 0;
    other.m_readOnly = false;
    return *this;
}

// Borrows buff and gives up owned storage. A null span changes nothing. len is brought into range:
// 100 over a span of 64 bytes becomes 64.
bool NetBuffer::Attach(std::span<std::uint8_t> buff, int len) {
    if (buff.data() == nullptr) {
        Debuger::LogError(LOG_TAG, "NetBuffer Attach A Null Buffer!");
        return false;
    }
    m_owned.clear();
    m_buff = buff.data();
    m_capacity = static_cast<int>(buff.size());
    m_len = std::clamp(len, 0, m_capacity);
    m_pos = 0;
    m_readOnly = false;
    return true;
}

bool NetBuffer::Attach(std::span<const std::uint8_t> buff, int len) {
    if (!Attach(std::span<std::uint8_t>(const_cast<std::uint8_t*>(buff.data()), buff.size()), len)) return false;
    // Set after the call, because the writable overload clears it.
    m_readOnly = true;
    return true;
}

void NetBuffer::Clear() {
    m_pos = 0;
    m_len = 0;
}

// Moves the data into owned storage, which also ends borrowing and read-only state. Shrinking cuts
// it: length 10 and position 8 with a new capacity of 6 become 6 and 6. Pointers into the old
// storage are no longer valid.
void NetBuffer::AdjustCapacity(int newCapacity) {
    newCapacity = std::max(newCapacity, 0);
    if (newCapacity < m_len) {
        m_len = newCapacity;
        if (m_pos > m_len) m_pos = m_len;
    }
    std::vector<std::uint8_t> storage(static_cast<std::size_t>(newCapacity), 0);
    // Done before m_owned is replaced, as m_buff may point into it.
    if (m_len > 0) std::memcpy(storage.data(), m_buff, static_cast<std::size_t>(m_len));
    m_owned = std::move(storage);
    m_buff = m_owned.data();
    m_capacity = newCapacity;
    m_readOnly = false;
}

std::string NetBuffer::ToHexString() const {
    if (m_len <= 0) return {};
    return TarnEncoding::BytesToHex(Data());
}

// Moves the bytes from pos on to the front; -1 stands for the read position. With length 10 and
// position 6, bytes 6 to 9 move to 0 to 3, the length becomes 4 and the position 0. The ranges can
// overlap, hence memmove.
void NetBuffer::Arrangement(int pos) {
    if (pos == -1) pos = m_pos;
    const int start = std::clamp(pos, 0, m_len);
    const int count = m_len - start;
    if (count > 0 && start > 0) std::memmove(m_buff, m_buff + start, static_cast<std::size_t>(count));
    m_pos = 0;
    m_len = count;
}

// Returns the index to write at and raises m_len to cover the write; -1 as writePos appends. With
// capacity 16 and length 10, four bytes at 4 leave the length at 10, four bytes at 8 raise it to
// 12, and four at 13 are refused.
int NetBuffer::UpdateLenAndGetWritePos(int writePos, int writeLen) {
    if (m_readOnly || writeLen < 0 || (writePos < 0 && writePos != -1)) {
        Debuger::LogError(LOG_TAG, OUT_OF_CAPACITY);
        return -1;
    }
    // 64-bit sums: a position near INT_MAX must not wrap into the capacity.
    if (writePos == -1) {
        if (static_cast<std::int64_t>(m_len) + writeLen > m_capacity) {
            Debuger::LogError(LOG_TAG, OUT_OF_CAPACITY);
            return -1;
        }
        const int at = m_len;
        m_len += writeLen;
        return at;
    }
    const std::int64_t end = static_cast<std::int64_t>(writePos) + writeLen;
    if (end > m_capacity) {
        Debuger::LogError(LOG_TAG, OUT_OF_CAPACITY);
        return -1;
    }
    if (end > m_len) m_len = static_cast<int>(end);
    return writePos;
}

// Appends, and returns the new length, where the Write methods return the position after the
// written bytes.
int NetBuffer::AddBytes(std::span<const std::uint8_t> src, int srcOffset, int count) {
    const int srcSize = static_cast<int>(src.size());
    if (srcOffset < 0 || srcOffset > srcSize) {
        Debuger::LogError(LOG_TAG, "AddBytes() offset {0} outside a source of {1} bytes", srcOffset, srcSize);
        return -1;
    }
    // A count of 0 or less means the rest of the source.
    if (count < 1) count = srcSize - srcOffset;
    if (count > srcSize - srcOffset) {
        Debuger::LogError(LOG_TAG, "AddBytes() {0} bytes from offset {1} pass a source of {2} bytes", count, srcOffset,
                          srcSize);
        return -1;
    }
    if (m_readOnly || static_cast<std::int64_t>(m_len) + count > m_capacity) {
        Debuger::LogError(LOG_TAG, "TarnBuffer(" + std::to_string(m_len) + "+" + std::to_string(count) +
                                       ") Out of Capacity(" + std::to_string(m_capacity) + ").");
        return -1;
    }
    // memmove, because the source may lie in this same buffer.
    if (count > 0) std::memmove(m_buff + m_len, src.data() + srcOffset, static_cast<std::size_t>(count));
    m_len += count;
    return m_len;
}

int NetBuffer::AddBuffer(const NetBuffer& src) { return AddBytes(src.Data()); }

int NetBuffer::CopyWith(const NetBuffer& src, int srcOffset, int dstOffset, bool bResetLen) {
    const int count = src.m_len - srcOffset;
    if (srcOffset < 0 || count < 0 || dstOffset < 0 || m_readOnly ||
        static_cast<std::int64_t>(dstOffset) + count > m_capacity) {
        Debuger::LogError(LOG_TAG, "CopyWith() out of range: {0} bytes from {1} to {2}, capacity {3}", count, srcOffset,
                          dstOffset, m_capacity);
        return -1;
    }
    if (count > 0) std::memmove(m_buff + dstOffset, src.m_buff + srcOffset, static_cast<std::size_t>(count));
    const int end = dstOffset + count;
    // Without bResetLen the length only grows. Five bytes copied to offset 10 of a buffer of
    // length 20 leave it at 20; with bResetLen it becomes 15.
    if (end > m_len || bResetLen) m_len = end;
    return m_len;
}

// Raises the length without touching the bytes, for data placed in the memory by other means.
int NetBuffer::AddLength(int len, int writePos) {
    const int at = UpdateLenAndGetWritePos(writePos, len);
    if (at < 0) return -1;
    // Position 0 sets the length outright: 4 on a buffer of length 10 gives 4, where the
    // reservation alone would leave 10.
    if (writePos == 0) m_len = len;
    return m_len;
}

int NetBuffer::WriteRaw(const void* bytes, int count, int writePos) {
    const int at = UpdateLenAndGetWritePos(writePos, count);
    if (at < 0) return -1;
    if (count > 0) std::memmove(m_buff + at, bytes, static_cast<std::size_t>(count));
    // The end of this write can serve as writePos of the next.
    return at + count;
}

// Most significant byte first: 0x01020304 with size 4 is shifted by 24, 16, 8 and 0 and goes out
// as 01 02 03 04. size must not exceed the 8 bytes of the array.
int NetBuffer::WriteBigEndian(std::uint64_t value, int size, int writePos) {
    std::uint8_t bytes[8];
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
    return WriteRaw(bytes, size, writePos);
}

int NetBuffer::WriteByte(std::uint8_t value, int writePos) { return WriteRaw(&value, 1, writePos); }
int NetBuffer::WriteShort(std::int16_t value, int writePos) {
    // Negative values keep their two's complement bits: -2 becomes 0xFFFE, written as FF FE, and
    // ReadShort casts it back.
    return WriteBigEndian(static_cast<std::uint16_t>(value), 2, writePos);
}
int NetBuffer::WriteUShort(std::uint16_t value, int writePos) { return WriteBigEndian(value, 2, writePos); }
int NetBuffer::WriteInt(std::int32_t value, int writePos) {
    return WriteBigEndian(static_cast<std::uint32_t>(value), 4, writePos);
}
int NetBuffer::WriteUInt(std::uint32_t value, int writePos) { return WriteBigEndian(value, 4, writePos); }
int NetBuffer::WriteLong(std::int64_t value, int writePos) {
    return WriteBigEndian(static_cast<std::uint64_t>(value), 8, writePos);
}
int NetBuffer::WriteULong(std::uint64_t value, int writePos) { return WriteBigEndian(value, 8, writePos); }
int NetBuffer::WriteFloat(float value, int writePos) {
    // Sends the float's bit pattern, not a converted number; 1.0f goes out as 3F 80 00 00.
    return WriteBigEndian(std::bit_cast<std::uint32_t>(value), 4, writePos);
}
int NetBuffer::WriteDouble(double value, int writePos) {
    return WriteBigEndian(std::bit_cast<std::uint64_t>(value), 8, writePos);
}

int NetBuffer::WriteBytes(std::span<const std::uint8_t> src, int srcOffset, int count, int writePos) {
    // Here a count of 0 writes nothing, unlike in AddBytes. The sum is made in size_t, where two
    // non-negative ints cannot overflow it on a 64-bit platform.
    if (srcOffset < 0 || count < 0 ||
        static_cast<std::size_t>(srcOffset) + static_cast<std::size_t>(count) > src.size()) {
        Debuger::LogError(LOG_TAG, "WriteBytes() {0} bytes from offset {1} pass a source of {2} bytes", count,
                          srcOffset, src.size());
        return -1;
    }
    return WriteRaw(src.data() + srcOffset, count, writePos);
}

int NetBuffer::WriteBytes(std::span<const std::uint8_t> value, int writePos) {
    return WriteBytes(value, 0, static_cast<int>(value.size()), writePos);
}

int NetBuffer::WriteUTF8(std::string_view value, int writePos) {
    const std::int64_t size = static_cast<std::int64_t>(value.size());
    // Reserve count and text together so that a refusal writes neither.
    const int at = size > INT32_MAX - 4 ? -1 : UpdateLenAndGetWritePos(writePos, 4 + static_cast<int>(size));
    if (at < 0) {
        if (size > INT32_MAX - 4) Debuger::LogError(LOG_TAG, OUT_OF_CAPACITY);
        return -1;
    }
    // Lands inside the space just reserved, so m_len does not change again. "abc" is stored as 00
    // 00 00 03 61 62 63 and the result is at + 7.
    WriteBigEndian(static_cast<std::uint32_t>(size), 4, at);
    if (size > 0) std::memcpy(m_buff + at + 4, value.data(), value.size());
    return at + 4 + static_cast<int>(size);
}

// The limit is the capacity, not m_len, so a wrapped span can be read without its length having
// been set.
bool NetBuffer::CanRead(int count) const {
    if (count >= 0 && m_pos >= 0 && static_cast<std::int64_t>(m_pos) + count <= m_capacity) return true;
    Debuger::LogError(LOG_TAG, "Read out of range: position {0}, count {1}, capacity {2}", m_pos, count, m_capacity);
    return false;
}

bool NetBuffer::ReadBigEndian(int size, std::uint64_t& value) {
    // Set before the check, so that the number readers return 0 when the data runs out.
    value = 0;
    if (!CanRead(size)) return false;
    // Bytes 01 02 give 1 and then (1 << 8) | 2 = 258.
    for (int i = 0; i < size; ++i) value = (value << 8) | m_buff[m_pos + i];
    m_pos += size;
    return true;
}

int NetBuffer::ReadBytes(std::span<std::uint8_t> dst, int dstOffset, int count) {
    if (dstOffset < 0 || count < 0 ||
        static_cast<std::size_t>(dstOffset) + static_cast<std::size_t>(count) > dst.size()) {
        Debuger::LogError(LOG_TAG, "ReadBytes() {0} bytes at offset {1} pass a target of {2} bytes", count, dstOffset,
                          dst.size());
        return -1;
    }
    if (!CanRead(count)) return -1;
    if (count > 0) std::memmove(dst.data() + dstOffset, m_buff + m_pos, static_cast<std::size_t>(count));
    m_pos += count;
    return count;
}

// An empty result stands for a refused read as well as for a count of 0.
std::vector<std::uint8_t> NetBuffer::ReadBytes(int count) {
    if (!CanRead(count)) return {};
    std::vector<std::uint8_t> bytes(m_buff + m_pos, m_buff + m_pos + count);
    m_pos += count;
    return bytes;
}

// Just the value 1 counts as true; 2 reads as false.
bool NetBuffer::ReadBool() { return ReadByte() == 1; }

std::uint8_t NetBuffer::ReadByte() {
    std::uint64_t v;
    ReadBigEndian(1, v);
    return static_cast<std::uint8_t>(v);
}

std::int16_t NetBuffer::ReadShort() { return static_cast<std::int16_t>(ReadUShort()); }

std::uint16_t NetBuffer::ReadUShort() {
    std::uint64_t v;
    ReadBigEndian(2, v);
    return static_cast<std::uint16_t>(v);
}

std::int32_t NetBuffer::ReadInt() { return static_cast<std::int32_t>(ReadUInt()); }

std::uint32_t NetBuffer::ReadUInt() {
    std::uint64_t v;
    ReadBigEndian(4, v);
    return static_cast<std::uint32_t>(v);
}

std::int64_t NetBuffer::ReadLong() { return static_cast<std::int64_t>(ReadULong()); }

std::uint64_t NetBuffer::ReadULong() {
    std::uint64_t v;
    ReadBigEndian(8, v);
    return v;
}

float NetBuffer::ReadFloat() { return std::bit_cast<float>(ReadUInt()); }

double NetBuffer::ReadDouble() { return std::bit_cast<double>(ReadULong()); }

std::string NetBuffer::ReadUTF() {
    const int start = m_pos;
    std::uint64_t raw;
    if (!ReadBigEndian(4, raw)) return {};
    // A prefix of 2^31 or more turns negative and is refused below.
    const auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
    if (count < 0 || static_cast<std::int64_t>(m_pos) + count > m_capacity) {
        Debuger::LogError(LOG_TAG, "ReadUTF() byte count {0} at position {1} passes the capacity {2}", count, start,
                          m_capacity);
        // Undoes the reading of the prefix, so a refused string leaves the cursor where the call
        // found it.
        m_pos = start;
        return {};
    }
    // The bytes are taken as they are, with no check that they form valid UTF-8.
    std::string text(reinterpret_cast<const char*>(m_buff + m_pos), static_cast<std::size_t>(count));
    m_pos += count;
    return text;
}

}  // namespace Tarn::Network
