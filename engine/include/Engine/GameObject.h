// GameObject: a named node of the scene with a Transform and components.
// The scene owns every object: create with GameObject::Create, end with GameObject::Destroy
// (deferred to the end of the frame, when OnDisable and OnDestroy run; Refs answer "gone"
// after). Objects are reached by Ref<T> wherever they may be destroyed meanwhile.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Component.h"
#include "Engine/Ref.h"
#include "Engine/Transform.h"

namespace Engine {

class GameObject final : public Object {
public:
    // ---- creating, destroying, finding ----
    static GameObject* Create(std::string name, GameObject* parent = nullptr);  // active, at (0,0)
    static void Destroy(GameObject* object);            // deferred; nullptr and repeats are ignored
    static void Destroy(Component* component);          // deferred; the Transform cannot be destroyed
    static void DontDestroyOnLoad(GameObject* object);  // its root survives SceneManager::LoadScene
    static GameObject* Find(std::string_view name);     // active object by exact name, or "a/b" path
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // ---- identity and state ----
    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int layer = 0;                // free for the game (render layers, masks)
    void SetActive(bool active);  // OnEnable/OnDisable in the subtree as needed
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }        // self and every ancestor
    bool isDestroying() const { return m_destroyQueued || m_destroyed; }  // Destroy was called
    bool dontDestroyOnLoad() const;                                       // its root is marked
    Transform* transform() const { return m_transform; }
    Ref<GameObject> GetRef() const { return Ref<GameObject>(this); }

    // ---- components ----
    template <typename T, typename... A>
    T* AddComponent(A&&... ctorArgs);  // Awake/OnEnable now if active
    template <typename T>
    T* GetComponent() const;  // first of type T (or derived), else nullptr
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;  // self first
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;                                    // self, then ancestors
    std::size_t componentCount() const { return m_components.size(); }  // the Transform included
    Component* componentAt(std::size_t i) const { return m_components[i].get(); }

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend struct std::default_delete<GameObject>;

    explicit GameObject(std::string name);
    ~GameObject() override;
    Component* Attach(std::unique_ptr<Component> component, std::uint8_t hooks);    // then Awake etc.
    static void CollectRoots(std::vector<GameObject*>& out, bool includeInactive);  // scene order
    template <typename T, typename F>
    static void ForEachInTree(const GameObject* root, bool includeInactive, F&& f);

    std::string m_name;
    Transform* m_transform = nullptr;  // also m_components[0]
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_dontDestroyOnLoad = false;
    bool m_destroyQueued = false;
    bool m_destroyed = false;  // OnDestroy has begun
};

// ---- template definitions -----------------------------------------------------------------

template <typename T, typename... A>
T* GameObject::AddComponent(A&&... ctorArgs) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every GameObject already has its Transform");
    const std::uint8_t hooks = (detail::OverridesFixedUpdate<T>() ? Component::HookFixedUpdate : 0) |
                               (detail::OverridesUpdate<T>() ? Component::HookUpdate : 0) |
                               (detail::OverridesLateUpdate<T>() ? Component::HookLateUpdate : 0);
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<A>(ctorArgs)...), hooks));
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T, typename F>
void GameObject::ForEachInTree(const GameObject* root, bool includeInactive, F&& f) {
    // Depth first, parent before children, children in sibling order; stops when f returns true.
    if (!includeInactive && !root->m_activeInHierarchy) return;
    std::vector<const GameObject*> stack{root};
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        for (const auto& c : go->m_components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                if (f(t)) return;
        const auto& kids = go->m_transform->m_children;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (includeInactive || (*it)->gameObject()->m_activeSelf) stack.push_back((*it)->gameObject());
    }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachInTree<T>(this, includeInactive, [&](T* t) { return (found = t) != nullptr; });
    return found;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachInTree<T>(this, includeInactive, [&](T* t) {
        out.push_back(t);
        return false;
    });
    return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <typename T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    std::vector<GameObject*> roots;
    CollectRoots(roots, includeInactive);
    for (GameObject* r : roots)
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<GameObject*> roots;
    CollectRoots(roots, includeInactive);
    std::vector<T*> out;
    for (GameObject* r : roots) {
        auto part = r->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <typename T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}

}  // namespace Engine
