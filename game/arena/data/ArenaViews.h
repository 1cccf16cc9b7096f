// IArenaViews: the seam between the arena simulation and its presentation.
//
// The simulation never depends on views. It announces what needs a view (an entity that
// should be drawn, a snake's container, the invincibility overlay, the camera's zoom) through
// this interface, and the presentation answers only the one question the rules ask of it:
// whether an entity has a view (an eaten item with a view stays registered while its eating
// animation runs). Views read everything else - positions, headings, scales, the map's
// background state - from the entities and the map script once per rendered frame.
//
// The default implementation draws nothing: a headless arena (tests, tools, a server) runs
// the same rules without views. In multiplayer arenas (modes 2 and 3) nothing the views
// answer changes the simulation (see docs/arena.md).
#pragma once

#include <string_view>

#include "arena/data/ArenaMath.h"

namespace Vermio::Game::Data {
class GameContext;
}
namespace Vermio::Game::Map {
class MapScript;
}
namespace Vermio::Game::Player {
class SnakePlayer;
}
namespace Vermio::Game::Entity::Factory {
class EntityObject;
}
namespace Vermio::Game::Entity::Food {
class NormalFood;
}

namespace Vermio {

class IArenaViews {
public:
    virtual ~IArenaViews() = default;

    // ---- Game lifecycle ------------------------------------------------------------------
    // A game was created: load the map object "map/map_" + id, init the view factory with it
    // as root, create the arena camera. `isLobby` games reset the camera position.
    virtual void OnCreateGame(Game::Data::GameContext& context, Game::Map::MapScript& map, bool isLobby) {
        (void)context;
        (void)map;
        (void)isLobby;
    }
    // The game is being released: release the camera, then every view (the entities follow).
    virtual void OnReleaseGame() {}

    // ---- Entity views (ViewFactory) ------------------------------------------------------
    // Create or reuse a view for `entity` from `resPath` (or `fallbackPath` when `resPath`
    // names no resource), under `parent`'s container, or under the view root when none.
    virtual void CreateView(std::string_view resPath, std::string_view fallbackPath,
                            Game::Entity::Factory::EntityObject& entity, Game::Player::SnakePlayer* parent) {
        (void)resPath;
        (void)fallbackPath;
        (void)entity;
        (void)parent;
    }
    virtual void ReleaseView(Game::Entity::Factory::EntityObject& entity) { (void)entity; }
    virtual bool HasView(const Game::Entity::Factory::EntityObject& entity) const {
        (void)entity;
        return false;
    }
    // An item with a view was eaten: move its view to `target` (view coordinates) in 0.3 s,
    // in-out quadratic, while it scales to 0.2 in 0.1 s; on completion call
    // OnEatAnimationEnd(food id) on the food's manager (food.Context()->Manager()).
    virtual void PlayEatAnimation(Game::Entity::Food::NormalFood& food, Game::Vec2 target) {
        (void)food;
        (void)target;
    }

    // ---- Snakes --------------------------------------------------------------------------
    virtual void CreateSnakeContainer(Game::Player::SnakePlayer& snake) { (void)snake; }  // "SnakePlayer" + id
    virtual void DestroySnakeContainer(Game::Player::SnakePlayer& snake) { (void)snake; }
    virtual void CreateInvincible(Game::Player::SnakePlayer& snake) { (void)snake; }  // "snake/invincible"
    virtual void ReleaseInvincible(Game::Player::SnakePlayer& snake) { (void)snake; }

    // ---- Steps ---------------------------------------------------------------------------
    // An arena step is about to run: views that draw between the last two steps take the
    // places they show now as the step's start. Nothing here reaches back into the arena.
    virtual void BeforeStep() {}

    // ---- Camera --------------------------------------------------------------------------
    virtual void SetCameraSize(float size) { (void)size; }  // zoom (magnifier: 340)
    virtual void ResetCameraSize() {}                       // zoom back to the default size
};

}  // namespace Vermio
