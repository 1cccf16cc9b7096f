#include "arena/map/Region.h"

#include <algorithm>

#include "arena/data/GameContext.h"

namespace Vermio::Game::Map {

void Region::Init(Data::GameContext* context, Int2 index, Int2 size) {
    m_context = context;
    m_indexPosition = index;
    m_size = size;
    m_absPosition = {index.x * size.x, index.y * size.y};
    m_mapFood.clear();
    m_listSnakeNode.clear();
}

void Region::bindFood(int foodtype, std::uint64_t foodId) {
    for (FoodList& list : m_mapFood) {
        if (list.type == foodtype) {
            list.ids.push_back(foodId);
            return;
        }
    }
    m_mapFood.push_back(FoodList{foodtype, {}});
    m_mapFood.back().ids.reserve(16);
    m_mapFood.back().ids.push_back(foodId);
}

void Region::unbindFood(int foodtype, std::uint64_t foodId) {
    for (FoodList& list : m_mapFood) {
        if (list.type == foodtype) {
            std::erase(list.ids, foodId);
            return;
        }
    }
}

int Region::getAllFoodNum() const {
    std::size_t total = 0;
    for (const FoodList& list : m_mapFood) total += list.ids.size();
    return static_cast<int>(total);
}

std::uint64_t Region::getBodyFoodId() const {
    for (const FoodList& list : m_mapFood) {
        if (list.type != 1) continue;
        const int count = static_cast<int>(list.ids.size());
        if (count < 3) return 0;
        const int i = m_context->random->Range(0, count - 1);
        return list.ids[static_cast<std::size_t>(std::clamp(i, 0, count - 1))];
    }
    return 0;
}

std::uint64_t Region::getRandomFoodId() const {
    for (const FoodList& list : m_mapFood) {
        const int count = static_cast<int>(list.ids.size());
        if (count < 5) continue;
        const int i = m_context->random->Range(0, count - 1);
        return list.ids[static_cast<std::size_t>(std::clamp(i, 0, count - 1))];
    }
    return 0;
}

void Region::unbindSnakeNode(std::uint64_t nodeID) {
    const auto found = std::find(m_listSnakeNode.begin(), m_listSnakeNode.end(), nodeID);
    if (found != m_listSnakeNode.end()) m_listSnakeNode.erase(found);
}

}  // namespace Vermio::Game::Map
