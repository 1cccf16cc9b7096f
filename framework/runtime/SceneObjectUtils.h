// Scene object helpers used by the camera, the input and the invincibility view.
#pragma once

#include <string_view>

#include "Engine/GameObject.h"
#include "Engine/Transform.h"

namespace Tarn {

class SceneObjectUtils {
public:
    // The target's component of class T, added if it has none.
    template <typename T>
    static T* EnsureComponent(Engine::GameObject* target) {
        if (!target) return nullptr;
        if (T* existing = target->GetComponent<T>()) return existing;
        return target->AddComponent<T>();
    }

    // Children first, from the last child to the first, each recursively, then the target.
    static void SetActiveRecursively(Engine::GameObject* target, bool active);
    static void SetLayerRecursively(Engine::GameObject* target, int layer);

    static Engine::GameObject* FindChild(Engine::GameObject* root, std::string_view path);  // "a/b/c"
    static Engine::GameObject* FindByName(std::string_view name);                           // exact name
};

}  // namespace Tarn
