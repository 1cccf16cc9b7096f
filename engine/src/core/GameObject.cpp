/*
 * Builds, searches and tears down the tree of game objects and ties components to their owner.
 * Create() gives an object its Transform and links it under a parent or into the scene's roots;
 * Attach() then adds components, which the object owns. Destroy() only queues work with the Scene,
 * while the destructor frees the whole subtree. Activation is decided here from
 * m_activeInHierarchy and carried out by the Scene.
 */
#include "Engine/GameObject.h"

#include "Engine/Log.h"
#include "core/Scene.h"

namespace Engine {

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

GameObject::~GameObject() {
    Scene& scene = Scene::Get();
    // Children first (each takes its own subtree); they are already out of every hook list.
    auto& kids = m_transform->m_children;
    while (!kids.empty()) {
        Transform* child = kids.back();
        kids.pop_back();
        // Unlinked on both sides before the delete, so nothing that runs during the child's
        // destruction can reach this dying parent through m_parent.
        child->m_parent = nullptr;
        delete child->gameObject();
    }
    // The components still exist here; their unique_ptrs free them only after this body ends.
    for (auto& c : m_components) scene.Forget(c.get());
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto* go = new GameObject(std::move(name));
    auto transform = std::make_unique<Transform>();
    transform->m_gameObject = go;
    transform->m_stage = Component::Stage::Awoken;  // nothing to call on a Transform
    go->m_transform = transform.get();
    go->m_components.push_back(std::move(transform));
    if (parent) {
        go->m_transform->m_parent = parent->m_transform;
        parent->m_transform->m_children.push_back(go->m_transform);
        // Set before any Attach(), which reads it to decide on activation: a child made under an
        // inactive parent starts out inactive.
        go->m_activeInHierarchy = parent->m_activeInHierarchy;
    } else {
        Scene::Get().roots.push_back(go->m_transform);
        go->m_activeInHierarchy = true;
    }
    return go;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, std::uint8_t hooks) {
    Component* c = component.get();
    c->m_gameObject = this;
    c->m_hooks = hooks;
    m_components.push_back(std::move(component));
    // Owner and hooks are set by now, as activation may run the component's code. On an inactive
    // or destroyed object the component is only stored.
    if (m_activeInHierarchy && !m_destroyed) Scene::Activate(c);
    return c;
}

void GameObject::Destroy(GameObject* object) {
    if (object) Scene::Get().QueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (!component) return;
    if (component == component->gameObject()->transform()) {
        Log::Error("Engine::Destroy() a Transform cannot be destroyed; destroy its GameObject ('" + component->name() +
                   "')");
        return;
    }
    Scene::Get().QueueDestroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The flag lives on the root, so marking a child keeps its whole tree, and moving an object
    // under another root changes its answer.
    object->m_transform->root()->gameObject()->m_dontDestroyOnLoad = true;
}

bool GameObject::dontDestroyOnLoad() const { return m_transform->root()->gameObject()->m_dontDestroyOnLoad; }

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active || m_destroyed) return;
    m_activeSelf = active;
    // A root counts as having an active parent. Under an inactive parent, false is passed on even
    // when this object's own flag is now true.
    const Transform* parent = m_transform->parent();
    Scene::UpdateActiveInHierarchy(this, parent ? parent->gameObject()->m_activeInHierarchy : true);
}

GameObject* GameObject::Find(std::string_view name) {
    const auto& roots = Scene::Get().roots;
    if (name.find('/') != std::string_view::npos) {
        // A path: the first part names a root object ("/" in front is allowed).
        if (name.front() == '/') name.remove_prefix(1);
        // "A/B/C" looks for a root "A" and asks it for "B/C"; "/A" leaves no slash and means the
        // root itself. If one root fails, others of the same name are still tried.
        const auto slash = name.find('/');
        const std::string_view first = name.substr(0, slash);
        for (Transform* r : roots) {
            if (r->gameObject()->name() != first) continue;
            Transform* t = slash == std::string_view::npos ? r : r->Find(name.substr(slash + 1));
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    // Depth first in scene order, active objects only.
    std::vector<Transform*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* go = t->gameObject();
        // Skips the whole subtree, as nothing below an inactive object is active.
        if (!go->m_activeInHierarchy) continue;
        if (go->m_name == name) return go;
        // Pushed in reverse so that the first child is popped next: roots A and B, with C and D
        // under A, are visited as A, C, D, B.
        stack.insert(stack.end(), t->m_children.rbegin(), t->m_children.rend());
    }
    return nullptr;
}

void GameObject::CollectRoots(std::vector<GameObject*>& out, bool includeInactive) {
    for (Transform* t : Scene::Get().roots)
        if (includeInactive || t->gameObject()->m_activeInHierarchy) out.push_back(t->gameObject());
}

// ---- Component ------------------------------------------------------------------------------

Transform* Component::transform() const { return m_gameObject->transform(); }

const std::string& Component::name() const { return m_gameObject->name(); }

bool Component::isActiveAndEnabled() const { return m_enabled && m_gameObject->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag is already stored; hooks are left alone before the Awoken stage, on a destroyed
    // object and on a Transform.
    if (m_stage != Stage::Awoken || m_gameObject->m_destroyed || this == m_gameObject->transform()) return;
    if (enabled) Scene::Activate(this);
    else Scene::Deactivate(this);
}

}  // namespace Engine
