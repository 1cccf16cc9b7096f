// EntityFactory: hands out pooled entities and takes them back in two stages. A released
// entity only marks itself; at the start of the next frame step ClearReleasedObjects moves
// every released entity into the recycler, so an entity released in step n is reusable from
// step n + 1 on and no pool push happens in the middle of a step.
//
// Each game manager has its own factory (its pools belong to its games alone). The factory owns
// every entity it constructed; Release (end of a game) ends every life and frees them all. An
// entity handed out is given the factory's game context, through which it reaches its game.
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

    EntityFactory() = default;
    EntityFactory(const EntityFactory&) = delete;
    EntityFactory& operator=(const EntityFactory&) = delete;

    // Starts a game's use of the factory: entities handed out from now on belong to `context`.
    void Init(Data::GameContext* context = nullptr);
    // An idle T from the pool, else a new one; T has a static RECYCLE_TYPE (its full name).
    template <typename T>
    T* InstanceEntity();
    void ReleaseEntity(EntityObject* obj);  // none or already released: nothing
    // Puts `count` new T into the pool (at the bottom of its stack) so that a growing arena
    // takes them instead of allocating. A pooled fresh object is the same as a new one.
    template <typename T>
    void Prefill(std::size_t count);
    void ClearReleasedObjects();
    void Release();

    bool IsInit() const { return m_isInit; }
    std::size_t ListCount() const { return m_listCount; }  // handed out and not yet pooled
    std::size_t OwnedCount() const { return m_owned.size(); }
    Recycler& GetRecycler() { return m_recycler; }

private:
    void HandOut(EntityObject* obj, bool useRecycler);
    void LogInstance(EntityObject* obj, bool useRecycler);

    std::vector<std::unique_ptr<EntityObject>> m_owned;
    std::vector<EntityObject*> m_released;
    Recycler m_recycler;
    Data::GameContext* m_context = nullptr;
    bool m_isInit = false;
    EntityObject* m_listFirst = nullptr;
    EntityObject* m_listLast = nullptr;
    std::size_t m_listCount = 0;
    std::uint64_t m_handOutCounter = 0;
};

template <typename T>
T* EntityFactory::InstanceEntity() {
    T* obj = nullptr;
    if (IRecyclableObject* pooled = m_recycler.Pop(T::RECYCLE_TYPE)) {
        obj = dynamic_cast<T*>(pooled);
        if (obj == nullptr) LogInstance(nullptr, false);  // a foreign object under our key: make a new one
    }
    const bool useRecycler = obj != nullptr;
    if (obj == nullptr) {
        auto made = std::make_unique<T>();
        obj = made.get();
        m_owned.push_back(std::move(made));
        m_recycler.Made(T::RECYCLE_TYPE);
    }
    HandOut(obj, useRecycler);
    return obj;
}

template <typename T>
void EntityFactory::Prefill(std::size_t count) {
    const std::size_t idle = m_recycler.IdleCount(T::RECYCLE_TYPE);
    if (idle >= count) return;
    m_recycler.Made(T::RECYCLE_TYPE, count - idle);
    std::vector<IRecyclableObject*> made;
    made.reserve(count - idle);
    for (std::size_t i = idle; i < count; ++i) {
        auto obj = std::make_unique<T>();
        obj->m_isReleased = true;
        made.push_back(obj.get());
        m_owned.push_back(std::move(obj));
    }
    m_recycler.PushBottom(made);
}

}  // namespace Vermio::Game::Entity::Factory
