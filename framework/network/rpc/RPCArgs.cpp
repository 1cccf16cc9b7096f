/*
 * Turns the std::any values of a call into typed byte strings in an RPCMessage and back. SetArgs
 * and GetArgs walk the argument list and leave each value to EncodeArg or DecodeArg, which pass
 * numbers through a NetBuffer and copy strings and byte arrays as they are. Encoding reports no
 * errors, while decoding checks count and sizes and returns a reason with the first argument that
 * fails. No state is kept between calls.
 */
#include "network/rpc/RPCArgs.h"

#include "network/LogText.h"

#include <array>

#include "network/NetBuffer.h"

namespace Tarn::Network::RPCLite {

namespace {

// Zero means any length is acceptable, which DecodeArg uses to skip its size check. A new
// fixed-width type must be added here as well as in both conversions, or wrong sizes would reach
// the reader.
int FixedSize(RPCArgType type) {
    switch (type) {
        case RPCArgType::Int:
        case RPCArgType::UInt:
        case RPCArgType::Float: return 4;
        case RPCArgType::Long:
        case RPCArgType::ULong:
        case RPCArgType::Double: return 8;
        case RPCArgType::Short:
        case RPCArgType::UShort: return 2;
        case RPCArgType::Byte:
        case RPCArgType::Bool: return 1;
        default: return 0;  // variable: String, ByteArray, Unkown
    }
}

// Copies only the bytes written, not the whole scratch array, so a Short gives two bytes and not
// eight. The message owns its copy, and the caller's scratch may go out of scope.
void SetRaw(RPCRawArg& out, RPCArgType type, const NetBuffer& bytes) {
    out.set_type(static_cast<std::int32_t>(type));
    out.set_raw_value(reinterpret_cast<const char*>(bytes.GetBytes()), static_cast<std::size_t>(bytes.Length()));
}

}  // namespace

// Takes the plain number because a code from the wire need not be one of the enum's values.
const char* ArgTypeName(std::int32_t type) {
    switch (static_cast<RPCArgType>(type)) {
        case RPCArgType::Int: return "Int";
        case RPCArgType::UInt: return "UInt";
        case RPCArgType::Long: return "Long";
        case RPCArgType::ULong: return "ULong";
        case RPCArgType::Short: return "Short";
        case RPCArgType::UShort: return "UShort";
        case RPCArgType::Double: return "Double";
        case RPCArgType::Float: return "Float";
        case RPCArgType::String: return "String";
        case RPCArgType::Byte: return "Byte";
        case RPCArgType::Bool: return "Bool";
        case RPCArgType::ByteArray: return "ByteArray";
        default: return "Unkown";
    }
}

// any_cast matches the stored type exactly and converts nothing: a std::int32_t 5 goes out as Int,
// a std::int64_t 5 as Long, and a plain char matches no branch. Callers must therefore store the
// very type the receiving handler expects.
void EncodeArg(const std::any& value, RPCRawArg& out) {
    out.Clear();
    // Eight bytes hold the widest fixed types, Long, ULong and Double; strings and byte arrays
    // bypass this buffer.
    std::array<std::uint8_t, 8> scratch{};
    NetBuffer buffer{std::span<std::uint8_t>(scratch)};
    if (const auto* v = std::any_cast<std::int32_t>(&value)) {
        buffer.WriteInt(*v);
        SetRaw(out, RPCArgType::Int, buffer);
    } else if (const auto* v = std::any_cast<std::uint32_t>(&value)) {
        buffer.WriteUInt(*v);
        SetRaw(out, RPCArgType::UInt, buffer);
    } else if (const auto* v = std::any_cast<std::int64_t>(&value)) {
        buffer.WriteLong(*v);
        SetRaw(out, RPCArgType::Long, buffer);
    } else if (const auto* v = std::any_cast<std::uint64_t>(&value)) {
        buffer.WriteULong(*v);
        SetRaw(out, RPCArgType::ULong, buffer);
    } else if (const auto* v = std::any_cast<std::int16_t>(&value)) {
        buffer.WriteShort(*v);
        SetRaw(out, RPCArgType::Short, buffer);
    } else if (const auto* v = std::any_cast<std::uint16_t>(&value)) {
        buffer.WriteUShort(*v);
        SetRaw(out, RPCArgType::UShort, buffer);
    } else if (const auto* v = std::any_cast<double>(&value)) {
        buffer.WriteDouble(*v);
        SetRaw(out, RPCArgType::Double, buffer);
    } else if (const auto* v = std::any_cast<float>(&value)) {
        buffer.WriteFloat(*v);
        SetRaw(out, RPCArgType::Float, buffer);
    } else if (const auto* v = std::any_cast<std::uint8_t>(&value)) {
        buffer.WriteByte(*v);
        SetRaw(out, RPCArgType::Byte, buffer);
    } else if (const auto* v = std::any_cast<bool>(&value)) {
        buffer.WriteByte(*v ? 1 : 0);
        SetRaw(out, RPCArgType::Bool, buffer);
    } else if (const auto* v = std::any_cast<std::string>(&value)) {
        out.set_type(static_cast<std::int32_t>(RPCArgType::String));
        out.set_raw_value(*v);
    } else if (const auto* v = std::any_cast<std::string_view>(&value)) {
        out.set_type(static_cast<std::int32_t>(RPCArgType::String));
        out.set_raw_value(std::string(*v));
    } else if (const auto* v = std::any_cast<const char*>(&value)) {
        out.set_type(static_cast<std::int32_t>(RPCArgType::String));
        // A null pointer is sent as an empty string, which DecodeArg turns into no value.
        out.set_raw_value(*v ? *v : "");
    } else if (const auto* v = std::any_cast<Bytes>(&value)) {
        out.set_type(static_cast<std::int32_t>(RPCArgType::ByteArray));
        out.set_raw_value(reinterpret_cast<const char*>(v->data()), v->size());
    }
    // Anything else (or no value): Unkown with no bytes.
}

// On failure value is left empty and error holds the reason; on success error is not touched.
bool DecodeArg(const RPCRawArg& arg, std::any& value, std::string& error) {
    value.reset();
    const std::string& raw = arg.raw_value();
    // Must come before the size check, or an Int without bytes would be refused as 0 instead of 4.
    if (raw.empty()) return true;  // no value, whatever the type
    const auto type = static_cast<RPCArgType>(arg.type());
    const int expected = FixedSize(type);
    // An Int with three bytes stops here with "Int needs 4 bytes, got 3", so the reads below find
    // exactly the bytes they need.
    if (expected != 0 && static_cast<int>(raw.size()) != expected) {
        error = std::string(ArgTypeName(arg.type())) + " needs " + std::to_string(expected) + " bytes, got " +
                std::to_string(raw.size());
        return false;
    }
    NetBuffer buffer{std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size())};
    switch (type) {
        case RPCArgType::Int: value = buffer.ReadInt(); break;
        case RPCArgType::UInt: value = buffer.ReadUInt(); break;
        case RPCArgType::Long: value = buffer.ReadLong(); break;
        case RPCArgType::ULong: value = buffer.ReadULong(); break;
        case RPCArgType::Short: value = buffer.ReadShort(); break;
        case RPCArgType::UShort: value = buffer.ReadUShort(); break;
        case RPCArgType::Double: value = buffer.ReadDouble(); break;
        case RPCArgType::Float: value = buffer.ReadFloat(); break;
        case RPCArgType::Byte: value = buffer.ReadByte(); break;
        case RPCArgType::Bool: value = buffer.ReadByte() != 0; break;
        case RPCArgType::String: value = raw; break;
        default: value = Bytes(raw.begin(), raw.end()); break;  // ByteArray, Unkown, unknown codes
    }
    return true;
}

void SetArgs(RPCMessage& msg, const RPCArgs& args) {
    // Without this, a reused message would keep its old arguments in front of the new ones.
    msg.clear_raw_args();
    for (const std::any& value : args) EncodeArg(value, *msg.add_raw_args());
}

bool GetArgs(const RPCMessage& msg, RPCArgs& out, std::string& error) {
    out.clear();
    // The count comes from the sender, so it is checked before out is sized by it; 16 arguments
    // pass and 17 are refused.
    if (msg.raw_args_size() > MAX_RPC_ARGS) {
        error = std::to_string(msg.raw_args_size()) + " arguments, at most " + std::to_string(MAX_RPC_ARGS);
        return false;
    }
    out.resize(static_cast<std::size_t>(msg.raw_args_size()));
    for (int i = 0; i < msg.raw_args_size(); ++i) {
        std::string reason;
        if (!DecodeArg(msg.raw_args(i), out[static_cast<std::size_t>(i)], reason)) {
            // Adds the zero-based position, for example "argument 1: Int needs 4 bytes, got 3".
            error = "argument " + std::to_string(i) + ": " + reason;
            // Drops the arguments already decoded, so a caller never sees half a list.
            out.clear();
            return false;
        }
    }
    return true;
}

RPCMessage MakeMessage(std::string_view name, const RPCArgs& args) {
    RPCMessage msg;
    msg.set_name(std::string(name));
    SetArgs(msg, args);
    return msg;
}

std::string ToString(const RPCMessage& msg) {
    // The name of a received message is chosen by the peer, so it goes through LogText before it
    // reaches a log line.
    return LogText(msg.name()) + "(" + std::to_string(msg.raw_args_size()) + " args)";
}

}  // namespace Tarn::Network::RPCLite
