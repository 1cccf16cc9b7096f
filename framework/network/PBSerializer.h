// PBSerializer: the one entry point through which every record is encoded to and decoded from
// Protocol Buffers bytes (RPC and lockstep messages, room records, the arena's wire form, the
// stored "AppConfig.data"). Nothing else calls libprotobuf's Serialize/Parse directly.
//
// Wire rules, binding every peer and every stored file:
//   1. fields are written in field-number order, each present field once (repeated: per element);
//   2. int32 is the varint of its 64-bit two's complement (a negative value takes 10 bytes);
//      uint32, bool and enums are varints; strings, bytes and nested records are length-delimited;
//   3. repeated scalars are not packed: one key and one varint per element, zeros included;
//   4. a singular scalar equal to 0 / 0.0 / false, an empty string or bytes, and an absent nested
//      record are not written;
//   5. decoding starts from a newly constructed record (its declared defaults) and applies each
//      field present, appending to repeated fields; unknown fields are skipped and dropped.
//
// How the .proto files must be written so that this holds (see docs/records.md):
//   - `syntax = "proto2";`, singular fields `optional`, non-zero defaults as `[default = ...]`;
//   - repeated scalars plain `repeated` (proto2 never packs unless told to): never `[packed=true]`;
//   - no `required`, no maps, no extensions, no oneofs.
// Encoding clears, through reflection and recursively into nested records, every singular scalar
// field that equals zero (rule 4) and then lets libprotobuf write the record (its generated code
// writes known fields in number order, rule 1). The caller's record is never modified: a copy is
// stripped only when it holds such a zero. Consequence, intended: a zero set on a field whose
// default is not zero (FSPParam.serverTimeout = 0) is not written and decodes as the default (15000).
//
// Failures are a log line (tag "PBSerializer") and a neutral result: an empty byte array, -1,
// false, no record. Decoding never throws; no length from the data is trusted for allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include <google/protobuf/message.h>

namespace Tarn::Network {

using Bytes = std::vector<std::uint8_t>;

class PBSerializer {
public:
    static constexpr const char* LOG_TAG = "PBSerializer";
    using Message = google::protobuf::Message;

    // --- encoding
    static Bytes NSerialize(const Message& record);             // the record's bytes
    static Bytes NSerialize(const Message* record);             // no record: empty bytes
    static bool NSerialize(const Message& record, Bytes& out);  // into out (reuses its storage)
    // Into the start of buffer; the byte count, or -1 with a log line when capacity is too small.
    static int NSerialize(const Message& record, std::uint8_t* buffer, int capacity);

    // --- decoding (rule 5). The record type is the template argument or a prototype.
    // Into out: out is reset to a new record first; on failure it stays a new record and false.
    static bool NDeserialize(const std::uint8_t* data, std::size_t len, Message& out);
    // A new record of the prototype's type, or null on failure.
    static std::unique_ptr<Message> NDeserializeNew(const std::uint8_t* data, std::size_t len,
                                                    const Message& prototype);

    template <typename T>
    static std::optional<T> NDeserialize(const std::uint8_t* data, std::size_t len) {
        static_assert(std::is_base_of_v<Message, T>, "records are Protocol Buffers messages");
        std::optional<T> record(std::in_place);
        if (!NDeserialize(data, len, *record)) return std::nullopt;
        return record;
    }
    template <typename T>
    static std::optional<T> NDeserialize(std::span<const std::uint8_t> data) {
        return NDeserialize<T>(data.data(), data.size());
    }
    // The whole rest of a stream (a stored file).
    template <typename T>
    static std::optional<T> NDeserialize(std::istream& in) {
        Bytes data;
        if (!ReadAll(in, data)) return std::nullopt;
        return NDeserialize<T>(data.data(), data.size());
    }

    // A deep copy by encoding and decoding (so rule 5 applies: zeros come back as defaults).
    template <typename T>
    static T Clone(const T& record) {
        T copy;
        const Bytes bytes = NSerialize(record);
        NDeserialize(bytes.data(), bytes.size(), copy);
        return copy;
    }

    // --- rule 4, exposed for tests and tools
    static bool HasZeroFields(const Message& record);  // some singular scalar is set and zero
    static void StripZeroFields(Message& record);      // clears those fields, recursively

private:
    static const Message* WithoutZeroFields(const Message& record, std::unique_ptr<Message>& holder);
    static bool ReadAll(std::istream& in, Bytes& out);
};

}  // namespace Tarn::Network
