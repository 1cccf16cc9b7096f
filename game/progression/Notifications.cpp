/*
 * Passes a notification to the installed poster, or to NotificationCenter while the stored
 * function is empty, as it is until SetPoster installs one and after SetPoster(nullptr).
 */
#include "progression/Notifications.h"

#include <utility>

#include "runtime/NotificationCenter.h"

namespace Vermio::Notifications {
namespace {
Poster& ThePoster() {
    static Poster poster;
    return poster;
}
}  // namespace

void SetPoster(Poster poster) { ThePoster() = std::move(poster); }

void Post(Engine::Component* sender, const std::string& name) {
    if (const Poster& poster = ThePoster()) {
        poster(sender, name);
        return;
    }
    NotificationCenter::instance().PostNotification(sender, name);
}

}  // namespace Vermio::Notifications
