// Module events: multicast events carrying one boxed argument, and the named table a business
// module keeps them in.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Event.h"

namespace Tarn::Module::Framework {

// An event with one argument of any type; listeners run in the order they were added.
class ModuleEvent : public Engine::Event<const std::any&> {
public:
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
    // Removes all listeners of every stored event, then forgets the events.
    void Clear() {
        for (auto& [name, event] : m_mapEvents) event->RemoveAllListeners();
        m_mapEvents.clear();
    }
    std::size_t Count() const { return m_mapEvents.size(); }

private:
    std::map<std::string, std::unique_ptr<ModuleEvent>, std::less<>> m_mapEvents;
};

}  // namespace Tarn::Module::Framework
