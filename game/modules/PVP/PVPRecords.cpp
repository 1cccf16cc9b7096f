/*
 * Converts between the arena's parameter structures and the protobuf bytes that travel in a room's
 * start record. On the receiving side FromRoomStart decodes the game parameters once and then each
 * player's own record, and finally lays the room's values over the decoded ones. The functions
 * share no state: the result depends only on the bytes and the skin table passed in, which is what
 * lets separate computers arrive at equal records.
 */
#include "modules/PVP/PVPRecords.h"

#include <algorithm>

#include "arena/data/ConfigTables.h"
#include "arena/data/Constants.h"
#include "network/PBSerializer.h"
#include "proto/arena.pb.h"

namespace Vermio::Module::PVP {

using Game::Data::GameMode;
using Tarn::Network::PBSerializer;

namespace {

// Length of the UTF-8 sequence that starts with b (1 for a stray continuation byte).
std::size_t SequenceLength(unsigned char b) {
    // Tested from the highest range down, since each lower test would also match the longer forms:
    // 0xE4 gives 3, 0xC3 gives 2. Only the lead byte is looked at.
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string PVPStartParam::ToString() const {
    std::string s = "<PVPStartParam><fspParam host=\"" + fspParam.host() + "\" port=\"" +
                    std::to_string(fspParam.port()) + "\" sid=\"" + std::to_string(fspParam.sid()) +
                    "\" serverFrameInterval=\"" + std::to_string(fspParam.serverframeinterval()) +
                    "\" clientFrameRateMultiple=\"" + std::to_string(fspParam.clientframeratemultiple()) +
                    "\" useLocal=\"" + (fspParam.uselocal() ? "true" : "false") + "\"/><gameParam mode=\"" +
                    std::to_string(static_cast<int>(gameParam.mode)) + "\" randSeed=\"" +
                    std::to_string(gameParam.randSeed) + "\" limitedTime=\"" + std::to_string(gameParam.limitedTime) +
                    "\"/>";
    for (const auto& p : players) {
        s += "<player id=\"" + std::to_string(p.id) + "\" userId=\"" + std::to_string(p.userId) + "\" skin=\"" +
             std::to_string(p.snakeData.id) + "\"/>";
    }
    return s + "</PVPStartParam>";
}

Bytes EncodeGameParam(const Game::Data::GameParam& param) {
    Proto::GameParam wire;
    wire.set_id(param.id);
    wire.mutable_mapdata()->set_id(param.mapData.id);
    wire.set_randseed(param.randSeed);
    // The cast carries the number over unchanged, so the arena's GameMode and the protobuf one
    // must keep equal values.
    wire.set_mode(static_cast<Proto::GameMode>(param.mode));
    wire.set_limitedtime(param.limitedTime);
    return PBSerializer::NSerialize(wire);
}

Game::Data::GameParam DecodeGameParam(const Bytes& bytes) {
    Game::Data::GameParam param;
    // Set before decoding so that the early return below also hands back a multiplayer mode.
    param.mode = GameMode::EndlessPVP;
    const auto wire = PBSerializer::NDeserialize<Proto::GameParam>(bytes.data(), bytes.size());
    if (!wire) return param;
    param.id = wire->id();
    param.mapData.id = 0;  // one multiplayer map: an unknown id would leave the arena without one
    param.randSeed = wire->randseed();
    param.mode = wire->mode() == Proto::TimelimitPVP ? GameMode::TimelimitPVP : GameMode::EndlessPVP;
    // Clamped in both modes: 5 becomes 10 and 5000 becomes 3600.
    param.limitedTime = std::clamp(wire->limitedtime(), WireLimits::MIN_LIMITED_TIME, WireLimits::MAX_LIMITED_TIME);
    return param;
}

Bytes EncodePlayerData(const Game::Data::PlayerData& data) {
    Proto::PlayerData wire;
    wire.set_id(data.id);
    wire.set_userid(data.userId);
    wire.set_name(data.name);
    wire.mutable_snakedata()->set_id(data.snakeData.id);
    return PBSerializer::NSerialize(wire);
}

// Copies whole sequences rather than bytes, so the length limit does not split a character. The
// result can be empty, for example when the name holds only control characters.
std::string SanitizeName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        // The minimum keeps the copy inside the string. A lead byte standing last in the name gets
        // length 1 and is dropped by the next test.
        const std::size_t n = std::min(SequenceLength(b), name.size() - i);
        if (n == 1 && (b < 0x20 || b == 0x7F || b >= 0x80)) {  // control character or broken UTF-8
            ++i;
            continue;
        }
        // With 47 bytes kept, a three-byte character would make 50, over the limit of 48, so the
        // name ends at 47. Stopping here, instead of skipping, keeps a later, shorter character
        // from closing up behind the gap.
        if (out.size() + n > WireLimits::MAX_NAME_BYTES) break;
        out.append(name, i, n);
        i += n;
    }
    return out;
}

// Takes only the name and the skin from the bytes. The ids in the record are not read back; the
// caller has to fill them in.
Game::Data::PlayerData DecodePlayerData(const Bytes& bytes, const Game::Data::GetSkinConfig* skins) {
    Game::Data::PlayerData data;
    // The size is tested before parsing, so an oversized record is never decoded and goes on with
    // an empty name.
    if (bytes.size() <= WireLimits::MAX_CUSTOM_PLAYER_BYTES) {
        if (const auto wire = PBSerializer::NDeserialize<Proto::PlayerData>(bytes.data(), bytes.size())) {
            data.name = SanitizeName(wire->name());
            data.snakeData.id = wire->snakedata().id();
        }
    }
    const int skin = data.snakeData.id;
    // Runs after failed decodes too, so every path ends with a checked skin id.
    if (skin < 0 || (skins != nullptr && !skins->HasSkin(skin))) data.snakeData.id = 0;
    return data;
}

PVPStartParam FromRoomStart(const Tarn::Network::FSPLite::FSPGameStartParam& start,
                            const Game::Data::GetSkinConfig* skins) {
    PVPStartParam param;
    param.fspParam = start.fspparam();
    const std::string& custom = start.customgameparam();
    param.gameParam = DecodeGameParam(Bytes(custom.begin(), custom.end()));
    for (const auto& p : start.players()) {
        const std::string& bytes = p.customplayerdata();
        Game::Data::PlayerData data = DecodePlayerData(Bytes(bytes.begin(), bytes.end()), skins);
        // These assignments must follow the decode, which returns a fresh record. The room's name
        // replaces the one from the player's own bytes and goes through the same cleaning.
        data.id = p.id();
        data.userId = p.userid();
        data.name = SanitizeName(p.name());
        data.teamId = static_cast<int>(p.id());  // every player is its own team
        data.ai = 0;
        param.players.push_back(std::move(data));
    }
    return param;
}

}  // namespace Vermio::Module::PVP
