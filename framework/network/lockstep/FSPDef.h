// Lockstep vocabulary: command codes, game states and end reasons.
// Codes below 100 belong to the game and travel through the lockstep layer untouched.
#pragma once

#include <cstdint>

namespace Tarn::Network::FSPLite {

struct FSPVKeyBase {
    static constexpr std::int32_t GAME_BEGIN = 100;     // client: ready to begin; server: game begun
    static constexpr std::int32_t ROUND_BEGIN = 101;    // server arg: the new round id (from 1)
    static constexpr std::int32_t LOAD_START = 102;     // declared only; travels as a game command
    static constexpr std::int32_t LOAD_PROGRESS = 103;  // declared only
    static constexpr std::int32_t CONTROL_START = 104;  // frames begin to count
    static constexpr std::int32_t GAME_EXIT = 105;      // echoed by the server with the leaver's id
    static constexpr std::int32_t ROUND_END = 106;      // server arg: the current round id
    static constexpr std::int32_t GAME_END = 107;       // server arg: an FSPGameEndReason
    static constexpr std::int32_t AUTH = 108;           // arg: the player's authId; never in frames
    static constexpr std::int32_t PING = 109;           // forwarded like a game command
};

// Bounds on what a client may send. Our client sends one command with one value per message
// (at most 128 encoded bytes); the server refuses more before it looks inside, and caps the
// commands one player adds to one frame so that a frame of MaxPlayerNum players always fits a
// session's message (FSPSession::SEND_BUFFER_SIZE).
struct FSPLimits {
    static constexpr int MAX_C2S_MESSAGE_BYTES = 128;
    static constexpr int MAX_KEYS_PER_MESSAGE = 8;
    static constexpr int MAX_ARGS_PER_KEY = 2;
    static constexpr int MAX_KEYS_PER_PLAYER_FRAME = 20;
    // Encoded size of one command at most: head 2, vkey 11, args 2 * 11, player id 6.
    static constexpr int MAX_KEY_BYTES = 2 + 11 + MAX_ARGS_PER_KEY * 11 + 6;
};

enum class FSPGameState : std::int32_t {
    None = 0,
    Create = 1,
    GameBegin = 2,
    RoundBegin = 3,
    ControlStart = 4,
    RoundEnd = 5,
    GameEnd = 6,
};

enum class FSPGameEndReason : std::int32_t {
    Normal = 0,        // every player agreed to end
    AllOtherExit = 1,  // fewer than two players were left at a check
    AllOtherLost = 2,  // after dropping timed-out players at most one was left
};

const char* ToString(FSPGameState state);  // "None", "Create", ... as the state's name

}  // namespace Tarn::Network::FSPLite
