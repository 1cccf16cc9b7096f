// Net buffer layouts, the encoding utilities and the message head, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../framework/LogCapture.h"
#include "network/NetBuffer.h"
#include "network/NetBufferReader.h"
#include "network/NetBufferWriter.h"
#include "network/ProtocolHead.h"
#include "network/TarnEncoding.h"

using namespace Tarn::Network;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Copies the bytes from 0 up to Length, independent of the read position, so a layout can be
// compared with a literal.
Bytes Valid(const NetBuffer& b) { return Bytes(b.Data().begin(), b.Data().end()); }

}  // namespace

// --- big-endian layouts

struct WriteCase {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and convert to it.
    void (*write)(NetBuffer&);
    Bytes expected;
};

// Each case gets a fresh buffer, so its bytes start at 0 and the length equals the size written. A
// write returns the position after it. For text that is the four-byte count plus the bytes: "hé"
// has two characters but three bytes, so the count is 3 and the result 7.
TEST(NetBufferLayout, WritersAreBigEndian) {
    const WriteCase cases[] = {
        {"int", [](NetBuffer& b) { EXPECT_EQ(b.WriteInt(0x01020304), 4); }, {0x01, 0x02, 0x03, 0x04}},
        {"short -2", [](NetBuffer& b) { b.WriteShort(-2); }, {0xFF, 0xFE}},
        {"ushort", [](NetBuffer& b) { b.WriteUShort(0xABCD); }, {0xAB, 0xCD}},
        {"uint", [](NetBuffer& b) { b.WriteUInt(0xFFFFFFFEu); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"float 1.0", [](NetBuffer& b) { b.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"double 1.0", [](NetBuffer& b) { b.WriteDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"long", [](NetBuffer& b) { b.WriteLong(0x0102030405060708LL); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"ulong max", [](NetBuffer& b) { b.WriteULong(~0ULL); }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"utf8 hé", [](NetBuffer& b) { EXPECT_EQ(b.WriteUTF8("h\xC3\xA9"), 7); }, {0, 0, 0, 3, 0x68, 0xC3, 0xA9}},
        {"utf8 empty", [](NetBuffer& b) { b.WriteUTF8(""); }, {0, 0, 0, 0}},
        {"byte", [](NetBuffer& b) { b.WriteByte(0x7F); }, {0x7F}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        NetBuffer buffer(16);
        c.write(buffer);
        EXPECT_EQ(Valid(buffer), c.expected);
        EXPECT_EQ(buffer.Length(), static_cast<int>(c.expected.size()));
    }
}

// Writes append at the length and leave the read position at 0, so reading can start without a
// rewind. The values must be read in the order they were written, since nothing in the buffer
// marks their types.
TEST(NetBufferLayout, ReadersMirrorTheWriters) {
    NetBuffer buffer(64);
    buffer.WriteInt(0x01020304);
    buffer.WriteShort(-2);
    buffer.WriteFloat(1.5f);
    buffer.WriteDouble(-2.25);
    buffer.WriteLong(-5);
    // The highest bit is set, so a detour through a signed or floating type would show.
    buffer.WriteULong(0x8000000000000001ULL);
    buffer.WriteUTF8("h\xC3\xA9");
    buffer.WriteByte(2);

    EXPECT_EQ(buffer.ReadInt(), 0x01020304);
    EXPECT_EQ(buffer.Position(), 4);
    EXPECT_EQ(buffer.ReadShort(), -2);
    EXPECT_EQ(buffer.ReadFloat(), 1.5f);
    EXPECT_EQ(buffer.ReadDouble(), -2.25);
    EXPECT_EQ(buffer.ReadLong(), -5);
    EXPECT_EQ(buffer.ReadULong(), 0x8000000000000001ULL);
    EXPECT_EQ(buffer.ReadUTF(), "h\xC3\xA9");
    // The byte 2 is consumed all the same, which leaves no bytes available.
    EXPECT_FALSE(buffer.ReadBool()) << "only the byte 1 is true";
    EXPECT_EQ(buffer.BytesAvailable(), 0);

    const Bytes ffFe{0xFF, 0xFE};
    NetBufferReader reader(ffFe);
    // The same two bytes read as 65534 without a sign and as -2 with one; Position(0) goes back
    // for the second reading.
    EXPECT_EQ(reader.ReadUShort(), 65534);
    reader.Position(0);
    EXPECT_EQ(reader.ReadShort(), -2);
}

// --- capacity and positions

TEST(NetBufferCapacity, RefusedWriteChangesNothing) {
    LogCapture log;
    NetBuffer buffer(4);
    buffer.WriteByte(1);
    buffer.WriteByte(2);
    buffer.WriteByte(3);
    // Three of four bytes are used and a short would end at 5. The length stays 3, so the single
    // byte that still fits can be written afterwards.
    EXPECT_EQ(buffer.WriteShort(7), -1);
    EXPECT_TRUE(log.Contains("TarnBuffer out of capacity."));
    EXPECT_EQ(buffer.Length(), 3);
    EXPECT_EQ(buffer.WriteByte(4), 4);
    EXPECT_EQ(Valid(buffer), (Bytes{1, 2, 3, 4}));

    // A text is reserved with its count: a refusal writes neither.
    NetBuffer small(6);
    // Count and text need 4 + 3 = 7 bytes of 6. The count alone would fit, and writing it would
    // leave a text without its bytes.
    EXPECT_EQ(small.WriteUTF8("abc"), -1);
    EXPECT_EQ(small.Length(), 0);
}

TEST(NetBufferCapacity, WriteAtAPositionExtendsTheLengthOnlyPastIt) {
    NetBuffer buffer(8);
    // The first argument is the value, the second the position: bytes 2 to 5 are written and the
    // length grows to 6, taking in the two untouched zero bytes before them. The later write at 0
    // returns its own end, 1, and leaves the length alone.
    EXPECT_EQ(buffer.WriteInt(7, 2), 6);
    EXPECT_EQ(buffer.Length(), 6);
    EXPECT_EQ(buffer.WriteByte(1, 0), 1);
    EXPECT_EQ(buffer.Length(), 6);
    EXPECT_EQ(Valid(buffer), (Bytes{1, 0, 0, 0, 0, 7}));
    EXPECT_EQ(buffer.WriteInt(1, 5), -1) << "5 + 4 passes the capacity";
    EXPECT_EQ(buffer.Length(), 6);
}

TEST(NetBufferCapacity, AddBytesAppendsOrNames) {
    LogCapture log;
    NetBuffer buffer(6);
    const Bytes src{9, 8, 7};
    EXPECT_EQ(buffer.AddBytes(src), 3);
    // The offset applies to the source: from 1 on, only 8 and 7 are appended, 3 + 2 = 5.
    EXPECT_EQ(buffer.AddBytes(src, 1), 5);
    EXPECT_EQ(Valid(buffer), (Bytes{9, 8, 7, 8, 7}));
    EXPECT_EQ(buffer.AddBytes(src), -1);
    EXPECT_TRUE(log.Contains("TarnBuffer(5+3) Out of Capacity(6)."));
    EXPECT_EQ(buffer.Length(), 5);
    EXPECT_EQ(buffer.AddBytes(src, 4), -1) << "an offset past the source";
}

TEST(NetBufferCapacity, ArrangementAndAdjustCapacity) {
    NetBuffer buffer(8);
    buffer.WriteBytes(Bytes{1, 2, 3, 4, 5});
    buffer.Position(3);
    // Drops the bytes already read, moves the rest (4 and 5) to the front and puts the position
    // back to 0, which makes room for more writes.
    buffer.Arrangement();
    EXPECT_EQ(Valid(buffer), (Bytes{4, 5}));
    EXPECT_EQ(buffer.Position(), 0);

    // A position past the end can be set. Arrangement then finds nothing left to keep and empties
    // the buffer.
    buffer.Position(9);
    buffer.Arrangement();
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Position(), 0);

    NetBuffer shrink(8);
    shrink.WriteBytes(Bytes{1, 2, 3, 4, 5});
    shrink.Position(4);
    // Shrinking cuts the length from 5 and the position from 4 down to the new capacity of 2.
    // Growing again keeps the two bytes but does not bring back the lost ones.
    shrink.AdjustCapacity(2);
    EXPECT_EQ(shrink.Capacity(), 2);
    EXPECT_EQ(shrink.Length(), 2);
    EXPECT_EQ(shrink.Position(), 2);
    EXPECT_EQ(Valid(shrink), (Bytes{1, 2}));
    shrink.AdjustCapacity(4);
    EXPECT_EQ(shrink.WriteShort(0x0304), 4);
    EXPECT_EQ(Valid(shrink), (Bytes{1, 2, 3, 4}));
}

TEST(NetBufferCapacity, CopyWithAndAddLength) {
    NetBuffer src(8);
    src.WriteBytes(Bytes{1, 2, 3, 4});
    NetBuffer dst(8);
    dst.WriteBytes(Bytes{9, 9, 9, 9, 9, 9});
    // Copies from source offset 2 to position 1, so 3 and 4 land on bytes 1 and 2. The result is
    // the buffer's length, 6, not the end of the copy, 3. With true as the last argument, the
    // length is set to the end of the copy instead.
    EXPECT_EQ(dst.CopyWith(src, 2, 1), 6) << "ends inside the length: length stays";
    EXPECT_EQ(Valid(dst), (Bytes{9, 3, 4, 9, 9, 9}));
    EXPECT_EQ(dst.CopyWith(src, 0, 0, true), 4);
    EXPECT_EQ(Valid(dst), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(dst.CopyWith(src, 0, 6), -1) << "would pass the capacity";
    EXPECT_EQ(dst.Length(), 4);

    NetBuffer declared(8);
    // Declares bytes as valid without writing them. The second form counts from the given
    // position, 0 + 5 = 5, and 5 + 9 passes the capacity of 8.
    EXPECT_EQ(declared.AddLength(3), 3);
    EXPECT_EQ(declared.AddLength(5, 0), 5);
    EXPECT_EQ(declared.AddLength(9), -1);
}

TEST(NetBufferCapacity, ReadsBeyondTheStorageAreRefusedNotOverrun) {
    LogCapture log;
    const Bytes three{1, 2, 3};
    NetBufferReader reader(three);
    EXPECT_EQ(reader.ReadInt(), 0);
    EXPECT_EQ(reader.Position(), 0) << "a refused read keeps the position";
    EXPECT_TRUE(reader.ReadBytes(4).empty());
    // Skip and Position accept places outside the storage; it is the read that checks. Each
    // refused read gives 0 or an empty result and logs an error, four in all here.
    reader.Skip(10);
    EXPECT_EQ(reader.ReadByte(), 0);
    reader.Position(-1);
    EXPECT_EQ(reader.ReadByte(), 0);
    EXPECT_GE(log.Count(Engine::LogLevel::Error), 4);
}

TEST(NetBufferCapacity, TextCountFromTheDataIsJudgedFirst) {
    LogCapture log;
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"count past the storage", {0x7F, 0xFF, 0xFF, 0xFF, 'a'}},
        {"count one too many", {0, 0, 0, 2, 'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetBufferReader reader(c.data);
        EXPECT_EQ(reader.ReadUTF(), "");
        // The position goes back to before the count, so a refused text consumes nothing.
        EXPECT_EQ(reader.Position(), 0);
    }
    // Between length and capacity the storage's bytes are read as they are.
    Bytes storage{0, 0, 0, 1, 'z', 0};
    NetBuffer stale{std::span<std::uint8_t>(storage)};
    // The length ends right after the count, and 'z' at index 4 lies beyond it but within the
    // capacity of 6.
    stale.AddLength(4);
    EXPECT_EQ(stale.ReadUTF(), "z");
}

TEST(NetBufferViews, ReadOnlyViewRefusesWritesAndSharesStorage) {
    LogCapture log;
    const Bytes data{1, 2};
    NetBufferReader reader(data);
    EXPECT_EQ(reader.Length(), 2);
    EXPECT_EQ(reader.WriteByte(1, 0), -1);
    // Same pointer, so no copy is made: the bytes must outlive the reader. The writer below
    // likewise works directly in storage, but starts with length 0, while a reader starts with all
    // its bytes valid.
    EXPECT_EQ(reader.GetBytes(), data.data());

    Bytes storage(4, 0);
    NetBufferWriter writer(storage);
    EXPECT_EQ(writer.Length(), 0);
    writer.WriteShort(0x0102);
    EXPECT_EQ(storage[0], 1);
    EXPECT_EQ(storage[1], 2);

    NetBuffer none;
    EXPECT_FALSE(none.Attach(std::span<std::uint8_t>(), 3));
    EXPECT_TRUE(log.Contains("NetBuffer Attach A Null Buffer!"));
    EXPECT_TRUE(none.Attach(std::span<std::uint8_t>(storage), 9));
    EXPECT_EQ(none.Length(), 4) << "the length is limited to the storage";

    NetBufferReader empty{std::span<const std::uint8_t>()};
    EXPECT_EQ(empty.Capacity(), 0);
    EXPECT_EQ(empty.Length(), 0);
}

TEST(NetBufferViews, CopiesOwnTheirBytesAndMovesEmptyTheSource) {
    NetBuffer a(4);
    a.WriteShort(0x0102);
    NetBuffer copy(a);
    copy.WriteByte(9, 0);
    EXPECT_EQ(a.GetBytes()[0], 1);
    // The storage goes to the new buffer, and the source is left with capacity 0. The copy above
    // has bytes of its own, so its write at 0 did not reach a.
    NetBuffer moved(std::move(a));
    EXPECT_EQ(Valid(moved), (Bytes{1, 2}));
    EXPECT_EQ(a.Capacity(), 0);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    EXPECT_EQ(moved.ToHexString(), "0102");
    EXPECT_EQ(NetBuffer(4).ToHexString(), "") << "no valid bytes, no text";
}

// --- encoding utilities

TEST(TarnEncodingHex, BothDirections) {
    EXPECT_EQ(TarnEncoding::BytesToHex(Bytes{0x0A, 0xFF}), "0aff");
    EXPECT_EQ(TarnEncoding::BytesToHex(Bytes{0x0A, 0xFF}, 1), "0a");
    // A size beyond the data is limited to the data, here two bytes.
    EXPECT_EQ(TarnEncoding::BytesToHex(Bytes{0x0A, 0xFF}, 5), "0aff");
    EXPECT_EQ(TarnEncoding::BytesToHex(Bytes{}), "");
    EXPECT_EQ(TarnEncoding::HexToBytes("0aFF"), (Bytes{0x0A, 0xFF}));
    // Characters that are no hex digits count as 0 and are not refused; only an odd number of
    // digits gives an empty result and an error.
    EXPECT_EQ(TarnEncoding::HexToBytes("zz"), (Bytes{0x00}));
    LogCapture log;
    EXPECT_TRUE(TarnEncoding::HexToBytes("abc").empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

TEST(TarnEncodingXor, InPlaceAndCopying) {
    Bytes data{1, 2, 3, 4, 5};
    const Bytes key{0xFF, 0x0F};
    // The key starts at the first changed byte, not at the start of the data: 2 ^ FF = FD, 3 ^ 0F
    // = 0C, then again 4 ^ FF = FB. The result is the position after the range, 1 + 3 = 4, so an
    // empty range gives its own start.
    EXPECT_EQ(TarnEncoding::XORCodec(data, 1, 3, key), 4);
    EXPECT_EQ(data, (Bytes{1, 0xFD, 0x0C, 0xFB, 5}));
    EXPECT_EQ(TarnEncoding::XORCodec(data, 1, 3, key), 4);
    EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 5})) << "applying the key twice restores the bytes";
    EXPECT_EQ(TarnEncoding::XORCodec(data, 2, 0, key), 2);
    // 3 + 3 passes the five bytes. This refusal and the one for an empty key return -1 and leave
    // the data unchanged.
    EXPECT_EQ(TarnEncoding::XORCodec(data, 3, 3, key), -1);
    EXPECT_EQ(TarnEncoding::XORCodec(data, 0, 1, Bytes{}), -1);
    EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 5}));

    Bytes out(5);
    EXPECT_EQ(TarnEncoding::XORCodec(data, out, key), 5);
    EXPECT_EQ(out, (Bytes{0xFE, 0x0D, 0xFC, 0x0B, 0xFA}));
    Bytes shortOut(4);
    EXPECT_EQ(TarnEncoding::XORCodec(data, shortOut, key), -1);
    EXPECT_EQ(TarnEncoding::XORCodec(Bytes{}, out, key), 0);
}

// Adds the data as 16-bit words, low byte first, folds the carry back in and inverts. For "abc"
// that is 0x6261 + 0x0063 = 0x62C4, inverted 0x9D3B; the odd last byte counts as a low byte. Four
// FF bytes add up to 0x1FFFE, fold to 0xFFFF and give 0. No data gives the inverted 0.
TEST(TarnEncodingCheckSum, Examples) {
    const struct {
        Bytes data;
        std::uint16_t sum;
    } cases[] = {
        {{}, 0xFFFF},
        {{0x01, 0x02}, 0xFDFE},
        {{'a', 'b', 'c'}, 0x9D3B},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TarnEncoding::CheckSum(c.data), c.sum) << TarnEncoding::BytesToHex(c.data);
    }
    EXPECT_EQ(TarnEncoding::CheckSum(Bytes{0x01, 0x02, 0x03}, 2), 0xFDFE) << "only the first size bytes";
}

// --- message head

TEST(ProtocolHeadWire, FourteenBytesBothWays) {
    ProtocolHead head;
    head.pid = 1;
    head.index = 2;
    head.dataSize = 3;
    head.checksum = 0xABCD;
    NetBuffer buffer(32);
    // One byte ahead of the head shows that Serialize appends at the length and does not start at
    // 0. Reading therefore begins at position 1 and ends at 1 + 14 = 15.
    buffer.WriteByte(0xEE);
    head.Serialize(buffer);
    EXPECT_EQ(Valid(buffer), (Bytes{0xEE, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0xAB, 0xCD}));

    buffer.Position(1);
    const ProtocolHead read = ProtocolHead::Deserialize(buffer);
    EXPECT_EQ(read.pid, 1u);
    EXPECT_EQ(read.index, 2u);
    EXPECT_EQ(read.dataSize, 3);
    EXPECT_EQ(read.checksum, 0xABCD);
    EXPECT_EQ(buffer.Position(), 15);

    // Ten bytes would hold pid and index, 8 together, but not all 14, so the whole size has to be
    // checked before the first field is written.
    NetBuffer full(10);
    head.Serialize(full);
    EXPECT_EQ(full.Length(), 0) << "a head that does not fit is not written in part";
    ProtocolHead none;
    full.WriteBytes(Bytes(10, 1));
    // Ten valid bytes are too few for a head, and the failure is reported by the result.
    EXPECT_FALSE(ProtocolHead::TryDeserialize(full, none));
}
