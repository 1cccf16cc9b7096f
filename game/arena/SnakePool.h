// SnakePool: a game manager's snakes and computer-snake controllers, and the slots of the live
// snakes. A snake released in a step goes back to the pool at the next step (Recycle), as
// entities do; controllers go back at once. Slots are small dense numbers of the live snakes for
// the step's per-snake tables (the node grid, the rekey marks). Nothing here allocates once the
// pool has grown to what the arena needs.
#pragma once

#include <memory>
#include <vector>

namespace Vermio::Game::Player {
class SnakePlayer;
namespace Component {
class PCSnakeAI;
}
}  // namespace Vermio::Game::Player

namespace Vermio::Game {

class SnakePool {
public:
    SnakePool();
    ~SnakePool();
    SnakePool(const SnakePool&) = delete;
    SnakePool& operator=(const SnakePool&) = delete;

    // A snake for a new life, with a slot of its own.
    Player::SnakePlayer* Take();
    // The snake's life ended: its slot is free now, the snake itself from the next step on.
    void Release(Player::SnakePlayer* snake);
    void Recycle();     // the snakes released before go back to the pool
    void ClearSlots();  // every slot free (the game's end; its snakes were released)

    Player::Component::PCSnakeAI* TakeAI();
    void ReturnAI(Player::Component::PCSnakeAI* ai);

    Player::SnakePlayer* AtSlot(int slot) const { return m_slotSnake[static_cast<std::size_t>(slot)]; }
    int SlotCapacity() const { return static_cast<int>(m_slotSnake.size()); }

private:
    std::vector<std::unique_ptr<Player::SnakePlayer>> m_store;
    std::vector<Player::SnakePlayer*> m_free;
    std::vector<Player::SnakePlayer*> m_released;  // back to the pool at the next step
    std::vector<std::unique_ptr<Player::Component::PCSnakeAI>> m_aiStore;
    std::vector<Player::Component::PCSnakeAI*> m_freeAI;
    std::vector<Player::SnakePlayer*> m_slotSnake;  // by slot: the live snake, or none
    std::vector<int> m_freeSlots;
    int m_slotCount = 0;
};

}  // namespace Vermio::Game
