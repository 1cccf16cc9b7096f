// Module events: multicast events carrying one boxed argument, and the named table a business
// module keeps them in.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Event.h"

namespace Tarn::Module::Framework {

// A listener may release the module whose event is being raised (or every module): what is
// released then is kept alive here until the outermost raise has returned, so that the raise
// never walks a destroyed event.
class DeferredRelease {
public:
    // Destroys `thing` now, or when the outermost raise ends if one is running.
    template <typename T>
    static void Dispose(std::unique_ptr<T> thing) {
        if (thing && s_raising > 0) s_kept.emplace_back(std::move(thing));
    }
    static bool Raising() { return s_raising > 0; }

    struct Scope {
        Scope() { ++s_raising; }
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static inline int s_raising = 0;
    static inline std::vector<std::shared_ptr<void>> s_kept;
};

// An event with one argument of any type; listeners run in the order they were added.
class ModuleEvent : public Engine::Event<const std::any&> {
public:
    void operator()(const std::any& arg) {
        DeferredRelease::Scope raising;
        Engine::Event<const std::any&>::operator()(arg);
    }
    void Invoke(const std::any& arg) { (*this)(arg); }
    void RemoveAllListeners() { Clear(); }
};

// The same with a typed argument (the application's global events use bool).
template <typename T>
class ModuleEventOf : public Engine::Event<const T&> {
public:
    void Invoke(const T& arg) { (*this)(arg); }
    void RemoveAllListeners() { this->Clear(); }
};

class EventTable {
public:
    // The event stored under type, created on demand; never fails.
    ModuleEvent& GetEvent(std::string_view type) {
        auto it = m_mapEvents.find(type);
        if (it == m_mapEvents.end()) it = m_mapEvents.emplace(std::string(type), std::make_unique<ModuleEvent>()).first;
        return *it->second;
    }
    EventTable() = default;
    EventTable(const EventTable&) = delete;
    EventTable& operator=(const EventTable&) = delete;
    ~EventTable() { Forget(); }

    // Removes all listeners of every stored event, then forgets the events.
    void Clear() {
        for (auto& [name, event] : m_mapEvents) event->RemoveAllListeners();
        Forget();
    }
    std::size_t Count() const { return m_mapEvents.size(); }

private:
    void Forget() {
        for (auto& [name, event] : m_mapEvents) DeferredRelease::Dispose(std::move(event));
        m_mapEvents.clear();
    }

    std::map<std::string, std::unique_ptr<ModuleEvent>, std::less<>> m_mapEvents;
};

}  // namespace Tarn::Module::Framework
