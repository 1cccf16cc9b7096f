// Region: one cell of the map's 26 x 18 grid. It lists the food items (by kind) and the snake
// key nodes lying in it, so that a snake looks only at the cells around its head.
#pragma once

#include <cstdint>
#include <vector>

#include "arena/data/ArenaMath.h"

namespace Vermio::Game::Data {
class GameContext;
}

namespace Vermio::Game::Map {

class Region {
public:
    // The ids of one food kind, in binding order.
    struct FoodList {
        int type = 0;
        std::vector<std::uint64_t> ids;
    };

    void Init(Data::GameContext* context, Int2 index, Int2 size);

    void bindFood(int foodtype, std::uint64_t foodId);    // appends (creating the kind's list)
    void unbindFood(int foodtype, std::uint64_t foodId);  // removes every occurrence
    // Kinds in the order of their first binding; a list stays once created.
    const std::vector<FoodList>& getAllFood() const { return m_mapFood; }
    int getAllFoodNum() const;
    // A random body-food id (never the last of the list); 0 below three items.
    std::uint64_t getBodyFoodId() const;
    // From the first kind with at least five items, a random id (never the last); else 0.
    std::uint64_t getRandomFoodId() const;

    void bindSnakeNode(std::uint64_t nodeID) { m_listSnakeNode.push_back(nodeID); }
    void unbindSnakeNode(std::uint64_t nodeID);  // removes the first occurrence
    const std::vector<std::uint64_t>& getAllSnakeNode() const { return m_listSnakeNode; }
    int getAllSnakeNodeNum() const { return static_cast<int>(m_listSnakeNode.size()); }

    Int2 getIndexPosition() const { return m_indexPosition; }
    Int2 getSize() const { return m_size; }
    Int2 getAbsPosition() const { return m_absPosition; }

private:
    std::vector<FoodList> m_mapFood;
    std::vector<std::uint64_t> m_listSnakeNode;
    Data::GameContext* m_context = nullptr;
    Int2 m_indexPosition;
    Int2 m_size;
    Int2 m_absPosition;
};

}  // namespace Vermio::Game::Map
