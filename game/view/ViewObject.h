// ViewObject: the base of every arena view, a scene component that draws one entity. Views are
// made from resources by the ViewFactory, bound to their entity with Create, follow it once per
// rendered frame, and are pooled (inactive) by their resource path on release.
#pragma once

#include <string>
#include <string_view>

#include "Engine/Component.h"
#include "arena/entity/EntityObject.h"

namespace Vermio::Game::View {

class ViewFactory;

class ViewObject : public Engine::Component, public Entity::Factory::IRecyclableObject {
public:
    // ---- the pool's interface ----
    std::string_view GetRecycleType() const override { return m_recycleType; }
    void Dispose() override;  // destroys the view's scene object (at the end of the frame)

    // ---- binding (subclasses) ----
    virtual void Create(Entity::Factory::EntityObject* entity) = 0;  // bind, first look, first place
    virtual void Release() = 0;                                      // drop the entity

    void CreateInFactory(Entity::Factory::EntityObject* entity, std::string_view recycleType);
    void ReleaseInFactory() { Release(); }

    // The entity this view is mapped to in the factory (none while pooled).
    Entity::Factory::EntityObject* MappedEntity() const { return m_mapped; }

    void OnDestroy() override;

protected:
    std::string m_recycleType;

private:
    friend class ViewFactory;
    Entity::Factory::EntityObject* m_mapped = nullptr;
    int m_liveIndex = -1;  // place in the factory's list of mapped views
    bool m_disposed = false;
};

}  // namespace Vermio::Game::View
