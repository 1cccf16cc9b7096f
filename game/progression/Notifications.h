// Notifications the progression layer posts for the screens: "updateRedPoint" (task state
// changed), "UpdateCoins" (a reward was paid), "updateAllCoins" (coins were spent) and
// "turnDailyTaskOff" (the daily reward was collected). They go to the game's notification
// centre (NotificationCenter) unless a test or tool installs a poster of its own.
#pragma once

#include <functional>
#include <string>

namespace Engine {
class Component;
}

namespace Vermio::Notifications {

inline constexpr const char* UpdateRedPoint = "updateRedPoint";
inline constexpr const char* UpdateCoins = "UpdateCoins";
inline constexpr const char* UpdateAllCoins = "updateAllCoins";
inline constexpr const char* TurnDailyTaskOff = "turnDailyTaskOff";

using Poster = std::function<void(Engine::Component* sender, const std::string& name)>;
void SetPoster(Poster poster);  // nullptr restores the default
void Post(Engine::Component* sender, const std::string& name);

}  // namespace Vermio::Notifications
