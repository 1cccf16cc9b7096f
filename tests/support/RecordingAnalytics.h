// An analytics service that writes every call into a list ("begin InApp", "event X").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Engine/Platform/Analytics.h"

namespace VermioTest {

struct RecordingAnalytics : Engine::Platform::IAnalytics {
    std::vector<std::string>* calls;
    explicit RecordingAnalytics(std::vector<std::string>* c) : calls(c) {}
    void PageBegin(std::string_view page) override { calls->push_back("begin " + std::string(page)); }
    void PageEnd(std::string_view page) override { calls->push_back("end " + std::string(page)); }
    void CountEvent(std::string_view id) override { calls->push_back("event " + std::string(id)); }
    void Flush() override {}
};

}  // namespace VermioTest
