/*
 * Keeps idle objects in one vector per type, used as a stack, beside a count of how many of that
 * type were made. Push and Pop work at the back, while PushBottom inserts at the front. The
 * pointers are not owned, so nothing is deleted here.
 */
#include "arena/entity/Recycler.h"

#include <algorithm>

namespace Vermio::Game::Entity::Factory {

// The string_view lookup needs no temporary string; one is built only for a new key. Map nodes do
// not move, so the reference survives later insertions.
std::vector<IRecyclableObject*>& Recycler::StackOf(std::string_view type) {
    auto found = m_poolIdleObject.find(type);
    if (found == m_poolIdleObject.end())
        found = m_poolIdleObject.emplace(std::string(type), std::vector<IRecyclableObject*>{}).first;
    return found->second;
}

void Recycler::Push(IRecyclableObject* obj) {
    if (obj == nullptr) return;
    StackOf(obj->GetRecycleType()).push_back(obj);
}

IRecyclableObject* Recycler::Pop(std::string_view type) {
    Pool& pool = m_poolIdleObject;
    const auto found = pool.find(type);
    if (found == pool.end() || found->second.empty()) return nullptr;
    IRecyclableObject* obj = found->second.back();
    found->second.pop_back();
    return obj;
}

void Recycler::Release() {
    for (auto& [type, stack] : m_poolIdleObject) {
        // Disposes from the top down, the order Pop would give.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) (*it)->Dispose();
        stack.clear();
    }
    for (auto& [type, made] : m_made) made = 0;
}

void Recycler::Made(std::string_view type, std::size_t count) {
    auto made = m_made.find(type);
    if (made == m_made.end()) made = m_made.emplace(std::string(type), 0).first;
    made->second += count;
    std::vector<IRecyclableObject*>& stack = StackOf(type);
    // Growing at least twofold avoids a reallocation for each object made: at capacity 4, the
    // fifth object reserves max(5, 8) = 8.
    if (stack.capacity() < made->second) stack.reserve(std::max(made->second, 2 * stack.capacity()));
}

void Recycler::PushBottom(const std::vector<IRecyclableObject*>& objects) {
    if (objects.empty()) return;
    // The first object's type decides the stack, so a batch must hold one type only.
    std::vector<IRecyclableObject*>& stack = StackOf(objects.front()->GetRecycleType());
    stack.insert(stack.begin(), objects.begin(), objects.end());
}

std::size_t Recycler::IdleCount(std::string_view type) const {
    const Pool& pool = m_poolIdleObject;
    const auto found = pool.find(type);
    return found == pool.end() ? 0 : found->second.size();
}

}  // namespace Vermio::Game::Entity::Factory
