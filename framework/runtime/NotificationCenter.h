// NotificationCenter: name-addressed notifications for screens ("updateRedPoint",
// "UpdateCoins", "updateAllCoins", "turnDailyTaskOff"). An observer is a component whose class
// answers a notification with the handler of the same name from its notification table:
//
//   class HomePage : public Engine::Component, public Vermio::NotificationObserver {
//       static const NotificationTable& Table() {
//           static const auto t = NotificationTable().Add("UpdateCoins", &HomePage::UpdateCoins);
//           return t;
//       }
//       const NotificationTable& GetNotificationTable() const override { return Table(); }
//   };
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/Component.h"
#include "Engine/Ref.h"
#include "runtime/MonoSingleton.h"

namespace Vermio {

struct Notification {
    Engine::Component* sender = nullptr;
    std::string name;
    std::any data;  // may be empty
};

// A class's notification handlers by exact name.
class NotificationTable {
public:
    using Handler = std::function<void(Engine::Component& observer, const Notification&)>;

    template <typename C>
    NotificationTable& Add(std::string name, void (C::*method)(const Notification&)) {
        m_handlers[std::move(name)] = [method](Engine::Component& observer, const Notification& n) {
            if (auto* self = dynamic_cast<C*>(&observer)) (self->*method)(n);
        };
        return *this;
    }
    const Handler* Find(const std::string& name) const {
        const auto it = m_handlers.find(name);
        return it == m_handlers.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Handler> m_handlers;
};

class NotificationObserver {
public:
    virtual ~NotificationObserver() = default;
    virtual const NotificationTable& GetNotificationTable() const = 0;
};

class NotificationCenter : public MonoSingleton<NotificationCenter> {
public:
    static void AddObserver(Engine::Component* observer, const std::string& name);
    void RemoveObserver(Engine::Component* observer, const std::string& name);
    void PostNotification(Engine::Component* sender, const std::string& name, std::any data = {});
    void PostNotification(const Notification& notification);

    std::size_t ObserverCount(const std::string& name) const;
    bool HasName(const std::string& name) const { return notifications.contains(name); }

protected:
    void Init() override {}

private:
    // An observer is known by its handle, never by its address: a new component may be made
    // where a destroyed one was, while the old entry waits for the next post to be dropped.
    using Entry = Engine::Ref<Engine::Component>;
    std::map<std::string, std::vector<Entry>> notifications;
};

}  // namespace Vermio
