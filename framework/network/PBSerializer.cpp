/*
 * Encodes and decodes protobuf messages, using reflection to drop zero-valued fields before the
 * library writes them. Both encoders obtain their source message from WithoutZeroFields, measure
 * it with ByteSizeLong, check the size against a limit and then serialize that same source.
 * Decoding clears the target, checks the input, parses and finally drops unknown fields. The only
 * state kept between calls is the limiter that thins out the log lines for bad input.
 */
#include "network/PBSerializer.h"

#include <climits>
#include <istream>
#include <iterator>

#include <google/protobuf/descriptor.h>

#include "network/LogText.h"
#include "runtime/Debuger.h"

namespace Tarn::Network {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Reflection;

// Expects a singular field that is present, since the singular getters do not accept repeated
// ones. Negative zero compares equal to 0.0, so it counts as zero too.
bool IsZero(const google::protobuf::Message& m, const Reflection& r, const FieldDescriptor& f) {
    switch (f.cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: return r.GetInt32(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_INT64: return r.GetInt64(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_UINT32: return r.GetUInt32(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_UINT64: return r.GetUInt64(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_FLOAT: return r.GetFloat(m, &f) == 0.0f;
        case FieldDescriptor::CPPTYPE_DOUBLE: return r.GetDouble(m, &f) == 0.0;
        case FieldDescriptor::CPPTYPE_BOOL: return !r.GetBool(m, &f);
        case FieldDescriptor::CPPTYPE_ENUM: return r.GetEnumValue(m, &f) == 0;
        case FieldDescriptor::CPPTYPE_STRING: {
            // GetStringReference may return a reference to scratch, so scratch has to outlive the
            // emptiness test.
            std::string scratch;
            return r.GetStringReference(m, &f, &scratch).empty();
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: return false;  // a present record is written
    }
    return false;
}

}  // namespace

// The record itself when it holds no zero to drop, else a stripped copy kept in holder.
const google::protobuf::Message* PBSerializer::WithoutZeroFields(const Message& record,
                                                                 std::unique_ptr<Message>& holder) {
    // The result points either at the caller's record or into holder, so both must stay alive
    // while it is used. A record without zeros costs a scan and no copy.
    if (!HasZeroFields(record)) return &record;
    holder.reset(record.New());
    holder->CopyFrom(record);
    StripZeroFields(*holder);
    return holder.get();
}

bool PBSerializer::HasZeroFields(const Message& record) {
    const auto* descriptor = record.GetDescriptor();
    const Reflection& r = *record.GetReflection();
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor& f = *descriptor->field(i);
        if (f.is_repeated()) {
            if (f.cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;  // scalars: every element
            const int n = r.FieldSize(record, &f);
            for (int j = 0; j < n; ++j) {
                if (HasZeroFields(r.GetRepeatedMessage(record, &f, j))) return true;
            }
            continue;
        }
        // An unset field's getter returns its default, so without this test an absent int32 would
        // look like a zero to drop. An absent nested record would yield its default instance, and
        // a self-nesting type would recurse without end.
        if (!r.HasField(record, &f)) continue;
        if (f.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            if (HasZeroFields(r.GetMessage(record, &f))) return true;
        } else if (IsZero(record, r, f)) {
            return true;
        }
    }
    return false;
}

void PBSerializer::StripZeroFields(Message& record) {
    const auto* descriptor = record.GetDescriptor();
    const Reflection& r = *record.GetReflection();
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor& f = *descriptor->field(i);
        if (f.is_repeated()) {
            if (f.cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
            const int n = r.FieldSize(record, &f);
            for (int j = 0; j < n; ++j) StripZeroFields(*r.MutableRepeatedMessage(&record, &f, j));
            continue;
        }
        // MutableMessage creates a missing nested record, so skipping absent fields keeps
        // stripping from adding empty ones to the output.
        if (!r.HasField(record, &f)) continue;
        if (f.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            // A nested record that loses all its fields here stays present and is written with
            // length 0.
            StripZeroFields(*r.MutableMessage(&record, &f));
        } else if (IsZero(record, r, f)) {
            r.ClearField(&record, &f);
        }
    }
}

bool PBSerializer::NSerialize(const Message& record, Bytes& out) {
    out.clear();
    std::unique_ptr<Message> stripped;
    const Message* source = WithoutZeroFields(record, stripped);
    const std::size_t size = source->ByteSizeLong();
    // The library call takes the size as an int, so the limit is tested before the cast.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        Debuger::LogError(LOG_TAG, "NSerialize() {0} is too large: {1} bytes", record.GetTypeName(), size);
        return false;
    }
    out.resize(size);
    if (size > 0 && !source->SerializePartialToArray(out.data(), static_cast<int>(size))) {
        Debuger::LogError(LOG_TAG, "NSerialize() {0} could not be encoded", record.GetTypeName());
        out.clear();
        return false;
    }
    return true;
}

Bytes PBSerializer::NSerialize(const Message& record) {
    Bytes out;
    // A failure leaves out empty, which the caller cannot tell from a record with nothing to
    // write.
    NSerialize(record, out);
    return out;
}

Bytes PBSerializer::NSerialize(const Message* record) { return record ? NSerialize(*record) : Bytes{}; }

int PBSerializer::NSerialize(const Message& record, std::uint8_t* buffer, int capacity) {
    std::unique_ptr<Message> stripped;
    const Message* source = WithoutZeroFields(record, stripped);
    const std::size_t size = source->ByteSizeLong();
    // The negative test comes before the cast, which would turn -1 into a huge capacity. With
    // int32 field 1 = 5 and field 2 = 0, only field 1 remains: 2 bytes, so capacity 2 returns 2
    // and capacity 1 returns -1.
    if (buffer == nullptr || capacity < 0 || size > static_cast<std::size_t>(capacity)) {
        Debuger::LogError(LOG_TAG, "NSerialize() {0} needs {1} bytes, the buffer holds {2}", record.GetTypeName(), size,
                          capacity);
        return -1;
    }
    if (size > 0 && !source->SerializePartialToArray(buffer, static_cast<int>(size))) {
        Debuger::LogError(LOG_TAG, "NSerialize() {0} could not be encoded", record.GetTypeName());
        return -1;
    }
    return static_cast<int>(size);
}

bool PBSerializer::NDeserialize(const std::uint8_t* data, std::size_t len, Message& out) {
    out.Clear();
    // Null with length 0 is accepted and gives a record with no fields set.
    if ((data == nullptr && len != 0) || len > static_cast<std::size_t>(INT_MAX)) {
        Debuger::LogError(LOG_TAG, "NDeserialize() {0}: no data or too much ({1} bytes)", out.GetTypeName(), len);
        return false;
    }
    if (len > 0 && !out.ParsePartialFromArray(data, static_cast<int>(len))) {
        // Records come from the network: a flood of bad ones costs a few lines per second.
        static LogLimiter limiter;
        std::uint32_t held = 0;
        if (limiter.Allow(held))
            Debuger::LogError(LOG_TAG, "NDeserialize() {0}: {1} bytes are not a valid record{2}", out.GetTypeName(),
                              len, HeldText(held));
        // Parsing may have filled some fields before it failed, so they are cleared again.
        out.Clear();
        return false;
    }
    // Otherwise the message would keep unknown fields and write them out again when encoded.
    out.DiscardUnknownFields();
    return true;
}

std::unique_ptr<google::protobuf::Message> PBSerializer::NDeserializeNew(const std::uint8_t* data, std::size_t len,
                                                                         const Message& prototype) {
    std::unique_ptr<Message> record(prototype.New());
    if (!NDeserialize(data, len, *record)) return nullptr;
    return record;
}

bool PBSerializer::ReadAll(std::istream& in, Bytes& out) {
    // These iterators read raw characters, so whitespace bytes survive; reading starts at the
    // stream's current position.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Debuger::LogError(LOG_TAG, "NDeserialize() the stream could not be read");
        return false;
    }
    return true;
}

}  // namespace Tarn::Network
