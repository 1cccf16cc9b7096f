#include <vector>

#include "Engine/Ref.h"

namespace Engine {
namespace {
std::vector<std::uint32_t>& FreeSlots() {
    static std::vector<std::uint32_t> free;
    return free;
}
}  // namespace

Object::Object() {
    auto& slots = detail::g_handleSlots;
    auto& free = FreeSlots();
    if (!free.empty()) {
        m_handleIndex = free.back();
        free.pop_back();
    } else {
        m_handleIndex = static_cast<std::uint32_t>(slots.size());
        slots.push_back({nullptr, 1});
    }
    detail::HandleSlot& s = slots[m_handleIndex];
    s.object = this;
    m_handleGeneration = s.generation;
}

Object::~Object() {
    detail::HandleSlot& s = detail::g_handleSlots[m_handleIndex];
    s.object = nullptr;
    // A new generation makes every earlier Ref stale; 0 is skipped so it never matches "none".
    if (++s.generation == 0) s.generation = 1;
    FreeSlots().push_back(m_handleIndex);
}

}  // namespace Engine
