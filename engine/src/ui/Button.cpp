/*
 * Tracks whether a control is pressed and shows that state on its graphic. Pointer events only set
 * m_pressed; LateUpdate turns it into a tint or a scale each frame. Clicks go through Press, which
 * calls onClick only while the button is interactable, active and enabled.
 */
#include "Engine/Button.h"

#include "Engine/GameObject.h"
#include "Engine/Transform.h"

namespace Engine {

void Selectable::Awake() { m_baseScale = transform()->localScale; }

Graphic* Selectable::Target() { return targetGraphic ? targetGraphic : GetComponent<Graphic>(); }

void Selectable::SetInteractable(bool value) {
    m_interactable = value;
    // Drops a press in progress, so it does not reappear if the control is enabled again before
    // release.
    if (!value) m_pressed = false;
}

// Any enabled CanvasGroup on the object or an ancestor can veto; an inner group cannot lift an
// outer one's veto.
bool Selectable::IsInteractable() const {
    if (!m_interactable) return false;
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

bool Selectable::OnPointerDown(PointerEventData&) {
    // Taken even when not interactable: a disabled button still covers what lies below it.
    if (IsInteractable()) m_pressed = true;
    return true;
}

void Selectable::OnPointerUp(PointerEventData&) { m_pressed = false; }

void Selectable::OnDisable() {
    m_pressed = false;
    if (m_scaled) {
        transform()->localScale = m_baseScale;
        m_scaled = false;
    }
    if (Graphic* g = Target()) g->stateTint = Color::white();
}

void Selectable::LateUpdate() {
    const bool interactable = IsInteractable();
    switch (transition) {
        case Transition::None: break;
        case Transition::ColorTint:
            if (Graphic* g = Target())
                g->stateTint = !interactable ? disabledColor : m_pressed ? pressedColor : normalColor;
            break;
        case Transition::Scale:
            if (m_pressed && !m_scaled) {
                // Taken anew at each press, so release restores a scale changed since Awake.
                // m_scaled keeps pressedScale from being applied again every frame.
                m_baseScale = transform()->localScale;
                transform()->localScale = m_baseScale * pressedScale;
                m_scaled = true;
            } else if (!m_pressed && m_scaled) {
                transform()->localScale = m_baseScale;
                m_scaled = false;
            }
            if (Graphic* g = Target()) g->stateTint = interactable ? normalColor : disabledColor;
            break;
    }
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    if (onClick) onClick();
}

}  // namespace Engine
