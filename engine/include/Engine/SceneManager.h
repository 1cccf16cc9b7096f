// SceneManager: the one active scene and switching it by name.
// A scene is a name plus an optional builder that creates its objects. "Main" always exists.
// LoadScene takes effect at the start of the next frame: every object not marked
// DontDestroyOnLoad is destroyed (OnDisable, OnDestroy), the builder runs, the active name
// changes and sceneLoaded is raised with the new name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Engine/Event.h"

namespace Engine {

namespace SceneManager {

using SceneBuilder = std::function<void()>;

void RegisterScene(std::string name, SceneBuilder builder);  // replaces an earlier builder
bool HasScene(std::string_view name);                        // registered (or "Main")
bool LoadScene(std::string name);                            // false and an error line for an unknown name
const std::string& ActiveSceneName();                        // "Main" until a load has completed
bool isLoading();                                            // a load is waiting for the next frame
Event<const std::string&>& sceneLoaded();                    // raised on the frame the load completes

}  // namespace SceneManager

}  // namespace Engine
