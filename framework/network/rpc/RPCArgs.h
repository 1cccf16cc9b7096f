// RPC arguments: the typed values of a call and their wire form (RPCRawArg of proto/rpc.proto).
//
//   RPCArgType  value's C++ type   raw_value
//   Int 1       std::int32_t       4 bytes, big-endian        UInt 2    std::uint32_t   4 bytes
//   Long 3      std::int64_t       8 bytes                    ULong 4   std::uint64_t   8 bytes
//   Short 5     std::int16_t       2 bytes                    UShort 6  std::uint16_t   2 bytes
//   Double 8    double             8 bytes, IEEE 754          Float 9   float           4 bytes
//   String 10   std::string        UTF-8, no length prefix    Byte 11   std::uint8_t    1 byte
//   Bool 12     bool               1 byte (reads true for any non-zero byte)
//   ByteArray 31  Bytes            the bytes themselves (also for Unkown 0 and unknown codes)
//
// An absent or empty raw_value is no value (an empty std::any) whatever the type, so an empty
// string or byte array arrives as no value; a value of no listed type (or none) is sent as
// Unkown without bytes. A fixed-size type whose raw_value has another size is refused.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/PBSerializer.h"
#include "proto/rpc.pb.h"
#include "runtime/Args.h"

namespace Tarn::Network::RPCLite {

enum class RPCArgType : std::int32_t {
    Unkown = 0,
    Int = 1,
    UInt = 2,
    Long = 3,
    ULong = 4,
    Short = 5,
    UShort = 6,
    Double = 8,
    Float = 9,
    String = 10,
    Byte = 11,
    Bool = 12,
    ByteArray = 31,
};

using RPCArgs = Tarn::Args;  // std::vector<std::any>

inline constexpr int MAX_RPC_ARGS = 16;              // more arguments than any handler takes: refused
inline constexpr int MAX_RPC_MESSAGE_BYTES = 65536;  // larger received calls are refused before decoding

const char* ArgTypeName(std::int32_t type);  // "Int", "String", ... ; "Unkown" for other codes

// --- one argument (the record's `value` property)
void EncodeArg(const std::any& value, RPCRawArg& out);  // type picked from the value's own type
bool DecodeArg(const RPCRawArg& arg, std::any& value, std::string& error);

// --- a message's arguments (the record's `args` property)
void SetArgs(RPCMessage& msg, const RPCArgs& args);                     // replaces raw_args
bool GetArgs(const RPCMessage& msg, RPCArgs& out, std::string& error);  // false: the first bad argument
RPCMessage MakeMessage(std::string_view name, const RPCArgs& args);

std::string ToString(const RPCMessage& msg);  // "name(3 args)" for log lines

}  // namespace Tarn::Network::RPCLite
