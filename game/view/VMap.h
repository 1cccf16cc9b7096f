// VMap: the scene object of the loaded map ("map/map_<id>"), the root of every view without a
// parent. On its first frame it loads the default background ("map/defaultBg") and the sea
// background ("map/seaBg", hidden) asynchronously; every rendered frame it shows the map
// script's background state: the default background's fade and whether the sea shows.
// VBackground: a background object, a grid of tiles covering the map with one tint.
#pragma once

#include <vector>

#include "Engine/Component.h"
#include "Engine/Math.h"
#include "Engine/Ref.h"

namespace Engine {
class GameObject;
class SpriteRenderer;
}  // namespace Engine

namespace Vermio::Game::View {

class VBackground : public Engine::Component {
public:
    static constexpr float TILE_TARGET = 256.0f;  // world units of one tile, about
    Engine::Vector2 tileSize{256, 185};           // the tile picture's proportions
    int sortingOrder = -30000;
    const char* spritePath = "";

    // Covers a map of `size` (view coordinates: centred on the origin) with tiles.
    void Layout(Engine::Vector2 size);
    void SetTint(Engine::Color color);
    Engine::Color tint() const { return m_tint; }
    int tileCount() const { return static_cast<int>(m_tiles.size()); }

private:
    std::vector<Engine::SpriteRenderer*> m_tiles;
    Engine::Color m_tint = Engine::Color::white();
};

class VMap : public Engine::Component {
public:
    static constexpr const char* DEFAULT_BG = "map/defaultBg";
    static constexpr const char* SEA_BG = "map/seaBg";
    static constexpr int DEFAULT_BG_ORDER = -29000;
    static constexpr int SEA_BG_ORDER = -30000;

    void Start() override;
    void LateUpdate() override;

    VBackground* mapbg() const { return m_bg.Get(); }
    VBackground* mapSeabg() const { return m_sea.Get(); }

private:
    Engine::Vector2 MapSize() const;
    void MakeBorder(Engine::Vector2 size);

    Engine::Ref<VBackground> m_bg;
    Engine::Ref<VBackground> m_sea;
};

}  // namespace Vermio::Game::View
