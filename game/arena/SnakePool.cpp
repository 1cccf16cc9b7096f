/*
 * Hands out snakes and controllers from free lists and builds a new one only when its list is
 * empty. The unique_ptr stores own the objects, so raw pointers stay valid when the vectors grow.
 * Take binds a snake to a slot; Release frees that slot at once but parks the snake until Recycle.
 */
#include "arena/SnakePool.h"

#include "arena/player/PCSnakeAI.h"
#include "arena/player/SnakePlayer.h"

namespace Vermio::Game {

using Player::SnakePlayer;
using Player::Component::PCSnakeAI;

SnakePool::SnakePool() {
    m_store.reserve(1024);
    m_free.reserve(1024);
    m_released.reserve(1024);
    m_aiStore.reserve(1024);
    m_freeAI.reserve(1024);
    m_slotSnake.resize(1024, nullptr);
    m_freeSlots.reserve(1024);
}

SnakePool::~SnakePool() = default;

SnakePlayer* SnakePool::Take() {
    SnakePlayer* snake = nullptr;
    if (!m_free.empty()) {
        snake = m_free.back();
        m_free.pop_back();
    } else {
        m_store.push_back(std::make_unique<SnakePlayer>());
        snake = m_store.back().get();
    }
    if (!m_freeSlots.empty()) {
        snake->slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        snake->slot = m_slotCount++;
        // Doubling keeps growth rare: slot 1024 raises the count to 1025 and the table to 2050
        // entries.
        if (static_cast<int>(m_slotSnake.size()) < m_slotCount)
            m_slotSnake.resize(static_cast<std::size_t>(m_slotCount) * 2, nullptr);
    }
    m_slotSnake[static_cast<std::size_t>(snake->slot)] = snake;
    return snake;
}

void SnakePool::Release(SnakePlayer* snake) {
    if (snake->slot >= 0) {
        m_slotSnake[static_cast<std::size_t>(snake->slot)] = nullptr;
        m_freeSlots.push_back(snake->slot);
    }
    snake->slot = -1;
    m_released.push_back(snake);
}

void SnakePool::Recycle() {
    for (SnakePlayer* s : m_released) m_free.push_back(s);
    m_released.clear();
}

// The free list and the count must be reset together: an old free slot 3 would be handed out again
// once the count reached 3.
void SnakePool::ClearSlots() {
    for (SnakePlayer*& s : m_slotSnake) s = nullptr;
    m_freeSlots.clear();
    m_slotCount = 0;
}

PCSnakeAI* SnakePool::TakeAI() {
    if (!m_freeAI.empty()) {
        PCSnakeAI* ai = m_freeAI.back();
        m_freeAI.pop_back();
        return ai;
    }
    m_aiStore.push_back(std::make_unique<PCSnakeAI>());
    return m_aiStore.back().get();
}

void SnakePool::ReturnAI(PCSnakeAI* ai) {
    if (ai != nullptr) m_freeAI.push_back(ai);
}

}  // namespace Vermio::Game
