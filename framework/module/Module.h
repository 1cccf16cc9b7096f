// The module model: services (process-wide singletons) and business modules (named feature
// units created, shown and messaged by name through the ModuleManager).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/TypeName.h"

namespace Tarn::Module::Framework {

// Abstract root of all modules.
class Module {
public:
    virtual ~Module() = default;
    virtual void Release() {}
};

// Singleton base for services (ModuleManager, UIManager, NetworkManager, UserManager, GameManager).
// Instance() creates the one T on first use; it lives for the whole process.
template <typename T>
class ServiceModule : public Module {
public:
    static T& Instance() {
        if (!ms_instance) {
            // The constructor runs before the instance is stored.
            auto made = std::unique_ptr<T>(new T());
            ms_instance = std::move(made);
        }
        return *ms_instance;
    }
    static bool HasInstance() { return ms_instance != nullptr; }

    // Init methods call this first: a service made directly instead of through Instance()
    // cannot be initialised while no instance exists.
    static void CheckSingleton() {
        if (!ms_instance) {
            throw std::logic_error("ServiceModule<" + ShortTypeName<T>() + "> 无法直接实例化，因为它是一个单例!");
        }
    }

protected:
    ServiceModule() = default;
    static inline std::unique_ptr<T> ms_instance;
};

}  // namespace Tarn::Module::Framework

namespace Tarn {

// Plain (not scene-bound) lazily created singleton; InitSingleton runs once after creation.
template <typename T>
class Singleton {
public:
    virtual ~Singleton() = default;
    static T& Instance() {
        if (!ms_instance) {
            ms_instance = std::unique_ptr<T>(new T());
            ms_instance->InitSingleton();
        }
        return *ms_instance;
    }
    static bool HasInstance() { return ms_instance != nullptr; }
    // Drops the instance (tests, and servers that are started again).
    static void DestroyInstance() { ms_instance.reset(); }

protected:
    Singleton() = default;
    virtual void InitSingleton() {}
    static inline std::unique_ptr<T> ms_instance;
};

}  // namespace Tarn
