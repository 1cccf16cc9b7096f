#include "progression/Notifications.h"

#include <utility>

#include "runtime/Debuger.h"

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
    Tarn::Debuger::Log("Notifications", "post {0} (no notification centre yet)", name);
}

}  // namespace Vermio::Notifications
