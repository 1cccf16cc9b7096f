// Helpers shared by the engine core tests: a log capture and a hook recorder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/Time.h"

namespace EngineTest {

// Collects the engine's log lines while alive.
class LogCapture {
public:
    LogCapture() {
        m_previous = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view line) {
            (level == Engine::LogLevel::Info ? infos : errors).emplace_back(line);
        });
    }
    ~LogCapture() { Engine::Log::SetSink(std::move(m_previous)); }
    bool HasError(std::string_view part) const {
        for (const auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> infos, errors;  // errors: warnings and errors

private:
    Engine::Log::Sink m_previous;
};

// Appends "<name>.<Hook>@<frame>" for every hook it receives.
class Recorder : public Engine::Component {
public:
    explicit Recorder(std::vector<std::string>* log, std::string tag = {}) : m_log(log), m_tag(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const char* hook) {
        m_log->push_back((m_tag.empty() ? name() : m_tag) + "." + hook + "@" +
                         std::to_string(Engine::Time::frameCount()));
    }
    std::vector<std::string>* m_log;
    std::string m_tag;
};

// The entries of `log` that start with `prefix`.
inline std::vector<std::string> Only(const std::vector<std::string>& log, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& e : log)
        if (e.starts_with(prefix)) out.push_back(e);
    return out;
}

}  // namespace EngineTest
