/*
 * Delivers named notifications to registered components. A name maps to a list of component
 * handles, and a post looks up the handler of that name in each live component's own table.
 * Entries of destroyed components stay in the list until a post of that name finds them dead and
 * drops them.
 */
#include "runtime/NotificationCenter.h"

#include <algorithm>

#include "Engine/Log.h"

namespace Vermio {

void NotificationCenter::AddObserver(Engine::Component* observer, const std::string& name) {
    if (name.empty()) {
        Engine::Log::Info("在AddObserver函数中指定的是空名称!.");
        return;
    }
    auto& list = instance().notifications[name];
    const Entry entry(observer);
    // Adding the same component twice under one name keeps a single entry, so it is called once
    // per post.
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

void NotificationCenter::RemoveObserver(Engine::Component* observer, const std::string& name) {
    const auto it = notifications.find(name);
    if (it == notifications.end()) return;
    std::erase(it->second, Entry(observer));
    // Dropping the emptied list makes HasName false again, and a later post of this name only logs
    // that it was not found.
    if (it->second.empty()) notifications.erase(it);
}

void NotificationCenter::PostNotification(Engine::Component* sender, const std::string& name, std::any data) {
    PostNotification(Notification{sender, name, std::move(data)});
}

void NotificationCenter::PostNotification(const Notification& notification) {
    if (notification.name.empty()) {
        Engine::Log::Info("Null name sent to PostNotification.");
        return;
    }
    const auto it = notifications.find(notification.name);
    if (it == notifications.end()) {
        Engine::Log::Info("在PostNotification的通知列表中未找到: " + notification.name);
        return;
    }
    // A snapshot: a handler may add or remove observers of this name.
    const std::vector<Entry> observers = it->second;
    std::vector<Entry> destroyed;
    // An observer that an earlier handler removed is still called in this post, and one added
    // meanwhile waits for the next.
    for (const Entry& entry : observers) {
        Engine::Component* observer = entry.Get();
        if (!observer) {
            destroyed.push_back(entry);
            continue;
        }
        const auto* answering = dynamic_cast<const NotificationObserver*>(observer);
        // A component without a notification table is passed over without a log and stays
        // registered.
        if (!answering) continue;
        if (const auto* handler = answering->GetNotificationTable().Find(notification.name)) {
            (*handler)(*observer, notification);
        }
    }
    if (destroyed.empty()) return;
    // The name stays in the table even when its list ends up empty.
    const auto again = notifications.find(notification.name);
    // A handler that removed the last observer has erased the map entry, so the iterator from
    // before the loop cannot be reused.
    if (again == notifications.end()) return;
    std::erase_if(again->second,
                  [&](const Entry& e) { return std::find(destroyed.begin(), destroyed.end(), e) != destroyed.end(); });
}

std::size_t NotificationCenter::ObserverCount(const std::string& name) const {
    const auto it = notifications.find(name);
    return it == notifications.end() ? 0 : it->second.size();
}

}  // namespace Vermio
