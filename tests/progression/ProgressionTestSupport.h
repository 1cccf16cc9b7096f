// Shared fixtures for the progression tests: a temporary data folder with its own preference
// store, a fixed calendar, a fixed random draw, captured notifications and log lines.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include "../support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Paths.h"
#include "Engine/PlayerPrefs.h"
#include "progression/Calendar.h"
#include "progression/LocalizationManager.h"
#include "progression/Notifications.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"

namespace ProgressionTest {

namespace fs = std::filesystem;

using VermioTest::TempDir;

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

struct LogCapture {
    struct Line {
        Engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;
    LogCapture() {
        m_previous = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { Engine::Log::SetSink(std::move(m_previous)); }
    bool Contains(std::string_view fragment, Engine::LogLevel level) const {
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
            return l.level == level && l.text.find(fragment) != std::string::npos;
        });
    }

private:
    Engine::Log::Sink m_previous;
};

// A calendar that stands still until a test moves it.
struct FixedCalendar {
    Vermio::CalendarTime now{2024, 6, 15, 12, 0, 0};
    FixedCalendar() {
        Vermio::Calendar::SetSource([this] { return now; });
    }
    ~FixedCalendar() { Vermio::Calendar::SetSource(nullptr); }
    void Set(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
        now = {year, month, day, hour, minute, second};
    }
};

// A fresh installation: empty preference file in a temporary data folder, fixed calendar and
// random draws, a logged-out user, notifications recorded instead of posted.
class ProgressionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Paths::SetDataDir(m_dir.path());
        ASSERT_TRUE(Engine::PlayerPrefs::OpenFile(m_dir / "prefs.db"));
        Vermio::PrefsManager::SetRandom([this](int min, int max) {
            ++draws;
            return std::clamp(nextDraw, min, max - 1);
        });
        Vermio::Notifications::SetPoster(
            [this](Engine::Component*, const std::string& name) { notifications.push_back(name); });
        Vermio::UserManager::Instance().UpdateMainUserData(std::make_shared<Vermio::UserData>());
    }
    void TearDown() override {
        Vermio::Notifications::SetPoster(nullptr);
        Vermio::PrefsManager::SetRandom(nullptr);
        Engine::PlayerPrefs::Close();
        Engine::Paths::SetDataDir({});
        Vermio::LocalizationManager::Reset();
    }
    // Drops the store and opens the same file again, as a new run of the game would.
    void Reopen() {
        Engine::PlayerPrefs::Close();
        ASSERT_TRUE(Engine::PlayerPrefs::OpenFile(m_dir / "prefs.db"));
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(notifications.begin(), notifications.end(), name));
    }

    TempDir m_dir;
    FixedCalendar calendar;
    int nextDraw = 42;
    int draws = 0;
    std::vector<std::string> notifications;
};

}  // namespace ProgressionTest
