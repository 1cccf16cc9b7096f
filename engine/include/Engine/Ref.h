// Weak handles to scene objects and components.
// Every Object (GameObject, Component) owns a slot in one handle table; a slot's generation
// changes when its object is destroyed, so a Ref made earlier answers "gone" (nullptr) from
// then on, even when the slot is reused. A zero-initialised Ref means none.
// Main thread only, like the objects themselves.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace Engine {

class Object;

namespace detail {
struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t generation = 0;  // the generation a live Ref must carry; never 0
};
inline std::vector<HandleSlot> g_handleSlots(1);  // slot 0 is "none" and never handed out
inline Object* ResolveHandle(std::uint32_t index, std::uint32_t generation) {
    if (index == 0 || index >= g_handleSlots.size()) return nullptr;
    const HandleSlot& s = g_handleSlots[index];
    return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

// ---- Object: the base of everything a Ref can point to ------------------------------------
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t handleIndex() const { return m_handleIndex; }            // slot in the table
    std::uint32_t handleGeneration() const { return m_handleGeneration; }  // current generation
    std::uint64_t instanceId() const {                                     // unique among live objects, never 0
        return std::uint64_t{m_handleGeneration} << 32 | m_handleIndex;
    }

private:
    std::uint32_t m_handleIndex = 0;
    std::uint32_t m_handleGeneration = 0;
};

// ---- Ref<T>: T is GameObject or any Component type ----------------------------------------
template <typename T>
class Ref {
public:
    constexpr Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* object) {  // nullptr gives none
        if (object) {
            const Object* o = object;
            m_index = o->handleIndex();
            m_generation = o->handleGeneration();
        }
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : m_index(other.index()), m_generation(other.generation()) {}

    T* Get() const {  // nullptr once the object is destroyed (or when none)
        Object* o = detail::ResolveHandle(m_index, m_generation);
        return o ? static_cast<T*>(o) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }  // "still exists"
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { m_index = m_generation = 0; }  // back to none
    bool isNone() const { return m_index == 0; }  // never pointed anywhere
    bool operator==(const Ref& o) const { return m_index == o.m_index && m_generation == o.m_generation; }
    bool operator==(const T* o) const { return Get() == o; }

    std::uint32_t index() const { return m_index; }
    std::uint32_t generation() const { return m_generation; }

private:
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;
};

}  // namespace Engine
