/*
 * Forwards page views and counted events to the engine's analytics object and collects the
 * promoted games' click events from the settings.
 */
#include "progression/StatisticsManager.h"

#include "Engine/Platform/Analytics.h"
#include "Engine/Settings.h"

namespace Vermio {

std::vector<std::string> StatisticsManager::PromotedGameEvents() {
    std::vector<std::string> events;
    // Records whose "event" field is missing or empty are skipped, so the result can be shorter
    // than the setting.
    for (const Engine::Settings::Record& game : Engine::Settings::GetRecords("promotedGames"))
        if (auto it = game.find("event"); it != game.end() && !it->second.empty()) events.push_back(it->second);
    return events;
}

void StatisticsManager::PageBegin(std::string_view page) { Engine::Platform::Analytics().PageBegin(page); }
void StatisticsManager::PageEnd(std::string_view page) { Engine::Platform::Analytics().PageEnd(page); }
void StatisticsManager::CountEvent(std::string_view eventId) { Engine::Platform::Analytics().CountEvent(eventId); }

}  // namespace Vermio
