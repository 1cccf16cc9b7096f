// Every record's decoding, the record chosen by the first byte. A record that decodes must
// re-encode to bytes that decode to the same encoding (the wire rules are stable), and no
// zero scalar may come back from its encoding (zeros are never written).
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Engine/Log.h"
#include "network/PBSerializer.h"
#include "proto/arena.pb.h"
#include "proto/fsp.pb.h"
#include "proto/pvp.pb.h"
#include "proto/rpc.pb.h"
#if __has_include("proto/AppConfig.pb.h")
#include "proto/AppConfig.pb.h"
#define VERMIO_FUZZ_APPCONFIG 1
#endif

using namespace Tarn::Network;

namespace {

const google::protobuf::Message* const kRecords[] = {
    &RPCLite::RPCMessage::default_instance(),
    &RPCLite::RPCRawArg::default_instance(),
    &FSPLite::FSPVKey::default_instance(),
    &FSPLite::FSPFrame::default_instance(),
    &FSPLite::FSPDataC2S::default_instance(),
    &FSPLite::FSPDataS2C::default_instance(),
    &FSPLite::FSPParam::default_instance(),
    &FSPLite::FSPPlayerData::default_instance(),
    &FSPLite::FSPRoomData::default_instance(),
    &FSPLite::FSPGameStartParam::default_instance(),
    &Vermio::Proto::MapData::default_instance(),
    &Vermio::Proto::GameParam::default_instance(),
    &Vermio::Proto::SnakeData::default_instance(),
    &Vermio::Proto::PlayerData::default_instance(),
    &Vermio::Proto::PVPStartParam::default_instance(),
#ifdef VERMIO_FUZZ_APPCONFIG
    &Vermio::Proto::AppConfig::default_instance(),
#endif
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    const auto& prototype = *kRecords[data[0] % (sizeof kRecords / sizeof kRecords[0])];
    std::unique_ptr<google::protobuf::Message> record = PBSerializer::NDeserializeNew(data + 1, size - 1, prototype);
    if (!record) return 0;

    const Bytes encoded = PBSerializer::NSerialize(*record);
    std::unique_ptr<google::protobuf::Message> back =
        PBSerializer::NDeserializeNew(encoded.data(), encoded.size(), prototype);
    if (!back) std::abort();
    if (PBSerializer::NSerialize(*back) != encoded) std::abort();
    if (PBSerializer::HasZeroFields(*back)) std::abort();  // a zero was written
    return 0;
}
