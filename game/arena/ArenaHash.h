// ArenaHash: a 64-bit digest of the arena state that decides a game's outcome, for replays and
// desync checks. Two arenas that hash equal have the same snakes (every node's position, heading and last
// step, key-node ids and region bindings, speeds, timers, growth jobs, controllers), the same
// food in the same order, the same region lists, the game's records, counters and random state.
// Floats enter by their bit patterns. Object addresses, pool order, food colours and the views'
// own generator do not enter, and ids enter relative to the counters at the game's creation, so
// a game hashes the same in a fresh manager and after earlier games.
#pragma once

#include <cstdint>

namespace Vermio::Game {

class GameManager;

std::uint64_t HashArena(const GameManager& gm);

}  // namespace Vermio::Game
