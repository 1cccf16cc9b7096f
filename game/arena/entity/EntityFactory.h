// EntityFactory: hands out pooled entities and takes them back in two stages. A released
// entity only marks itself; at the start of the next frame step ClearReleasedObjects moves
// every released entity into the recycler, so an entity released in step n is reusable from
// step n + 1 on and no pool push happens in the middle of a step.
//
// The factory owns every entity it constructed; Release (end of a game) ends every life and
// frees them all.
#pragma once

#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "arena/entity/EntityObject.h"
#include "arena/entity/Recycler.h"

namespace Vermio::Game::Entity::Factory {

class EntityFactory {
public:
    static inline bool EnableLog = false;
    static constexpr const char* LOG_TAG = "EntityFactory";

    static void Init();
    // An idle T from the pool, else a new one; T has a static RECYCLE_TYPE (its full name).
    template <typename T>
    static T* InstanceEntity();
    static void ReleaseEntity(EntityObject* obj);  // none or already released: nothing
    // Puts `count` new T into the pool (at the bottom of its stack) so that a growing arena
    // takes them instead of allocating. A pooled fresh object is the same as a new one.
    template <typename T>
    static void Prefill(std::size_t count);
    static void ClearReleasedObjects();
    static void Release();

    static bool IsInit() { return m_isInit; }
    static std::size_t ListCount() { return m_listCount; }  // handed out and not yet pooled
    static std::size_t OwnedCount() { return Owned().size(); }
    static Recycler& GetRecycler() { return m_recycler(); }

private:
    static void HandOut(EntityObject* obj, bool useRecycler);
    static void LogInstance(EntityObject* obj, bool useRecycler);
    static std::vector<std::unique_ptr<EntityObject>>& Owned();
    static std::vector<EntityObject*>& Released();
    static Recycler& m_recycler();

    static inline bool m_isInit = false;
    static inline EntityObject* m_listFirst = nullptr;
    static inline EntityObject* m_listLast = nullptr;
    static inline std::size_t m_listCount = 0;
    static inline std::uint64_t m_handOutCounter = 0;
};

template <typename T>
T* EntityFactory::InstanceEntity() {
    T* obj = nullptr;
    if (IRecyclableObject* pooled = m_recycler().Pop(T::RECYCLE_TYPE)) {
        obj = dynamic_cast<T*>(pooled);
        if (obj == nullptr) LogInstance(nullptr, false);  // a foreign object under our key: make a new one
    }
    const bool useRecycler = obj != nullptr;
    if (obj == nullptr) {
        auto made = std::make_unique<T>();
        obj = made.get();
        Owned().push_back(std::move(made));
    }
    HandOut(obj, useRecycler);
    return obj;
}

template <typename T>
void EntityFactory::Prefill(std::size_t count) {
    const std::size_t idle = m_recycler().IdleCount(T::RECYCLE_TYPE);
    if (idle >= count) return;
    m_recycler().Reserve(T::RECYCLE_TYPE, count);
    std::vector<IRecyclableObject*> made;
    made.reserve(count - idle);
    for (std::size_t i = idle; i < count; ++i) {
        auto obj = std::make_unique<T>();
        obj->m_isReleased = true;
        made.push_back(obj.get());
        Owned().push_back(std::move(obj));
    }
    m_recycler().PushBottom(made);
}

}  // namespace Vermio::Game::Entity::Factory
