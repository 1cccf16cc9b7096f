// NormalFood: everything a snake can eat - map food, food shed by boosting snakes, body food
// dropped by dying snakes, the four power-up items and coins. A passive record with a
// position, a kind, an id and an experience value; it asks for its view when created and
// drops it when released.
#pragma once

#include <cstdint>
#include <string_view>

#include "arena/data/ArenaMath.h"
#include "arena/entity/EntityObject.h"

namespace Vermio::Game::Entity::Food {

class NormalFood : public Factory::EntityObject {
public:
    static constexpr std::string_view RECYCLE_TYPE = "Vermio.Game.Entity.Food.NormalFood";
    std::string_view GetRecycleType() const override { return RECYCLE_TYPE; }

    static constexpr int TYPE_NORMAL_FOOD = 0;
    static constexpr int TYPE_SNAKEBODY_FOOD = 1;
    static constexpr int TYPE_MAGNET_FOOD = 2;
    static constexpr int TYPE_MAGNIFIER_FOOD = 3;
    static constexpr int TYPE_MUL_FOOD = 4;
    static constexpr int TYPE_SPEEDUP_FOOD = 5;
    static constexpr int TYPE_COIN_FOOD = 6;
    static constexpr int FOOD_PICTURE_COUNT = 23;  // "food/food_0" .. "food/food_22"

    static int ExperienceOf(int type);
    static bool IsTool(int type) { return type >= TYPE_MAGNET_FOOD && type <= TYPE_COIN_FOOD; }

    // Sets every field and asks for the view. Ordinary kinds draw their picture number from
    // the game's random generator (not when sea).
    void Create(int type, int color, Vec2 pos, std::uint64_t foodId, bool isSea);
    void Release() override;
    Vec2 Position() const override { return m_pos; }

    int Color() const { return m_color; }
    int Type() const { return m_type; }
    std::uint64_t FoodId() const { return m_foodId; }
    int Experience() const { return m_experience; }
    bool IsSeaType() const { return isSeaType; }
    int PictureNumber() const { return m_picture; }  // 0..22, or -1 for sea food and tools
    std::string_view ResourcePath() const;           // the view resource asked for

    // Registry bookkeeping of the game manager (insertion-ordered list).
    NormalFood* registryPrev = nullptr;
    NormalFood* registryNext = nullptr;
    int eatenRemoveStep = -1;  // multiplayer: step at which the eaten item leaves the registry

private:
    int m_color = 0;
    int m_type = 0;
    Vec2 m_pos;
    std::uint64_t m_foodId = 0;
    int m_experience = 0;
    bool isSeaType = false;
    int m_picture = -1;
};

}  // namespace Vermio::Game::Entity::Food
