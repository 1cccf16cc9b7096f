/*
 * Turns a pooled food object into a fresh item and picks the picture it is shown with. Create
 * overwrites the state of the previous life, then asks for a view by one of three routes: tool,
 * sea or ordinary. ResourcePath repeats the same choice, in the same order, from the stored
 * fields, so the two must be changed together.
 */
#include "arena/entity/NormalFood.h"

#include <array>

#include "arena/GameManager.h"

namespace Vermio::Game::Entity::Food {

namespace {

constexpr std::array<std::string_view, NormalFood::FOOD_PICTURE_COUNT> FOOD_PATHS = {
    "food/food_0",  "food/food_1",  "food/food_2",  "food/food_3",  "food/food_4",  "food/food_5",
    "food/food_6",  "food/food_7",  "food/food_8",  "food/food_9",  "food/food_10", "food/food_11",
    "food/food_12", "food/food_13", "food/food_14", "food/food_15", "food/food_16", "food/food_17",
    "food/food_18", "food/food_19", "food/food_20", "food/food_21", "food/food_22"};
constexpr std::string_view SEA_PATH = "food/food_sea";
constexpr std::string_view FALLBACK = "food/food_0";

// Callers test IsTool first, so of the valid kinds only the coin reaches the default.
std::string_view ToolPath(int type) {
    switch (type) {
        case NormalFood::TYPE_MAGNET_FOOD: return "food/tool/magnet";
        case NormalFood::TYPE_MAGNIFIER_FOOD: return "food/tool/magnifier";
        case NormalFood::TYPE_MUL_FOOD: return "food/tool/mul";
        case NormalFood::TYPE_SPEEDUP_FOOD: return "food/tool/speedUp";
        default: return "food/tool/coin";
    }
}

}  // namespace

int NormalFood::ExperienceOf(int type) {
    switch (type) {
        case TYPE_NORMAL_FOOD: return 1;
        case TYPE_MAGNET_FOOD:
        case TYPE_MAGNIFIER_FOOD:
        case TYPE_MUL_FOOD:
        case TYPE_SPEEDUP_FOOD:
        case TYPE_COIN_FOOD: return 0;
        default: return 2;  // body food, and any unknown kind
    }
}

std::string_view NormalFood::ResourcePath() const {
    if (IsTool(m_type)) return ToolPath(m_type);
    // The picture is -1 until an ordinary Create sets it; cast to size_t, that would index far
    // outside the table.
    if (isSeaType || m_picture < 0) return SEA_PATH;
    return FOOD_PATHS[static_cast<std::size_t>(m_picture)];
}

void NormalFood::Create(int type, int color, Vec2 pos, std::uint64_t foodId, bool isSea) {
    m_type = type;
    m_color = color;
    m_pos = pos;
    m_foodId = foodId;
    isSeaType = isSea;
    m_experience = ExperienceOf(type);
    // A reused object still carries the list links and removal step of its last life.
    registryPrev = registryNext = nullptr;
    eatenRemoveStep = -1;
    m_picture = -1;
    GameManager& gm = Context()->Manager();
    if (IsTool(type)) {
        gm.Views().CreateView(ToolPath(type), FALLBACK, *this, nullptr);
        return;
    }
    if (isSea) {
        gm.Views().CreateView(SEA_PATH, SEA_PATH, *this, nullptr);
        return;
    }
    // Ordinary and body food take exactly one draw, tools and sea food none. In a seeded game an
    // added or dropped draw would shift every later number on that device. The upper bound is
    // excluded, giving 0 to 22.
    int picture = gm.Context()->random->Range(0, FOOD_PICTURE_COUNT);
    if (picture < 0 || picture >= FOOD_PICTURE_COUNT) picture = 0;
    m_picture = picture;
    gm.Views().CreateView(FOOD_PATHS[static_cast<std::size_t>(picture)], FALLBACK, *this, nullptr);
}

// The context is null only before the first hand-out, when no view can have been asked for.
void NormalFood::Release() {
    if (Context() != nullptr) Context()->Manager().Views().ReleaseView(*this);
}

}  // namespace Vermio::Game::Entity::Food
