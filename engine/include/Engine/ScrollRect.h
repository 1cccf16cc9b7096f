// ScrollRect: a scroll view. Dragging moves `content` inside `viewport` (horizontally and/or
// vertically), with inertia after release and an elastic pull back when dragged past the
// edges (or a hard stop when Clamped). The mouse wheel scrolls too. The viewport clips its
// children (a RectMask is added to it). normalizedPosition is 0..1 per axis (0: left, bottom).
#pragma once

#include <cstdint>

#include "Engine/Canvas.h"
#include "Engine/Event.h"
#include "Engine/EventSystem.h"

namespace Engine {

class ScrollRect : public Component, public IPointerHandler {
public:
    enum class MovementType : std::uint8_t { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // nullptr: this object's rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to settle back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    float scrollSensitivity = 30;     // canvas units per wheel step
    Event<Vector2> onValueChanged;    // normalizedPosition

    Vector2 velocity() const { return m_velocity; }
    void StopMovement() { m_velocity = {}; }
    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 position);
    bool dragging() const { return m_dragging; }

    bool OnPointerDown(PointerEventData& e) override;
    bool AcceptsDrag() const override { return true; }
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    bool OnScroll(PointerEventData& e) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    RectTransform* View();
    Vector2 CalculateOffset(Vector2 delta);  // how far content is outside the allowed range
    void SetContentPosition(Vector2 anchored);
    Rect ContentBoundsInView();

    bool m_dragging = false;
    Vector2 m_velocity;
    Vector2 m_pointerStartLocal;
    Vector2 m_contentStart;
    Vector2 m_prevPosition;
    bool m_hasPrev = false;
    Vector2 m_lastReported{-1, -1};
};

}  // namespace Engine
