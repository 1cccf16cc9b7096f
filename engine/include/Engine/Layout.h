// Screen layouts: element trees described in JSON files under assets/ui/ (docs/layouts.md).
// Resources::Instantiate("Common/UIMsgBox") builds assets/ui/Common/UIMsgBox.json through the
// loader installed here: every element becomes a GameObject with a RectTransform, the
// components it names (image, text, button, toggle, slider, inputField, scrollRect, joystick,
// virtualButton, canvas, mask, group, and any registered component type such as a panel
// class), a FieldBinding when it binds to a panel field, and EventBindings for the handlers its
// controls call by name. Panel classes find their fields with FindBound<T>(root, "field") and
// connect the handlers with ConnectHandlers after instantiation.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Component.h"
#include "Engine/GameObject.h"
#include "Engine/Math.h"

namespace Engine {

// Read-only view of one component entry's properties (a JSON object).
class LayoutProps {
public:
    explicit LayoutProps(const void* json) : m_json(json) {}
    bool Has(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    Vector2 GetVector2(std::string_view key, Vector2 fallback = {}) const;
    Color GetColor(std::string_view key, Color fallback = Color::white()) const;  // "#RRGGBB[AA]" or [r,g,b,a] 0..1
    std::string Dump() const;                                                     // the JSON text, for logs

private:
    const void* m_json;  // nlohmann::json
};

// A control's event calling a panel handler by name, e.g. {"onClick": "OnBtnClick(1)"}.
class EventBinding : public Component {
public:
    std::string event;     // "onClick", "onValueChanged", "onEndEdit", "onSubmit"
    std::string handler;   // "OnBtnClick"
    std::string argument;  // "1" (the text between the parentheses), or ""
};

namespace Layout {

// Builds an element tree from layout JSON; nullptr and an error (with the element's path)
// for malformed input. `source` names the file in messages.
GameObject* Build(std::string_view json, GameObject* parent, std::string_view source, std::string* error = nullptr);
void InstallLoader();  // makes Resources instantiate assets/ui/*.json (idempotent)

// Component types a layout may name in "components": [{"type": "UIMsgBox", ...}].
using ComponentFactory = std::function<Component*(GameObject* element, const LayoutProps& props)>;
void RegisterComponent(std::string type, ComponentFactory factory);  // replaces an earlier one
template <typename T>
void RegisterComponent(std::string type) {
    RegisterComponent(std::move(type),
                      [](GameObject* go, const LayoutProps&) -> Component* { return go->AddComponent<T>(); });
}
bool HasComponentType(std::string_view type);

// Calls `dispatch(binding, value)` whenever a bound control under root raises its event;
// value is empty for onClick, a bool for toggles, a float for sliders, a std::string for input
// fields. Returns the number of bindings connected. The dispatcher decides what a handler
// name means (unknown names: its own fallback).
using HandlerDispatch = std::function<void(const EventBinding& binding, const std::any& value)>;
int ConnectHandlers(GameObject* root, HandlerDispatch dispatch);

}  // namespace Layout

}  // namespace Engine
