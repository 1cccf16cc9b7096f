/*
 * Runs the creation hook once and switches objects on or off, touching the active state only when
 * it differs.
 */
#include "ui/component/UIComponent.h"

namespace Tarn::UI::Component {

void UIComponent::EnsureCreated() {
    if (m_created) return;
    // Set before OnCreate, so a hook that itself calls something using EnsureCreated does not
    // start creation again.
    m_created = true;
    OnCreate();
}

void UIComponent::SetVisible(bool visible) {
    if (gameObject()->activeSelf() != visible) gameObject()->SetActive(visible);
}

bool UIComponent::IsVisible() const { return gameObject()->activeSelf(); }

void UIComponent::SetVisible(Engine::Component* element, bool visible) {
    if (element && element->gameObject()->activeSelf() != visible) element->gameObject()->SetActive(visible);
}

bool UIComponent::GetVisible(const Engine::Component* element) {
    return element && element->gameObject()->activeSelf();
}

}  // namespace Tarn::UI::Component
