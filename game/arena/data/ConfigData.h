// Records of the configuration tables (skins and computer-snake types).
#pragma once

namespace Vermio::Game::Data {

// One skin: hit radii at view scale 1, how many body pictures it cycles through, and the
// bounds of its key-node spacing. The *ID fields and initNodes travel with the record only.
struct SkinData {
    int id = 0;
    int headID = 0;
    int headSize = 0;
    int bodyID = 0;
    int bodyNum = 0;
    int bodySize = 0;
    int tailID = 0;
    int tailSize = 0;
    int initNodes = 0;
    int skeletonToMuscleNodes = 0;
    int skeletonToMuscleNodesMax = 0;
};

// One computer-snake type.
struct AIData {
    int id = 0;
    int headDistance = 0;        // avoidance radius in head radii
    int attackHead = 0;          // out of 10000: readiness to dash at a smaller human head
    float eatBodyTime = 0;       // seconds to the next decision after finding body food
    float eatNormalMinTime = 0;  // bounds of the seconds to the next decision otherwise
    float eatNormalMaxTime = 0;
    int avoidCollide = 0;  // out of 10000: readiness to react to nearby snakes
};

// Declared; the upgrade levels live in the preferences.
class SkinLevelData {
public:
    int MagnetLevel = 0;
    int SpeedUpLevel = 0;
    int MagnifierLevel = 0;
    int MulLevel = 0;
};

}  // namespace Vermio::Game::Data
