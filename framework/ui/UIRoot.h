// UIRoot: the scene's UI root, the object named "UIRoot" that carries this component and an
// overlay canvas. Every panel is a direct child of it, named after its resource path with the
// "/" removed ("Home/UIHomePage" -> "HomeUIHomePage"). UIRes loads the UI resources.
#pragma once

#include <string>
#include <string_view>

#include "Engine/Component.h"
#include "Engine/GameObject.h"
#include "runtime/TypeName.h"

namespace Tarn::UI::Framework {

class UIPanel;

struct UIRes {
    static inline std::string UIResRoot = "ui/";  // set by UIManager::Init
    static bool Exists(std::string_view name);    // a UI resource answers UIResRoot + name
    // A new instance of the resource under parent, or nullptr (quietly) when there is none.
    static Engine::GameObject* Instantiate(std::string_view name, Engine::GameObject* parent);
    static std::string ObjectName(std::string_view name);  // every "/" removed
};

class UIRoot : public Engine::Component {
public:
    static constexpr const char* LOG_TAG = "UIRoot";
    static constexpr const char* ObjectName = "UIRoot";
    static constexpr int SortingOrder = 100;  // over world-space drawing and debug overlays

    static Engine::GameObject* FindUIRoot();                 // nullptr + error when the scene has none
    static Engine::GameObject* Find(std::string_view name);  // direct child named name without "/"
    template <typename T>
    static T* Find() {
        return Find<T>(ShortTypeName<T>());
    }
    template <typename T>
    static T* Find(std::string_view name) {
        Engine::GameObject* child = Find(name);
        return child ? child->GetComponent<T>() : nullptr;
    }
    static void AddChild(UIPanel* child);  // nothing when the root or the child is missing

    // The active scene's root, made (overlay canvas at 1280x720, and an event system) when the
    // scene has none. The UIManager calls it at Init and whenever a scene has loaded.
    static Engine::GameObject* Ensure();
};

}  // namespace Tarn::UI::Framework
