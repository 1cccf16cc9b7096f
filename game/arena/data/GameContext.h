// GameContext: one per game, made by GameManager::CreateGame and reached as its Context. Every
// arena object keeps a pointer to it and reaches its game through it: the game manager, the
// game's random generator (seeded in multiplayer games, the engine's source in single-player
// ones, chosen when the context is made) and the map's size.
#pragma once

#include <map>

#include "arena/data/ArenaMath.h"
#include "arena/data/Constants.h"
#include "arena/data/GameDefine.h"
#include "arena/data/TarnRandom.h"

namespace Vermio::Game {
class GameManager;
}

namespace Vermio::Game::Data {

struct ArenaColor {
    float r = 1, g = 1, b = 1, a = 1;
};

class GameContext {
public:
    GameContext(const GameParam& p, GameManager* owner)
        : param(p),
          manager(owner),
          m_random(Data::IsSinglePlayer(p.mode) ? Tarn::TarnRandom::Source::Engine : Tarn::TarnRandom::Source::Seeded,
                   p.randSeed) {}
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    GameParam param;
    GameManager* manager = nullptr;  // the game this context belongs to
    Tarn::TarnRandom* random = &m_random;
    int currentFrameIndex = 0;
    Vec2 mapSize;
    Vec2 mapSizeHalf;
    Int2 nodeGridSize{1, 1};            // cells of the touch scan's node grid (NodeGrid)
    int foodMax = Constants::FOOD_MAX;  // random food the map keeps (a tool may scale it)
    std::map<int, ArenaColor> m_mapColor;

    bool IsSinglePlayer() const { return Data::IsSinglePlayer(param.mode); }
    GameManager& Manager() const { return *manager; }

    // Map coordinates to view coordinates: the map's centre is the view origin.
    Vec2 EntityToViewPoint(Vec2 pos) const { return {pos.x - mapSizeHalf.x, pos.y - mapSizeHalf.y}; }

    // The colour stored for colorId; made from three draws (red, green, blue) the first time.
    ArenaColor GetUniqueColor(int colorId);

private:
    Tarn::TarnRandom m_random;
};

}  // namespace Vermio::Game::Data
