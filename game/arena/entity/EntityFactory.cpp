/*
 * Threads every entity it hands out onto a doubly linked list whose links sit in the entity
 * itself, numbered in hand-out order. ReleaseEntity ends a life and queues the entity, but leaves
 * it on the list. ClearReleasedObjects later unlinks the queued ones and pushes them into the
 * recycler. Raw pointers in list, queue and recycler own nothing; m_owned does, so it is emptied
 * last.
 */
#include "arena/entity/EntityFactory.h"

#include <algorithm>

#include "runtime/Debuger.h"

namespace Vermio::Game::Entity::Factory {

namespace {
std::uint64_t g_serialCounter = 0;
}

EntityObject::EntityObject() : m_serial(++g_serialCounter) {}

void EntityFactory::Init(Data::GameContext* context) {
    m_context = context;
    // A repeated Init only swaps the context. Entities already out keep the old one, since HandOut
    // copies the pointer into each.
    if (m_isInit) return;
    m_isInit = true;
    m_listFirst = m_listLast = nullptr;
    m_listCount = 0;
    m_released.clear();
}

void EntityFactory::LogInstance(EntityObject* obj, bool useRecycler) {
    if (obj == nullptr) {
        Tarn::Debuger::LogError(LOG_TAG, "InstanceEntity() the pooled object is not of the requested class");
        return;
    }
    if (EnableLog && Tarn::Debuger::EnableLog)
        Tarn::Debuger::Log(LOG_TAG, "InstanceEntity() {0}:{1}, UseRecycler:{2}", obj->GetRecycleType(), obj->Serial(),
                           useRecycler);
}

void EntityFactory::HandOut(EntityObject* obj, bool useRecycler) {
    obj->InstanceInFactory();
    obj->m_context = m_context;
    obj->m_pendingPool = false;
    // Incremented before use, so the first number is 1 and 0 stays free to mean "pooled".
    obj->m_handOut = ++m_handOutCounter;
    obj->m_listPrev = m_listLast;
    obj->m_listNext = nullptr;
    if (m_listLast != nullptr) m_listLast->m_listNext = obj;
    else m_listFirst = obj;
    m_listLast = obj;
    ++m_listCount;
    LogInstance(obj, useRecycler);
}

void EntityFactory::ReleaseEntity(EntityObject* obj) {
    if (obj == nullptr) return;
    if (EnableLog && Tarn::Debuger::EnableLog)
        Tarn::Debuger::Log(LOG_TAG, "ReleaseEntity() {0}:{1}", obj->GetRecycleType(), obj->Serial());
    if (obj->IsReleased()) return;
    obj->ReleaseInFactory();
    // Queueing an entity twice would push it twice, and two later callers could then be given the
    // same object.
    if (obj->m_handOut != 0 && !obj->m_pendingPool) {
        obj->m_pendingPool = true;
        m_released.push_back(obj);
    }
}

void EntityFactory::ClearReleasedObjects() {
    std::vector<EntityObject*>& released = m_released;
    if (released.empty()) return;
    // The pool receives them as a walk from the end of the hand-out list would: latest first.
    std::sort(released.begin(), released.end(),
              [](const EntityObject* a, const EntityObject* b) { return a->m_handOut > b->m_handOut; });
    // With hand-outs 3, 7 and 5 released, the order is 7, 5, 3, so 3 ends on top of the stack and
    // is reused first. Each unlinking takes constant time, however many entities are still live.
    for (EntityObject* obj : released) {
        if (obj->m_listPrev != nullptr) obj->m_listPrev->m_listNext = obj->m_listNext;
        else m_listFirst = obj->m_listNext;
        if (obj->m_listNext != nullptr) obj->m_listNext->m_listPrev = obj->m_listPrev;
        else m_listLast = obj->m_listPrev;
        obj->m_listPrev = obj->m_listNext = nullptr;
        obj->m_handOut = 0;
        obj->m_pendingPool = false;
        --m_listCount;
        m_recycler.Push(obj);
    }
    released.clear();
}

void EntityFactory::Release() {
    m_isInit = false;
    // The links must survive this walk, so a second one clears them. Entities waiting for the pool
    // are still listed but have already ended their life.
    for (EntityObject* obj = m_listFirst; obj != nullptr; obj = obj->m_listNext) {
        if (!obj->IsReleased()) obj->ReleaseInFactory();
    }
    for (EntityObject* obj = m_listFirst; obj != nullptr;) {
        EntityObject* next = obj->m_listNext;
        obj->m_listPrev = obj->m_listNext = nullptr;
        obj->m_handOut = 0;
        obj = next;
    }
    m_listFirst = m_listLast = nullptr;
    m_listCount = 0;
    m_released.clear();
    m_recycler.Release();
    // Every life has ended and no pool holds an entity any more: free them all.
    m_owned.clear();
}

}  // namespace Vermio::Game::Entity::Factory
