// UIUtils: small helpers on screen elements.
#pragma once

#include <string>

#include "Engine/Button.h"
#include "Engine/GameObject.h"

namespace Tarn::UI::Framework {

class UIUtils {
public:
    // Shows or hides the element's object and every object below it.
    static void SetActive(Engine::GameObject* element, bool active);
    static void SetActive(Engine::Component* element, bool active);
    // The first Text below the element (itself included, hidden ones too); nothing without one.
    static void SetChildText(Engine::GameObject* element, const std::string& text);
    static void SetChildText(Engine::Component* element, const std::string& text);
    static void SetButtonText(Engine::Button* button, const std::string& text);
    static std::string GetButtonText(const Engine::Button* button);  // "" without a text
};

}  // namespace Tarn::UI::Framework
