/*
 * Keeps scene builders by name and switches scenes in two steps. LoadScene only notes the name;
 * ProcessPendingLoad later destroys the old objects, runs the builder and raises the loaded event.
 */
#include "Engine/SceneManager.h"

#include <map>
#include <optional>

#include "Engine/Log.h"
#include "core/Scene.h"
#include "core/SceneState.h"

namespace Engine::SceneManager {

namespace {

struct State {
    // std::less<> allows lookup by string_view without building a string.
    std::map<std::string, SceneBuilder, std::less<>> builders;
    std::string active = "Main";
    std::optional<std::string> pending;
    Event<const std::string&> loaded;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void RegisterScene(std::string name, SceneBuilder builder) { S().builders[std::move(name)] = std::move(builder); }

// "Main" is valid even without a builder; loading it then just leaves the surviving objects.
bool HasScene(std::string_view name) { return name == "Main" || S().builders.contains(name); }

bool LoadScene(std::string name) {
    if (!HasScene(name)) {
        Log::Error("Engine::SceneManager::LoadScene() unknown scene '" + name + "'");
        return false;
    }
    S().pending = std::move(name);  // a later request replaces an earlier one
    return true;
}

const std::string& ActiveSceneName() { return S().active; }
bool isLoading() { return S().pending.has_value(); }
Event<const std::string&>& sceneLoaded() { return S().loaded; }

namespace detail {

void ProcessPendingLoad() {
    State& s = S();
    if (!s.pending) return;
    std::string name = std::move(*s.pending);
    // Reset before anything else runs, so a LoadScene call from a hook, the builder or a listener
    // stays pending for the next switch.
    s.pending.reset();
    Scene::Get().DestroyAll(/*keepDontDestroyOnLoad=*/true);
    s.active = name;
    if (auto it = s.builders.find(name); it != s.builders.end() && it->second) {
        try {
            it->second();
        } catch (const std::exception& e) {
            Log::Error("Engine::SceneManager building scene '" + name + "' failed: " + e.what());
        }
    }
    // Raised even if the builder threw; by then the active name has already changed.
    if (s.loaded) s.loaded(name);
}

void Reset() {
    S().active = "Main";
    S().pending.reset();
}

}  // namespace detail
}  // namespace Engine::SceneManager
