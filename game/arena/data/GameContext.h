// GameContext: one per game, made by GameManager::CreateGame and reached as its Context.
// Every arena object keeps a pointer to it.
#pragma once

#include <map>

#include "arena/data/ArenaMath.h"
#include "arena/data/GameDefine.h"
#include "arena/data/TarnRandom.h"

namespace Vermio::Game::Data {

struct ArenaColor {
    float r = 1, g = 1, b = 1, a = 1;
};

class GameContext {
public:
    explicit GameContext(const GameParam& p) : param(p) {}

    GameParam param;
    Tarn::TarnRandom* random = &Tarn::TarnRandom::getInstance();
    int currentFrameIndex = 0;
    Vec2 mapSize;
    Vec2 mapSizeHalf;
    std::map<int, ArenaColor> m_mapColor;

    bool IsSinglePlayer() const { return Data::IsSinglePlayer(param.mode); }

    // Map coordinates to view coordinates: the map's centre is the view origin.
    Vec2 EntityToViewPoint(Vec2 pos) const { return {pos.x - mapSizeHalf.x, pos.y - mapSizeHalf.y}; }

    // The colour stored for colorId; made from three draws (red, green, blue) the first time.
    ArenaColor GetUniqueColor(int colorId);
};

}  // namespace Vermio::Game::Data
