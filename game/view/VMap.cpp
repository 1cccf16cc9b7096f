/*
 * Builds the arena's ground and border and keeps the ground in step with the map script. Start
 * draws the border at once, then loads the default background and after it the sea one; each is
 * laid out as a grid of tiles over the same map size. LateUpdate then copies the script's alpha to
 * the default background and its visibility flag to the sea one. Both are held by references that
 * stay empty until their load is done, so LateUpdate skips whichever is not there yet.
 */
#include "view/VMap.h"

#include <algorithm>
#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/Resources.h"
#include "Engine/SpriteFactory.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/map/MapScript.h"

namespace Vermio::Game::View {

// ---- VBackground ----------------------------------------------------------------------------------

void VBackground::Layout(Engine::Vector2 size) {
    for (Engine::SpriteRenderer* r : m_tiles) Engine::GameObject::Destroy(r->gameObject());
    // The list is emptied before the early return below, so that no pointer to a destroyed tile is
    // left for SetTint to use.
    m_tiles.clear();
    Engine::Sprite* sprite = Engine::Resources::LoadSprite(spritePath);
    if (!sprite || size.x <= 0 || size.y <= 0) return;
    // Whole tiles, stretched a little so that they end exactly at the map's edges.
    const float aspect = tileSize.y / tileSize.x;
    // A map 2.6 targets wide gets 3 columns; one only 0.3 wide would round to 0 and is raised to
    // 1, which also keeps the cell division valid.
    const int cols = std::max(1, static_cast<int>(std::lround(size.x / TILE_TARGET)));
    const int rows = std::max(1, static_cast<int>(std::lround(size.y / (TILE_TARGET * aspect))));
    const Engine::Vector2 cell{size.x / static_cast<float>(cols), size.y / static_cast<float>(rows)};
    m_tiles.reserve(static_cast<std::size_t>(cols * rows));
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            Engine::GameObject* go = Engine::GameObject::Create("tile", gameObject());
            // Tiles are placed by their centres around the map's middle: a width of 300 in 3
            // columns gives x -100, 0 and 100.
            go->transform()->localPosition = {-size.x / 2 + cell.x * (static_cast<float>(i) + 0.5f),
                                              -size.y / 2 + cell.y * (static_cast<float>(j) + 0.5f)};
            auto* r = go->AddComponent<Engine::SpriteRenderer>(sprite);
            // A hair wider than the cell so that no seam opens between tiles.
            r->size = {cell.x + 0.5f, cell.y + 0.5f};
            r->sortingOrder = sortingOrder;
            r->color = m_tint;
            m_tiles.push_back(r);
        }
}

void VBackground::SetTint(Engine::Color color) {
    // LateUpdate calls this over and over, so an unchanged colour skips the walk over the tiles.
    // The stored tint also colours tiles made by a later Layout.
    if (color == m_tint) return;
    m_tint = color;
    for (Engine::SpriteRenderer* r : m_tiles) r->color = color;
}

// ---- VMap -----------------------------------------------------------------------------------------

Engine::Vector2 VMap::MapSize() const {
    if (const Data::GameContext* ctx = GameManager::Instance().Context())
        if (ctx->mapSize.x > 0 && ctx->mapSize.y > 0) return {ctx->mapSize.x, ctx->mapSize.y};
    // Without a context, or with a size that is not positive on both axes, the constants stand in.
    return {Constants::MAP_WIDTH, Constants::MAP_HEIGTH};
}

void VMap::Start() {
    const Engine::Vector2 size = MapSize();
    MakeBorder(size);
    Engine::Ref<VMap> self(this);
    // The size is captured by value, so both backgrounds match the border drawn in Start however
    // late they load.
    auto place = [self, size](const Engine::AsyncLoad& load, bool sea) {
        VMap* map = self.Get();
        if (!map) return;
        Engine::GameObject* go = load.Instantiate(map->gameObject());
        if (!go) return;
        auto* bg = go->GetComponent<VBackground>();
        if (!bg) bg = go->AddComponent<VBackground>();
        bg->Layout(size);
        if (sea) {
            map->m_sea = Engine::Ref<VBackground>(bg);
            // The sea background starts hidden; LateUpdate switches it on when the script asks for
            // it.
            go->SetActive(false);
        } else {
            map->m_bg = Engine::Ref<VBackground>(bg);
        }
    };
    // The default background first, then the sea one, each on a later frame.
    Engine::Resources::LoadAsync(DEFAULT_BG).OnCompleted([place](const Engine::AsyncLoad& load) {
        place(load, false);
        // This request is made even when the default background could not be placed, because place
        // simply returns in that case.
        Engine::Resources::LoadAsync(SEA_BG).OnCompleted([place](const Engine::AsyncLoad& sea) { place(sea, true); });
    });
}

void VMap::LateUpdate() {
    const Map::MapScript* script = GameManager::Instance().getMap();
    if (!script) return;
    if (VBackground* bg = m_bg.Get()) bg->SetTint({1, 1, 1, std::clamp(script->DefaultBgAlpha(), 0.0f, 1.0f)});
    if (VBackground* sea = m_sea.Get())
        if (sea->gameObject()->activeSelf() != script->SeaBgVisible())
            sea->gameObject()->SetActive(script->SeaBgVisible());
}

void VMap::MakeBorder(Engine::Vector2 size) {
    // A red line along the map's edge: the border kills.
    constexpr float W = 6;
    const Engine::Color red{0.85f, 0.2f, 0.2f, 0.9f};
    struct Edge {
        Engine::Vector2 pos, extent;
    };
    // The strips lie just outside the map: at a height of 600 the top one is centred at y 303 and
    // covers 300 to 306. The horizontal strips take in the corners and the vertical ones stop
    // short of them, so the translucent red does not overlap itself.
    const Edge edges[4] = {{{0, size.y / 2 + W / 2}, {size.x + 2 * W, W}},
                           {{0, -size.y / 2 - W / 2}, {size.x + 2 * W, W}},
                           {{-size.x / 2 - W / 2, 0}, {W, size.y}},
                           {{size.x / 2 + W / 2, 0}, {W, size.y}}};
    Engine::Sprite* pixel = Engine::SpriteFactory::WhitePixel().get();
    for (const Edge& e : edges) {
        Engine::GameObject* go = Engine::GameObject::Create("border", gameObject());
        go->transform()->localPosition = e.pos;
        auto* r = go->AddComponent<Engine::SpriteRenderer>(pixel);
        r->size = e.extent;
        r->color = red;
        r->sortingOrder = DEFAULT_BG_ORDER + 1;
    }
}

}  // namespace Vermio::Game::View
