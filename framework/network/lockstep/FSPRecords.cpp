/*
 * Rewrites, queries and prints the lockstep messages, keeping no state of its own. The text of a
 * frame is built from the text of its commands, and IsEquals compares that text, so changing the
 * printed form also changes which frames count as equal.
 */
#include "network/lockstep/FSPRecords.h"

#include "network/PBSerializer.h"

namespace Tarn::Network::FSPLite {

const char* ToString(FSPGameState state) {
    switch (state) {
        case FSPGameState::None: return "None";
        case FSPGameState::Create: return "Create";
        case FSPGameState::GameBegin: return "GameBegin";
        case FSPGameState::RoundBegin: return "RoundBegin";
        case FSPGameState::ControlStart: return "ControlStart";
        case FSPGameState::RoundEnd: return "RoundEnd";
        case FSPGameState::GameEnd: return "GameEnd";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

void SetPlayerIdOrClientFrameId(FSPVKey& key, std::uint32_t value) {
    if (value == 0) {
        key.clear_playeridorclientframeid();
    } else {
        key.set_playeridorclientframeid(value);
    }
}

// Leaves exactly one argument, even when arg is 0, because a repeated field keeps a zero element.
// SetVKey(key, 11, 0, 2) thus gives vkey 11, args [0] and field 3 equal to 2.
void SetVKey(FSPVKey& key, std::int32_t vkey, std::int32_t arg, std::uint32_t field3) {
    if (vkey == 0) {
        key.clear_vkey();
    } else {
        key.set_vkey(vkey);
    }
    // A single argument is overwritten in place; any other count is emptied first so that no old
    // argument survives.
    if (key.args_size() == 1) {
        key.set_args(0, arg);
    } else {
        key.clear_args();
        key.add_args(arg);
    }
    SetPlayerIdOrClientFrameId(key, field3);
}

// A missing argument and a stored 0 look the same to the caller.
std::int32_t FirstArg(const FSPVKey& key) { return key.args_size() > 0 ? key.args(0) : 0; }

// Prints the first argument only, and 0 when there is none.
std::string ToString(const FSPVKey& key) {
    return "{vkey:" + std::to_string(key.vkey()) + ",arg:" + std::to_string(FirstArg(key)) +
           ",playerIdOrClientFrameId:" + std::to_string(key.playeridorclientframeid()) + "}";
}

void SetFrameId(FSPFrame& frame, std::int32_t frameId) {
    if (frameId == 0) {
        frame.clear_frameid();
    } else {
        frame.set_frameid(frameId);
    }
}

bool IsEmpty(const FSPFrame& frame) { return frame.vkeys_size() == 0; }

bool ContainsVKey(const FSPFrame& frame, std::int32_t vkey) {
    for (const FSPVKey& key : frame.vkeys()) {
        if (key.vkey() == vkey) return true;
    }
    return false;
}

std::string ToString(const FSPFrame& frame) {
    std::string text = "{frameId:" + std::to_string(frame.frameid()) + ", vkeys:[";
    for (int i = 0; i < frame.vkeys_size(); ++i) {
        if (i > 0) text += ",";
        text += ToString(frame.vkeys(i));
    }
    text += "]}";
    return text;
}

// A null other is unequal, and the test comes first so that it is never dereferenced.
bool IsEquals(const FSPFrame& frame, const FSPFrame* other) {
    return other != nullptr && ToString(frame) == ToString(*other);
}

std::string ToString(const FSPPlayerData& player) {
    return "[FSPPlayerData] id:" + std::to_string(player.id()) + ", name:" + player.name() +
           ", userId:" + std::to_string(player.userid()) + ", sid:" + std::to_string(player.sid()) +
           ", isReady:" + (player.isready() ? "True" : "False");
}

FSPParam Clone(const FSPParam& param) { return PBSerializer::Clone(param); }

}  // namespace Tarn::Network::FSPLite
