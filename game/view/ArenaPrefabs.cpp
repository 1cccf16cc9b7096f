/*
 * Builds the arena's snakes, food, maps and effects as object trees and files the builders with
 * Resources under their paths. A builder runs later, with the parent object as its argument: it
 * creates the object, adds a picture from ArenaSprites where it needs one, and adds the view
 * component for that kind of object. Skin sizes and the trail colour are read from the skin table
 * at build time, but the number of body prefabs per skin is fixed when registration runs. A skin
 * table set by hand therefore has to be in place before that.
 */
#include "view/ArenaPrefabs.h"

#include <set>
#include <string>

#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/Particles.h"
#include "Engine/RectTransform.h"
#include "Engine/Resources.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Text.h"
#include "Engine/Transform.h"
#include "arena/entity/NormalFood.h"
#include "view/ArenaSprites.h"
#include "view/GameInput.h"
#include "view/ShowName.h"
#include "view/VFood.h"
#include "view/VInvincible.h"
#include "view/VMap.h"
#include "view/VSnakeHeadInk.h"
#include "view/VSnakeNodeAni.h"
#include "view/VSnakeNodeGlare.h"

namespace Vermio::Game::View::ArenaPrefabs {

using Engine::GameObject;
using Engine::Resources::LoadSprite;
using Engine::Resources::RegisterPrefab;

namespace {

// The starting values serve a skin without a table row and repeat the DEFAULT_ constants in
// ArenaSprites.cpp; if the two drift apart, prefabs and drawn pictures disagree about sizes and
// picture count.
struct SkinSizes {
    float head = 30, body = 28, tail = 24;
    int bodyNum = 4;
    Engine::Color trail{1, 1, 1, 0.4f};
};

SkinSizes SizesOf(int skin) {
    SkinSizes s;
    const auto& table = ArenaSprites::SkinTable();
    if (table.HasSkin(skin)) {
        const Data::SkinData& d = table.getSkinDataById(skin);
        s.head = static_cast<float>(d.headSize);
        s.body = static_cast<float>(d.bodySize);
        s.tail = static_cast<float>(d.tailSize);
        // A count of zero or less becomes 1, so body0 exists for each registered skin.
        s.bodyNum = d.bodyNum > 0 ? d.bodyNum : 1;
    }
    // The look is fetched for ids without a row as well. Its colour is packed as 0xRRGGBB:
    // 0xFF8000 gives 1, about 0.5 and 0, here with alpha 0.45.
    const std::uint32_t c = table.getSkinLookById(skin).color2;
    s.trail = {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
               static_cast<float>(c & 0xFF) / 255.0f, 0.45f};
    return s;
}

Engine::SpriteRenderer* AddPicture(GameObject* go, const std::string& spritePath) {
    return go->AddComponent<Engine::SpriteRenderer>(LoadSprite(spritePath));
}

void AddTrail(GameObject* head, const SkinSizes& s) {
    GameObject* go = GameObject::Create("trail", head);
    // Configured while inactive: the particle pool is sized when the system wakes up.
    go->SetActive(false);
    auto* ps = go->AddComponent<Engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->maxParticles = 240;
    ps->simulationSpace = Engine::ParticleSystem::SimulationSpace::World;
    // Emission follows distance, not time: 0.3 per unit is one particle about every 3.3 units, so
    // a head at rest adds nothing to its trail.
    ps->rateOverTime = 0;
    ps->rateOverDistance = 0.3f;
    ps->startLifetime = Engine::MinMax(0.25f, 0.3f);
    ps->startSpeed = Engine::MinMax(0.0f);
    // A body size of 28 gives particles of 64.4 to 72.8 units.
    ps->startSize = Engine::MinMax(s.body * 2.3f, s.body * 2.6f);  // at view scale 1
    ps->sizeOverLifetime = 0.35f;
    ps->startColorMin = ps->startColorMax = s.trail;
    ps->colorOverLifetime = Engine::Color{1, 1, 1, 0};
    ps->sortingOrder = -1;  // under the snake, over the food
    go->SetActive(true);
}

// The canvas goes on first because the label's RectTransform is fetched right after it and used
// without a null check. The text stretches over the 260 by 30 canvas; showName is handed the text
// component, and the name itself stays unset here.
void AddNameLabel(GameObject* head) {
    GameObject* label = GameObject::Create("name", head);
    auto* canvas = label->AddComponent<Engine::Canvas>();
    canvas->renderMode = Engine::Canvas::RenderMode::WorldSpace;
    canvas->sortingOrder = 20000;
    label->GetComponent<Engine::RectTransform>()->SetSizeDelta({260, 30});
    GameObject* txt = GameObject::Create("nametxt", label);
    auto* text = txt->AddComponent<Engine::Text>();
    text->fontSize = 17;
    text->fontStyle = Engine::FontStyle::Bold;
    text->wrap = false;
    text->color = Engine::Color::white();
    text->outlineColor = Engine::Color{0, 0, 0, 0.75f};
    text->outlineWidth = 2;
    text->raycastTarget = false;
    text->rectTransform()->SetAnchorPreset(Engine::AnchorPreset::StretchAll);
    text->rectTransform()->SetOffsets({}, {});
    head->AddComponent<showName>()->nametxt = text;
}

GameObject* BuildHead(int skin, GameObject* parent) {
    const SkinSizes s = SizesOf(skin);
    GameObject* go = GameObject::Create("head" + std::to_string(skin), parent);
    AddPicture(go, ArenaSprites::HeadPath(skin));
    AddTrail(go, s);
    AddNameLabel(go);
    go->AddComponent<VSnakeHeadInk>();
    return go;
}

// With fallback set, the result is a bare picture with VSnakeNode and no glare child. Otherwise
// the glare starts switched off and is handed to VSnakeNodeGlare as its speedupEffect.
GameObject* BuildBody(int skin, int k, GameObject* parent, bool fallback) {
    const SkinSizes s = SizesOf(skin);
    GameObject* go = GameObject::Create("body" + std::to_string(k), parent);
    AddPicture(go, ArenaSprites::BodyPath(skin, k));
    if (fallback) {
        go->AddComponent<VSnakeNode>();
        return go;
    }
    GameObject* glare = GameObject::Create("glare", go);
    auto* r = AddPicture(glare, std::string(ArenaSprites::GLARE_PATH));
    // The glare picture is one unit across, so this size alone decides how large it is drawn: 2.5
    // times a body size of 28 is 70 units.
    r->size = {s.body * 2.5f, s.body * 2.5f};
    glare->SetActive(false);
    go->AddComponent<VSnakeNodeGlare>()->speedupEffect = glare;
    return go;
}

GameObject* BuildTail(int skin, GameObject* parent) {
    GameObject* go = GameObject::Create("tail" + std::to_string(skin), parent);
    AddPicture(go, ArenaSprites::TailPath(skin));
    go->AddComponent<VSnakeNodeAni>();
    return go;
}

GameObject* BuildFood(const std::string& name, const std::string& sprite, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent);
    AddPicture(go, sprite)->sortingOrder = VFoodBase::DRAW_ORDER;
    go->AddComponent<VFood>();
    return go;
}

GameObject* BuildBackground(const char* name, const char* sprite, Engine::Vector2 tile, int order, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent);
    auto* bg = go->AddComponent<VBackground>();
    bg->spritePath = sprite;
    bg->tileSize = tile;
    bg->sortingOrder = order;
    return go;
}

}  // namespace

void Register() {
    // A set, so an id that is both below SKIN_IDS and in the table is registered once.
    std::set<int> skins;
    for (int id = 0; id < SKIN_IDS; ++id) skins.insert(id);
    for (const auto& [id, data] : ArenaSprites::SkinTable().m_mapSkin) skins.insert(id);
    for (const int skin : skins) {
        // The builders capture by value because they outlive this loop.
        RegisterPrefab("snake/head/head" + std::to_string(skin), [skin](GameObject* p) { return BuildHead(skin, p); });
        RegisterPrefab("snake/tail/tail" + std::to_string(skin), [skin](GameObject* p) { return BuildTail(skin, p); });
        const int bodyNum = SizesOf(skin).bodyNum;
        for (int k = 0; k < bodyNum; ++k)
            RegisterPrefab("snake/" + std::to_string(skin) + "/body" + std::to_string(k),
                           [skin, k](GameObject* p) { return BuildBody(skin, k, p, false); });
    }
    RegisterPrefab("snake/0/node", [](GameObject* p) { return BuildBody(0, 0, p, true); });

    RegisterPrefab(VInvincible::RESOURCE, [](GameObject* p) {
        GameObject* go = GameObject::Create("invincible", p);
        go->AddComponent<Engine::SpriteRenderer>()->sortingOrder = VInvincible::DRAW_ORDER;
        go->AddComponent<VInvincible>();
        return go;
    });

    for (int n = 0; n < ArenaSprites::FOOD_PICTURES; ++n) {
        const std::string name = "food_" + std::to_string(n);
        RegisterPrefab("food/" + name,
                       [n, name](GameObject* p) { return BuildFood(name, ArenaSprites::FoodPath(n), p); });
    }
    // The order follows the food type numbers, since the index is the type minus TYPE_MAGNET_FOOD.
    // ToolPath keeps the same five names in the same order, and the two lists must change
    // together.
    static constexpr const char* tools[] = {"magnet", "magnifier", "mul", "speedUp", "coin"};
    for (int type = Entity::Food::NormalFood::TYPE_MAGNET_FOOD; type <= Entity::Food::NormalFood::TYPE_COIN_FOOD;
         ++type) {
        const std::string name = tools[type - Entity::Food::NormalFood::TYPE_MAGNET_FOOD];
        RegisterPrefab("food/tool/" + name,
                       [type, name](GameObject* p) { return BuildFood(name, ArenaSprites::ToolPath(type), p); });
    }
    RegisterPrefab("food/food_sea", [](GameObject* p) {
        GameObject* go = GameObject::Create("food_sea", p);
        AddPicture(go, std::string(ArenaSprites::SEA_DEFAULT_PATH))->sortingOrder = VFoodBase::DRAW_ORDER;
        go->transform()->localScale = {0.35f, 0.35f};
        go->AddComponent<VFoodSea>();
        return go;
    });

    RegisterPrefab("map/map_0", [](GameObject* p) {
        GameObject* go = GameObject::Create("map_0", p);
        go->AddComponent<VMap>();
        return go;
    });
    // DrawBackgroundTile makes this picture 256 by 185 pixels at one unit per pixel, so the tile
    // size given here equals the picture's size in world units. Change both together.
    RegisterPrefab(VMap::DEFAULT_BG, [](GameObject* p) {
        return BuildBackground("defaultBg", ArenaSprites::DEFAULT_BG_PATH.data(), {256, 185}, VMap::DEFAULT_BG_ORDER,
                               p);
    });
    RegisterPrefab(VMap::SEA_BG, [](GameObject* p) {
        return BuildBackground("seaBg", ArenaSprites::SEA_BG_PATH.data(), {256, 256}, VMap::SEA_BG_ORDER, p);
    });

    GameInput::RegisterPrefab();
}

}  // namespace Vermio::Game::View::ArenaPrefabs
