// Captures engine log lines for the duration of a test.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Log.h"

// Takes over the log sink while it lives, so captured lines do not reach the previous sink. The
// sink points back to this object, which must therefore stay at one address.
struct LogCapture {
    struct Line {
        Engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;

    LogCapture() {
        m_previous = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view text) {
            // Copies the text, so that a line outlives the view passed to the sink.
            lines.push_back({level, std::string(text)});
        });
    }
    // Puts the previous sink back, so nested captures must end in reverse order.
    ~LogCapture() { Engine::Log::SetSink(std::move(m_previous)); }

    int Count(Engine::LogLevel level) const {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.level == level; }));
    }
    bool Contains(std::string_view fragment) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
    }

private:
    Engine::Log::Sink m_previous;
};
