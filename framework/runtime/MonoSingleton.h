// Singletons that are components of a scene object.
//
// Tarn::MonoSingleton<T> (framework variant): Instance() finds a T in the scene or makes one on
// a new object "[Singleton]<T>" and calls InitSingleton(). Vermio::MonoSingleton<T> (game
// variant): instance() does the same with Init(). A T placed by other means registers itself
// from Awake if no instance is stored yet; the stored instance is forgotten when the
// application quits or its object is destroyed.
#pragma once

#include <string>

#include "Engine/Component.h"
#include "Engine/GameObject.h"
#include "Engine/Ref.h"
#include "runtime/TypeName.h"

namespace Tarn {

template <typename T>
class MonoSingleton : public Engine::Component {
public:
    static T& Instance() {
        if (!ms_instance.Get()) Instantiate();
        return *ms_instance.Get();
    }
    static bool HasInstance() { return ms_instance.Get() != nullptr; }

    static T* Instantiate() {
        if (!ms_instance.Get()) ms_instance = Engine::Ref<T>(Engine::GameObject::FindObjectOfType<T>());
        if (!ms_instance.Get()) {
            Engine::GameObject* host = Engine::GameObject::Create("[Singleton]" + ShortTypeName<T>());
            Engine::GameObject::DontDestroyOnLoad(host);
            ms_instance = Engine::Ref<T>(host->AddComponent<T>());
            static_cast<MonoSingleton*>(ms_instance.Get())->InitSingleton();
        }
        return ms_instance.Get();
    }

protected:
    virtual void InitSingleton() {}

    void Awake() override {
        if (!ms_instance.Get()) ms_instance = Engine::Ref<T>(static_cast<T*>(this));
    }
    void OnApplicationQuit() override { ms_instance.Reset(); }

    static inline Engine::Ref<T> ms_instance;
};

}  // namespace Tarn

namespace Vermio {

template <typename T>
class MonoSingleton : public Engine::Component {
public:
    static T& instance() {
        if (!m_Instance.Get()) m_Instance = Engine::Ref<T>(Engine::GameObject::FindObjectOfType<T>());
        if (!m_Instance.Get()) {
            Engine::GameObject* host = Engine::GameObject::Create(Tarn::ShortTypeName<T>());
            Engine::GameObject::DontDestroyOnLoad(host);
            m_Instance = Engine::Ref<T>(host->AddComponent<T>());
            static_cast<MonoSingleton*>(m_Instance.Get())->Init();
        }
        return *m_Instance.Get();
    }
    static bool HasInstance() { return m_Instance.Get() != nullptr; }

protected:
    virtual void Init() {}

    void Awake() override {
        if (!m_Instance.Get()) m_Instance = Engine::Ref<T>(static_cast<T*>(this));
    }
    void OnApplicationQuit() override { m_Instance.Reset(); }

    static inline Engine::Ref<T> m_Instance;
};

}  // namespace Vermio
