// StatisticsManager: page views and counted events for the usage-analytics service (the
// engine's analytics stand-in on the desktop). Screens call it with the fixed names below,
// which reach the service exactly as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Vermio {

class StatisticsManager {
public:
    // ---- pages
    static constexpr const char* InAPP = "InApp";
    static constexpr const char* InLobby = "InLobby";
    static constexpr const char* InEndlessRoom = "InEndlessRoom";
    static constexpr const char* InTimeLimitRoom = "InTimelimitRoom";

    // ---- events
    static constexpr const char* ShareInLobby = "shareInLobby";
    static constexpr const char* ShareInSettlement = "shareInSettlement";
    static constexpr const char* ReviveByCoins = "ReviveByCoins";
    static constexpr const char* ReviveByAds = "ReviveByAds";
    static constexpr const char* EndlessReviveTimes = "EndlessReviveTimes";
    static constexpr const char* TimeLimitReviveTimes = "TimeLimitReiveTimes";
    static constexpr const char* EnterEndlessRoom = "EnterEndlessRoom";
    static constexpr const char* EnterTimeLimitRoom = "EnterTimeLimitRoom";
    static constexpr const char* TaskBtnClick = "TaskBtnClick";
    static constexpr const char* CompletedDTask = "CompletedDTask";
    static constexpr const char* CompletedATask = "CompletedATask";
    static constexpr const char* ClickMoreGame = "CLICK_MORE_GAME";
    // The click events of the promoted games, from the setting "promotedGames" (field "event").
    static std::vector<std::string> PromotedGameEvents();

    // ---- forwarding (the argument is passed on unchanged)
    static void PageBegin(std::string_view page);
    static void PageEnd(std::string_view page);
    static void CountEvent(std::string_view eventId);
};

}  // namespace Vermio
