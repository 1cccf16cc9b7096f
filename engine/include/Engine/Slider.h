// Slider: picks a value between minValue and maxValue by pressing or dragging along it.
// fillRect (stretched from the start to the value) and handleRect (at the value) are the
// slider's children; their anchors are rewritten as the value changes.
#pragma once

#include <cstdint>

#include "Engine/Button.h"

namespace Engine {

class Slider : public Selectable {
public:
    enum class Direction : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    Direction direction = Direction::LeftToRight;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    float value() const { return m_value; }
    void SetValue(float v, bool notify = true);  // clamped (and rounded for wholeNumbers)
    float normalizedValue() const;
    void SetNormalizedValue(float t, bool notify = true);

    bool OnPointerDown(PointerEventData& e) override;
    bool AcceptsDrag() const override { return true; }
    void OnDrag(PointerEventData& e) override;
    void Start() override;

private:
    void SetFromScreen(Vector2 screen);
    void UpdateVisuals();
    float m_value = 0;
};

}  // namespace Engine
