// The food registry of the game manager: ids, counts per power-up kind, adding and removing
// items and keeping the region lists in step.
#include <algorithm>

#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/entity/EntityFactory.h"
#include "arena/entity/NormalFood.h"
#include "runtime/Debuger.h"

namespace Vermio::Game {

using Entity::Food::NormalFood;

// The item can be found two ways: by id in m_mapFood, and through a linked list that runs from
// oldest to newest. getRandomFood walks that list, so appending at the tail decides which item a
// given draw picks.
NormalFood* GameManager::AddFood(Vec2 pos, int color, int foodtype) {
    NormalFood* food = m_factory.InstanceEntity<NormalFood>();
    const std::uint64_t id = getNextFoodID();
    food->Create(foodtype, color, pos, id, isSeaType);
    m_mapFood.Set(id, food);
    food->registryPrev = m_foodLast;
    food->registryNext = nullptr;
    if (m_foodLast != nullptr) m_foodLast->registryNext = food;
    else m_foodFirst = food;
    m_foodLast = food;
    // RemoveFoodAt counts down by the same kinds, so a kind counted here needs its case there too,
    // or its count drifts.
    switch (foodtype) {
        case NormalFood::TYPE_MAGNET_FOOD: ++m_magnetNum; break;
        case NormalFood::TYPE_MAGNIFIER_FOOD: ++m_magnifierNum; break;
        case NormalFood::TYPE_MUL_FOOD: ++m_mulNum; break;
        case NormalFood::TYPE_SPEEDUP_FOOD: ++m_speedUpNum; break;
        case NormalFood::TYPE_COIN_FOOD: ++m_coinNum; break;
        default: break;
    }
    if (mapScript != nullptr)
        if (Map::Region* region = mapScript->getRegionByIndexPosition(mapScript->getRegionIndexPosition(pos)))
            region->bindFood(foodtype, id, pos);
    return food;
}

Vec2 GameManager::getRandomPos() {
    Tarn::TarnRandom& random = *m_context->random;
    const float x = random.Range(70.0f, m_context->mapSize.x - 140.0f);
    const float y = random.Range(70.0f, m_context->mapSize.y - 140.0f);
    return {x, y};
}

int GameManager::getRandomColor() { return m_context->random->Range(1, PlayerDataCount()); }

void GameManager::AddRandomItem(int foodtype) {
    // Position first, then colour: the order of the draws.
    const Vec2 pos = getRandomPos();
    // The position has its own statement because C++ leaves the evaluation order of arguments
    // open; with both draws inside the call, the colour could be drawn first.
    AddFood(pos, getRandomColor(), foodtype);
}
void GameManager::AddFoodRandom() { AddRandomItem(NormalFood::TYPE_NORMAL_FOOD); }
void GameManager::AddMagnet() { AddRandomItem(NormalFood::TYPE_MAGNET_FOOD); }
void GameManager::AddMagnifier() { AddRandomItem(NormalFood::TYPE_MAGNIFIER_FOOD); }
void GameManager::AddMul() { AddRandomItem(NormalFood::TYPE_MUL_FOOD); }
void GameManager::AddSPEEDUP() { AddRandomItem(NormalFood::TYPE_SPEEDUP_FOOD); }
void GameManager::AddCoin() { AddRandomItem(NormalFood::TYPE_COIN_FOOD); }

// Takes the item off its region's list but leaves it registered and counted. EatAround calls this
// on eating, so an item whose animation still runs is not met again in that list.
void GameManager::RemoveFoodAt2(std::uint64_t id) {
    NormalFood* food = m_mapFood.Find(id);
    if (food == nullptr || mapScript == nullptr) return;
    if (Map::Region* region = mapScript->getRegion(food->Position())) region->unbindFood(food->Type(), id);
}

void GameManager::UnlinkFood(NormalFood* food) {
    if (food->registryPrev != nullptr) food->registryPrev->registryNext = food->registryNext;
    else m_foodFirst = food->registryNext;
    if (food->registryNext != nullptr) food->registryNext->registryPrev = food->registryPrev;
    else m_foodLast = food->registryPrev;
    food->registryPrev = food->registryNext = nullptr;
}

// Leaves the region lists alone: a bound item must go through RemoveFoodAt2 first, or EatAround
// meets an id there with no food behind it.
void GameManager::RemoveFoodAt(std::uint64_t id) {
    NormalFood* food = m_mapFood.Find(id);
    if (food == nullptr) {
        Tarn::Debuger::LogError(LOG_TAG, "RemoveFoodAt() no food {0}", id);
        return;
    }
    switch (food->Type()) {
        case NormalFood::TYPE_MAGNET_FOOD: --m_magnetNum; break;
        case NormalFood::TYPE_MAGNIFIER_FOOD: --m_magnifierNum; break;
        case NormalFood::TYPE_MUL_FOOD: --m_mulNum; break;
        case NormalFood::TYPE_SPEEDUP_FOOD: --m_speedUpNum; break;
        case NormalFood::TYPE_COIN_FOOD: --m_coinNum; break;
        default: break;
    }
    m_mapFood.Remove(id);
    UnlinkFood(food);
    // A step of 0 or more marks an item waiting in m_eatenFood. RunDelayedCalls loops on the front
    // of that list, so the item has to leave it before the release.
    if (food->eatenRemoveStep >= 0) std::erase(m_eatenFood, food);
    m_factory.ReleaseEntity(food);
}

void GameManager::removeAllFood() {
    for (NormalFood* food = m_foodFirst; food != nullptr;) {
        // The successor is read before the links are reset, or the walk would end after one item.
        NormalFood* next = food->registryNext;
        if (mapScript != nullptr)
            if (Map::Region* region = mapScript->getRegion(food->Position()))
                region->unbindFood(food->Type(), food->FoodId());
        food->registryPrev = food->registryNext = nullptr;
        m_factory.ReleaseEntity(food);
        food = next;
    }
    m_mapFood.Clear();
    m_foodFirst = m_foodLast = nullptr;
    m_eatenFood.clear();
    m_magnetNum = m_magnifierNum = m_mulNum = m_speedUpNum = m_coinNum = 0;
}

NormalFood* GameManager::getRandomFood() {
    const int count = FoodCount();
    // The draw happens even with no food, and it reaches at most the ten oldest items: a 3 takes
    // two steps, to the third.
    const int n = m_context->random->Range(1, std::min(count, 10));
    NormalFood* food = m_foodFirst;
    for (int i = 1; i < n && food != nullptr; ++i) food = food->registryNext;
    // With a count of 0, n is either below 1 or above the count, so an empty registry gives null.
    if (n < 1 || n > count) return nullptr;
    return food;
}

void GameManager::OnEatAnimationEnd(std::uint64_t foodId) {
    // In multiplayer arenas the step removes eaten items on its own clock.
    if (!isPVE()) return;
    // The item may already be gone, for instance after removeAllFood; looking first keeps
    // RemoveFoodAt from logging an error.
    if (m_mapFood.Find(foodId) != nullptr) RemoveFoodAt(foodId);
}

}  // namespace Vermio::Game
