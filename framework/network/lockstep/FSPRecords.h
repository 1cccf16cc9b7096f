// Operations over the lockstep records of proto/fsp.proto (generated classes cannot carry them).
// Encoding follows PBSerializer's rules; setters here clear a field instead of storing 0 so that
// the hot paths never need PBSerializer's stripped copy.
#pragma once

#include <cstdint>
#include <string>

#include "network/lockstep/FSPDef.h"
#include "proto/fsp.pb.h"

namespace Tarn::Network::FSPLite {

// --- FSPVKey: field 3 read as a player id (server frames) or a client frame id (client sends)
inline std::uint32_t PlayerId(const FSPVKey& key) { return key.playeridorclientframeid(); }
inline std::uint32_t ClientFrameId(const FSPVKey& key) { return key.playeridorclientframeid(); }
void SetPlayerIdOrClientFrameId(FSPVKey& key, std::uint32_t value);
// Rewrites key in place as {vkey, [arg], field 3}; reuses the key's storage.
void SetVKey(FSPVKey& key, std::int32_t vkey, std::int32_t arg, std::uint32_t field3);
std::int32_t FirstArg(const FSPVKey& key);  // args[0], 0 when there is none
// "{vkey:11,arg:5000,playerIdOrClientFrameId:2}"
std::string ToString(const FSPVKey& key);

// --- FSPFrame
void SetFrameId(FSPFrame& frame, std::int32_t frameId);
bool IsEmpty(const FSPFrame& frame);                          // no command
bool ContainsVKey(const FSPFrame& frame, std::int32_t vkey);  // some command has that code
// "{frameId:3, vkeys:[{...},{...}]}"
std::string ToString(const FSPFrame& frame);
bool IsEquals(const FSPFrame& frame, const FSPFrame* other);  // other present and same text

// --- FSPPlayerData: "[FSPPlayerData] id:1, name:Ann, userId:7, sid:1, isReady:True"
std::string ToString(const FSPPlayerData& player);

// --- FSPParam: a deep copy through the encoding (zeros come back as their defaults)
FSPParam Clone(const FSPParam& param);

}  // namespace Tarn::Network::FSPLite
