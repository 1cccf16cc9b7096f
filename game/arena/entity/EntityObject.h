// Pooled arena entities: the recyclable-object interface shared with the view pool, and the
// base of every entity (food items, snake nodes).
#pragma once

#include <cstdint>
#include <string_view>

#include "arena/data/ArenaMath.h"

namespace Vermio::Game::Data {
class GameContext;
}

namespace Vermio::Game::Entity::Factory {

class EntityFactory;

// Anything the recycler can hold.
class IRecyclableObject {
public:
    virtual ~IRecyclableObject() = default;
    virtual std::string_view GetRecycleType() const = 0;  // the pool key
    virtual void Dispose() = 0;  // frees what the object holds outside the arena (pool release)
};

class EntityObject : public IRecyclableObject {
public:
    // Full class name of the entity; entities of one class share one pool.
    std::string_view GetRecycleType() const override = 0;
    void Dispose() override {}
    // The subclass drops its view and references; it never returns itself to a pool.
    virtual void Release() {}
    virtual Vec2 Position() const { return {}; }

    bool IsReleased() const { return m_isReleased; }
    void InstanceInFactory() { m_isReleased = false; }
    void ReleaseInFactory() {
        if (m_isReleased) return;
        Release();
        m_isReleased = true;
    }

    // Process-unique number of this object (the "hash code" of the factory's log lines).
    std::uint64_t Serial() const { return m_serial; }

    // The game this entity was handed out to (by its factory); none before the first hand-out.
    Data::GameContext* Context() const { return m_context; }

    // Reserved for the presentation: the view layer may keep its view of this entity here.
    void* viewSlot = nullptr;

protected:
    EntityObject();

private:
    friend class EntityFactory;
    bool m_isReleased = false;
    std::uint64_t m_serial = 0;
    Data::GameContext* m_context = nullptr;
    // Place in the factory's list of handed-out entities (intrusive, in hand-out order).
    EntityObject* m_listPrev = nullptr;
    EntityObject* m_listNext = nullptr;
    std::uint64_t m_handOut = 0;  // hand-out sequence number; 0 while pooled
    bool m_pendingPool = false;
};

}  // namespace Vermio::Game::Entity::Factory
