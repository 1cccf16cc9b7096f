/*
 * Applies a state to a whole subtree or looks an object up, treating a null start object as
 * nothing to do or nothing found.
 */
#include "runtime/SceneObjectUtils.h"

namespace Tarn {

void SceneObjectUtils::SetActiveRecursively(Engine::GameObject* target, bool active) {
    if (!target) return;
    Engine::Transform& t = *target->transform();
    // The index is tested before it is decremented, so 3 children are visited as 2, 1, 0 and a
    // count of 0 ends the loop without the unsigned index wrapping.
    for (std::size_t i = t.childCount(); i-- > 0;) SetActiveRecursively(t.GetChild(i)->gameObject(), active);
    target->SetActive(active);
}

void SceneObjectUtils::SetLayerRecursively(Engine::GameObject* target, int layer) {
    if (!target) return;
    Engine::Transform& t = *target->transform();
    for (std::size_t i = t.childCount(); i-- > 0;) SetLayerRecursively(t.GetChild(i)->gameObject(), layer);
    target->layer = layer;
}

Engine::GameObject* SceneObjectUtils::FindChild(Engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    Engine::Transform* found = root->transform()->Find(path);
    return found ? found->gameObject() : nullptr;
}

Engine::GameObject* SceneObjectUtils::FindByName(std::string_view name) { return Engine::GameObject::Find(name); }

}  // namespace Tarn
