// Selectable and Button: pressable screen elements.
// A Selectable shows its state on its target graphic (tint by state, or a slight shrink while
// pressed) and ignores pointers when not interactable (or inside a non-interactable
// CanvasGroup). A Button raises onClick when a press is released over it.
#pragma once

#include <cstdint>

#include "Engine/Canvas.h"
#include "Engine/Event.h"
#include "Engine/EventSystem.h"

namespace Engine {

class Selectable : public Component, public IPointerHandler {
public:
    enum class Transition : std::uint8_t { None, ColorTint, Scale };

    Transition transition = Transition::ColorTint;
    Graphic* targetGraphic = nullptr;  // nullptr: the Graphic on this object, if any
    Color normalColor = Color::white();
    Color pressedColor = Color::FromRGBA8(200, 200, 200);
    Color disabledColor = Color::FromRGBA8(200, 200, 200, 128);
    float pressedScale = 0.94f;  // Transition::Scale

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool value);
    bool IsInteractable() const;  // own switch and every CanvasGroup above
    bool isPressed() const { return m_pressed; }

    bool OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;  // applies the transition

protected:
    Graphic* Target();
    bool m_pressed = false;

private:
    bool m_interactable = true;
    Vector2 m_baseScale{1, 1};
    bool m_scaled = false;
};

class Button : public Selectable {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    void Press();  // as if clicked (scripts, keyboard)
};

}  // namespace Engine
