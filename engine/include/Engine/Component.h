// Component: the base of everything that lives on a GameObject.
// Hooks do nothing by default; the engine calls them in this order for one component:
//   Awake        once, when added to an active object or when its object first becomes active
//   OnEnable     each time it becomes enabled and its object active in the hierarchy
//   Start        once, before its first FixedUpdate/Update (never in the frame phase it was added in)
//   FixedUpdate  every fixed step of 0.02 s (Time::deltaTime() is the step inside)
//   Update       once per rendered frame
//   LateUpdate   once per rendered frame, after every Update and the next-frame routines
//   OnDisable    each time it stops being enabled and active
//   OnDestroy    once, when its object (or the component) is destroyed at the end of the frame
//   OnApplicationPause(bool), OnApplicationQuit()   application-wide notifications
// Only components that override FixedUpdate/Update/LateUpdate are visited in those phases.
// A hook that throws is caught by the loop, logged, and the frame goes on.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "Engine/Ref.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // ---- hooks (public so the engine can see which ones a type overrides) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // ---- owner and state ----
    GameObject* gameObject() const { return m_gameObject; }  // never null while alive
    Transform* transform() const;                            // the owner's transform
    const std::string& name() const;                         // the owner's name
    bool enabled() const { return m_enabled; }               // the component's own switch
    void SetEnabled(bool enabled);                           // OnEnable/OnDisable as needed
    bool isActiveAndEnabled() const;                         // enabled and owner active in hierarchy
    bool started() const { return m_started; }               // Start has run
    Ref<Component> GetRef() const { return Ref<Component>(this); }

    template <typename T>
    T* GetComponent() const;  // forwards to the owner
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

private:
    friend class GameObject;
    friend class Scene;

    enum Hook : std::uint8_t { HookFixedUpdate = 1, HookUpdate = 2, HookLateUpdate = 4 };
    enum class Stage : std::uint8_t { New, Awoken, Destroyed };

    GameObject* m_gameObject = nullptr;
    std::uint8_t m_hooks = 0;  // Hook bits the concrete type overrides
    Stage m_stage = Stage::New;
    bool m_enabled = true;
    bool m_started = false;
    bool m_onEnableCalled = false;  // between OnEnable and OnDisable
    bool m_startQueued = false;
    bool m_destroyQueued = false;
    std::int32_t m_listIndex[3] = {-1, -1, -1};  // position in the scene's per-hook lists
};

namespace detail {
// Whether T overrides a hook: &T::Update names Component::Update unless T (or a base between)
// declares its own. A hook declared non-public in T cannot be named here; count it as overridden.
#define VERMIO_ENGINE_OVERRIDES(HOOK)                                                                            \
    template <typename T>                                                                                        \
    constexpr bool Overrides##HOOK() {                                                                           \
        if constexpr (requires { &T::HOOK; }) return !std::is_same_v<decltype(&T::HOOK), void (Component::*)()>; \
        else return true;                                                                                        \
    }
VERMIO_ENGINE_OVERRIDES(FixedUpdate)
VERMIO_ENGINE_OVERRIDES(Update)
VERMIO_ENGINE_OVERRIDES(LateUpdate)
#undef VERMIO_ENGINE_OVERRIDES
}  // namespace detail

}  // namespace Engine

#include "Engine/Transform.h"  // then GameObject.h: the forwarding templates need both
