// Analytics: page views and counted events for a usage-analytics service. The desktop
// stand-in appends one line per call to "analytics.log" in the data directory, written by a
// background thread so a call never waits for the disk. Line: ISO-8601 UTC time, a tab, the
// kind ("page_begin", "page_end", "event"), a tab, the name, and for page_end a tab and the
// seconds since the matching page_begin.
#pragma once

#include <memory>
#include <string_view>

namespace Engine::Platform {

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void PageBegin(std::string_view page) = 0;
    virtual void PageEnd(std::string_view page) = 0;
    virtual void CountEvent(std::string_view eventId) = 0;
    virtual void Flush() = 0;  // waits until every call so far is written (tests, shutdown)
};

IAnalytics& Analytics();
void SetAnalytics(std::unique_ptr<IAnalytics> analytics);  // nullptr restores the default

}  // namespace Engine::Platform
