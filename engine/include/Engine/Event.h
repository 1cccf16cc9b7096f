// Event<Args...>: an ordered multicast list of listeners (the engine's delegate).
// Add returns a handle; Remove takes it. Raising calls the listeners present when it started,
// in the order added; listeners may add or remove listeners (themselves included) meanwhile.
// Raising never allocates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

using EventHandle = std::uint64_t;  // 0 means "no listener"

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    EventHandle Add(Listener listener) {
        const EventHandle handle = ++m_nextHandle;
        m_listeners.push_back({handle, std::make_shared<Listener>(std::move(listener))});
        ++m_live;
        return handle;
    }
    // Removes the listener; an unknown or zero handle changes nothing.
    bool Remove(EventHandle handle) {
        if (handle == 0) return false;
        for (auto& entry : m_listeners) {
            if (entry.handle != handle) continue;
            entry.handle = 0;  // compacted once no raise is running
            --m_live;
            Compact();
            return true;
        }
        return false;
    }
    void Clear() {
        for (auto& entry : m_listeners) entry.handle = 0;
        m_live = 0;
        Compact();
    }

    std::size_t Count() const { return m_live; }
    explicit operator bool() const { return m_live != 0; }  // "has subscribers"

    void operator()(Args... args) {
        const std::size_t count = m_listeners.size();
        ++m_raising;
        struct Guard {
            Event* self;
            ~Guard() {
                --self->m_raising;
                self->Compact();
            }
        } guard{this};
        for (std::size_t i = 0; i < count; ++i) {
            // Index access and a held copy: the vector may grow while a listener runs.
            if (m_listeners[i].handle == 0) continue;
            const std::shared_ptr<Listener> listener = m_listeners[i].listener;
            (*listener)(args...);
        }
    }

private:
    void Compact() {
        if (m_raising != 0) return;
        std::erase_if(m_listeners, [](const Entry& e) { return e.handle == 0; });
    }

    struct Entry {
        EventHandle handle;
        std::shared_ptr<Listener> listener;
    };
    std::vector<Entry> m_listeners;
    EventHandle m_nextHandle = 0;
    std::size_t m_live = 0;
    int m_raising = 0;
};

}  // namespace Engine
