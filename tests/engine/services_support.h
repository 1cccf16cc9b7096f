// Helpers shared by the engine services tests: a temporary data folder, captured log lines,
// environment variables set for one test, and waiting for main-thread completions.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include "../support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Log.h"
#include "Engine/MainThread.h"
#include "Engine/Paths.h"
#include "Engine/Platform/Services.h"

namespace VermioTest {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() {
        m_previous = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({level, std::string(line)});
        });
    }
    ~LogCapture() { Engine::Log::SetSink(std::move(m_previous)); }

    bool Contains(std::string_view part, std::optional<Engine::LogLevel> level = std::nullopt) const {
        std::lock_guard lock(m_mutex);
        for (const auto& [l, text] : m_lines)
            if ((!level || *level == l) && text.find(part) != std::string::npos) return true;
        return false;
    }
    int Count(std::string_view part) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const auto& entry : m_lines) n += entry.second.find(part) != std::string::npos;
        return n;
    }
    std::size_t Count(Engine::LogLevel level) const {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (const auto& entry : m_lines) n += entry.first == level;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<Engine::LogLevel, std::string>> m_lines;
    Engine::Log::Sink m_previous;
};

// Sets (or unsets, with nullopt) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Points the data directory at a temporary folder and starts every platform service afresh.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::MainThread::BindCurrentThread();
        Engine::MainThread::Clear();
        Engine::Paths::SetDataDir(m_dir.path());
        Engine::Platform::ResetServices();
    }
    void TearDown() override {
        Engine::Platform::ResetServices();
        Engine::MainThread::Clear();
        Engine::Paths::SetDataDir({});
    }
    const fs::path& dataDir() const { return m_dir.path(); }

    TempDir m_dir;
};

// Drains the main-thread queue until done() holds or the time runs out (real time: the
// worker threads being waited for run on real time).
inline bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Engine::MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace VermioTest
