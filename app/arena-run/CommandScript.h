// The command script of arena-run: one virtual key per line,
//   <frame> <vkey> <argument> <player id>
// separated by blanks or commas; '#' starts a comment; blank lines are ignored. A key of frame
// f is applied right after the arena step of frame f (as the multiplayer session applies a
// lockstep frame's keys), keys of frame 0 before the first step; keys of one frame keep their
// order in the file. A line
//   player <id> <skin id> <team> [<name as hex UTF-8>]
// gives a player the record a multiplayer game gave it (recorded games start with these).
// Shared by arena-run and vermio --replay, so that both build the recorded arena alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vermio::Game {
class GameManager;
}

namespace ArenaRun {

struct Command {
    int frame = 0;
    int vkey = 0;
    float arg = 0;
    std::uint32_t playerId = 0;
};

struct PlayerLine {
    std::uint32_t id = 0;
    int skin = 0;
    int team = 0;
    std::string name;  // empty: "P" + id
};

struct ParseResult {
    std::vector<Command> commands;  // sorted by frame, file order within a frame
    std::vector<PlayerLine> players;
    std::string error;  // empty on success: "line 7: ..."
};

ParseResult ParseCommandScript(std::string_view text);

// The settings of a recorded game, from the replay line a recording starts with
//   #   arena-run --mode 3 --seed 4242 --frames 952 ... [--expect HEX]
struct RecordHeader {
    bool found = false;  // the text has such a line with --mode, --seed and --frames
    int mode = 2;
    int seed = 1;
    long long frames = 0;
    std::string expect;  // the recorded final hash ("" when not recorded)
};
RecordHeader ParseRecordHeader(std::string_view text);

// Gives every player of the script an arena record: the player lines' skin, team and name,
// "P" + id for the others; in single-player games the user (id 1) always has one.
void RegisterPlayers(Vermio::Game::GameManager& gm, const ParseResult& script, bool singlePlayer);

}  // namespace ArenaRun
