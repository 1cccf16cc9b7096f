/*
 * Null-tolerant helpers that show or hide elements and read or write their text. The Component
 * overloads forward to the GameObject ones, and the button helpers use the same text search, so
 * setter and getter agree on which Text they mean.
 */
#include "ui/UIUtils.h"

#include "Engine/Text.h"
#include "runtime/SceneObjectUtils.h"

namespace Tarn::UI::Framework {

void UIUtils::SetActive(Engine::GameObject* element, bool active) {
    if (element) SceneObjectUtils::SetActiveRecursively(element, active);
}

void UIUtils::SetActive(Engine::Component* element, bool active) {
    if (element) SetActive(element->gameObject(), active);
}

void UIUtils::SetChildText(Engine::GameObject* element, const std::string& text) {
    if (!element) return;
    // The `true` includes inactive objects, so a caption can be set before its element is shown.
    if (auto* t = element->GetComponentInChildren<Engine::Text>(true)) t->SetText(text);
}

void UIUtils::SetChildText(Engine::Component* element, const std::string& text) {
    if (element) SetChildText(element->gameObject(), text);
}

void UIUtils::SetButtonText(Engine::Button* button, const std::string& text) { SetChildText(button, text); }

std::string UIUtils::GetButtonText(const Engine::Button* button) {
    if (!button) return "";
    const auto* t = button->gameObject()->GetComponentInChildren<Engine::Text>(true);
    return t ? t->text() : "";
}

}  // namespace Tarn::UI::Framework
