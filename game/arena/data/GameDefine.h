// The arena's vocabulary: game modes, virtual keys and the parameters of one game.
#pragma once

#include <string>

namespace Vermio::Game::Data {

enum class GameMode : int {
    EndlessPVE = 0,
    TimelimitPVE = 1,
    EndlessPVP = 2,
    TimelimitPVP = 3,
};

// Single-player modes draw from the engine's unseeded source and have computer snakes.
constexpr bool IsSinglePlayer(GameMode mode) { return mode == GameMode::EndlessPVE || mode == GameMode::TimelimitPVE; }

// Virtual keys that steer a snake; the same codes travel in lockstep frames.
class GameVKey {
public:
    static constexpr int SpeedUp = 1;        // argument: the new speed (3 or 6)
    static constexpr int MoveX = 11;         // argument: x of the wanted direction
    static constexpr int MoveY = 12;         // argument: y of the wanted direction
    static constexpr int CreatePlayer = 20;  // creates the snake of the key's player
    static constexpr int GAME_EXIT = 105;    // lockstep key: the player left the game
};

class MapData {
public:
    int id = 0;  // the map resource is "map/map_" + id
    std::string name;
};

class GameParam {
public:
    int id = 0;  // not read by the arena
    MapData mapData;
    int randSeed = 0;
    GameMode mode = GameMode::EndlessPVE;
    int limitedTime = 300;  // seconds
};

// Declared; nothing reads it.
class SnakeParam {
public:
    int bodyTypeNum = 0;
};

}  // namespace Vermio::Game::Data
