#include "view/ViewObject.h"

#include "Engine/GameObject.h"
#include "view/ViewFactory.h"

namespace Vermio::Game::View {

void ViewObject::Dispose() {
    if (m_disposed) return;
    m_disposed = true;
    Engine::GameObject::Destroy(gameObject());
}

void ViewObject::CreateInFactory(Entity::Factory::EntityObject* entity, std::string_view recycleType) {
    m_recycleType.assign(recycleType);
    Create(entity);
}

void ViewObject::OnDestroy() {
    // Destroyed from outside the factory (a scene change): forget the mapping and the pool entry
    // so that nothing points at this view any more.
    ViewFactory::Forget(this);
}

}  // namespace Vermio::Game::View
