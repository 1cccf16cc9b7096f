// The multiplayer game's records and their wire forms: PVPStartParam (what starts a game on
// every computer), and the conversions between the arena's GameParam / PlayerData and the
// records that travel in the room's start record.
//
// Everything decoded here comes from another computer: a record that does not decode, a skin
// that does not exist or a name that is too long becomes the same defaults on every computer,
// so a hostile or broken peer cannot stop a start or make two computers build different games.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arena/data/GameDefine.h"
#include "arena/data/SnakeData.h"
#include "network/NetBuffer.h"
#include "proto/fsp.pb.h"

namespace Vermio::Game::Data {
class GetSkinConfig;
}

namespace Vermio::Module::PVP {

using Bytes = std::vector<std::uint8_t>;

// Limits on what a peer may put into a start record.
struct WireLimits {
    static constexpr std::size_t MAX_CUSTOM_PLAYER_BYTES = 256;  // a PlayerData is ~40 bytes
    static constexpr std::size_t MAX_NAME_BYTES = 48;            // UTF-8, cut at a character boundary
    static constexpr int MIN_LIMITED_TIME = 10;                  // seconds
    static constexpr int MAX_LIMITED_TIME = 3600;
};

struct PVPStartParam {
    Tarn::Network::FSPLite::FSPParam fspParam;
    Game::Data::GameParam gameParam;
    std::vector<Game::Data::PlayerData> players;

    std::string ToString() const;  // one line for the log
};

// ---- GameParam <-> bytes ----------------------------------------------------------------
Bytes EncodeGameParam(const Game::Data::GameParam& param);
// Undecodable bytes give a default multiplayer GameParam; a single-player mode becomes
// EndlessPVP and the time limit is clamped, so the arena always gets a multiplayer game.
Game::Data::GameParam DecodeGameParam(const Bytes& bytes);

// ---- PlayerData <-> bytes (the room's customPlayerData) ---------------------------------
// The wire form carries the skin id only (everything else of the snake is derived locally).
Bytes EncodePlayerData(const Game::Data::PlayerData& data);
// Decodes to defaults when the bytes are too large or do not decode; a skin the table does
// not know becomes skin 0 (skins may be null in tests: any skin id >= 0 is kept then).
Game::Data::PlayerData DecodePlayerData(const Bytes& bytes, const Game::Data::GetSkinConfig* skins);

// A name as every computer shows it: control characters dropped, cut to MAX_NAME_BYTES.
std::string SanitizeName(const std::string& name);

// The room's start record -> the game's start record. Player ids, user ids, names and teams
// come from the room's list (the room assigned them); skins from each player's own record.
PVPStartParam FromRoomStart(const Tarn::Network::FSPLite::FSPGameStartParam& start,
                            const Game::Data::GetSkinConfig* skins);

}  // namespace Vermio::Module::PVP
