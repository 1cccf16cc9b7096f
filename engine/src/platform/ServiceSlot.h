// One service slot of Engine::Platform: made on first use, replaced by a setter. The
// services that need no window, sound or network (device, apps, analytics) live in the engine
// core (CoreServices.cpp); the others in the SDL engine (Services.cpp).
#pragma once

#include <memory>
#include <mutex>

#include "services/PathsInternal.h"

namespace Engine::Platform {

template <typename T>
class Slot {
public:
    template <typename Make>
    T& Get(Make make) {
        std::lock_guard lock(m_mutex);
        if (!m_service) {
            m_service = make();
            m_default = true;
        }
        return *m_service;
    }
    // For defaults that keep files in the data directory: made again when it changed.
    template <typename Make>
    T& GetInDataDir(Make make) {
        std::unique_ptr<T> old;
        std::lock_guard lock(m_mutex);
        const unsigned generation = Paths::DataDirGeneration();
        if (m_service && m_default && m_generation != generation) old = std::move(m_service);
        if (!m_service) {
            m_service = make();
            m_default = true;
            m_generation = generation;
        }
        return *m_service;
    }
    void Set(std::unique_ptr<T> service) {
        std::unique_ptr<T> old;
        {
            std::lock_guard lock(m_mutex);
            old = std::move(m_service);
            m_service = std::move(service);
            m_default = false;
        }
        // The old service ends outside the lock: its shutdown may wait for its own thread.
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<T> m_service;
    bool m_default = false;
    unsigned m_generation = 0;
};

// Drops the core services (device, apps, analytics); ResetServices calls it.
void ResetCoreServices();

}  // namespace Engine::Platform
