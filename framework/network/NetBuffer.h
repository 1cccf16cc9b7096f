// NetBuffer: a fixed-capacity byte buffer for composing and parsing network data, with typed
// readers and writers that always use big-endian (network) byte order, whatever the machine.
// Strings are UTF-8 behind a 4-byte big-endian signed byte count; floats and doubles are their
// IEEE 754 bit patterns, most significant byte first.
//
// State: a read position, a length (valid bytes from index 0; appending writes go there) and
// a capacity that never grows by itself (AdjustCapacity does). The storage is either owned or a
// view of the caller's memory (the span constructors and Attach), which must outlive the buffer.
// A buffer made over const bytes is read-only: its writes fail.
//
// Failures are a log line (tag "NetBuffer") and a neutral result with the buffer unchanged:
// writes past the capacity return -1 ("TarnBuffer out of capacity."); reads never leave the
// backing storage: a read that would pass its end returns 0 / empty and keeps the position.
// Reads do not compare the position with the length: bytes between length and capacity read
// as whatever the storage holds. One instance belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tarn::Network {

class NetBuffer {
public:
    static constexpr const char* LOG_TAG = "NetBuffer";

    // --- construction and state
    explicit NetBuffer(int capacity);                        // owned, zeroed storage
    NetBuffer() = default;                                   // no storage: capacity 0
    explicit NetBuffer(std::span<std::uint8_t> buff);        // view of the caller's bytes, length 0
    explicit NetBuffer(std::span<const std::uint8_t> buff);  // read-only view, length 0
    NetBuffer(const NetBuffer& other);                       // owned copy of the other's storage
    NetBuffer& operator=(const NetBuffer& other);
    NetBuffer(NetBuffer&& other) noexcept;
    NetBuffer& operator=(NetBuffer&& other) noexcept;
    virtual ~NetBuffer() = default;

    // Takes buff as storage: position 0, length min(len, size); a null buffer is refused.
    bool Attach(std::span<std::uint8_t> buff, int len);
    bool Attach(std::span<const std::uint8_t> buff, int len);  // read-only
    void Clear();                                              // position and length 0; the bytes stay
    void AdjustCapacity(int newCapacity);  // new owned storage keeping the first min(len, new) bytes

    int Capacity() const { return m_capacity; }
    int Position() const { return m_pos; }
    void Position(int pos) { m_pos = pos; }  // unchecked; reads check
    int Length() const { return m_len; }
    int BytesAvailable() const { return m_len - m_pos; }
    std::uint8_t* GetBytes() { return m_buff; }  // the storage itself; Capacity() bytes
    const std::uint8_t* GetBytes() const { return m_buff; }
    std::span<const std::uint8_t> Data() const { return {m_buff, static_cast<std::size_t>(m_len)}; }  // valid bytes
    bool IsReadOnly() const { return m_readOnly; }
    void SetPositionToLength() { m_pos = m_len; }
    std::string ToHexString() const;  // the valid bytes as lower-case hex; empty for none
    std::string ToString() const { return ToHexString(); }

    // Moves the bytes from pos (-1: the position), clamped to 0..length, to the front;
    // position 0, length = the bytes moved. How a stream reader drops consumed bytes.
    void Arrangement(int pos = -1);

    // Reserves writeLen bytes at writePos (-1: append at the length); the index to write at,
    // or -1 when it would pass the capacity. Every write starts with it.
    int UpdateLenAndGetWritePos(int writePos, int writeLen);

    // --- bulk appends and copies
    // Appends count bytes of src from srcOffset (count < 1: all the rest); the new length or -1.
    int AddBytes(std::span<const std::uint8_t> src, int srcOffset = 0, int count = 0);
    int AddBuffer(const NetBuffer& src);  // its valid bytes
    // Copies src's bytes from srcOffset up to its length to dstOffset; the length grows to the
    // copy's end (or becomes it with bResetLen). The resulting length, or -1 when out of range.
    int CopyWith(const NetBuffer& src, int srcOffset, int dstOffset = 0, bool bResetLen = false);
    int CopyWith(const NetBuffer& src) { return CopyWith(src, 0, 0, false); }
    // Declares len bytes written directly into the storage (writePos 0: length becomes len).
    int AddLength(int len, int writePos = -1);

    // --- writers: the index just behind the written bytes, or -1
    int WriteByte(std::uint8_t value, int writePos = -1);
    int WriteShort(std::int16_t value, int writePos = -1);
    int WriteUShort(std::uint16_t value, int writePos = -1);
    int WriteInt(std::int32_t value, int writePos = -1);
    int WriteUInt(std::uint32_t value, int writePos = -1);
    int WriteLong(std::int64_t value, int writePos = -1);
    int WriteULong(std::uint64_t value, int writePos = -1);
    int WriteFloat(float value, int writePos = -1);
    int WriteDouble(double value, int writePos = -1);
    int WriteBytes(std::span<const std::uint8_t> src, int srcOffset, int count, int writePos = -1);
    int WriteBytes(std::span<const std::uint8_t> value, int writePos = -1);
    int WriteUTF8(std::string_view value, int writePos = -1);  // 4-byte count, then the bytes

    // --- readers: at the position, advancing it by the bytes taken
    int Skip(int count) { return m_pos += count; }
    int ReadBytes(std::span<std::uint8_t> dst, int dstOffset, int count);  // bytes read, or -1
    std::vector<std::uint8_t> ReadBytes(int count);                        // empty when out of range
    bool ReadBool();                                                       // true only for the byte 1
    std::uint8_t ReadByte();
    std::int16_t ReadShort();
    std::uint16_t ReadUShort();
    std::int32_t ReadInt();
    std::uint32_t ReadUInt();
    std::int64_t ReadLong();
    std::uint64_t ReadULong();
    float ReadFloat();
    double ReadDouble();
    // A 4-byte signed count n, then n bytes as UTF-8. A negative n or one that passes the
    // storage's end is refused before anything is allocated: empty text, position unchanged.
    std::string ReadUTF();

private:
    bool CanRead(int count) const;  // count bytes at the position lie inside the storage
    int WriteRaw(const void* bytes, int count, int writePos);
    int WriteBigEndian(std::uint64_t value, int size, int writePos);
    bool ReadBigEndian(int size, std::uint64_t& value);

    std::vector<std::uint8_t> m_owned;  // storage when owned
    std::uint8_t* m_buff = nullptr;     // the storage (owned or the caller's)
    int m_pos = 0;
    int m_len = 0;
    int m_capacity = 0;
    bool m_readOnly = false;
};

}  // namespace Tarn::Network
