/*
 * Turns a value between two bounds into anchor positions for a fill and a handle, and turns
 * pointer positions back into a value. Presses and drags go through SetFromScreen to a fraction of
 * the track, then through SetNormalizedValue to SetValue, which clamps, stores, redraws and
 * reports. UpdateVisuals works from the stored value, so it must run after m_value changes.
 */
#include "Engine/Slider.h"

#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/Transform.h"

namespace Engine {

namespace {
bool Reversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
bool Vertical(Slider::Direction d) {
    return d == Slider::Direction::BottomToTop || d == Slider::Direction::TopToBottom;
}
}  // namespace

float Slider::normalizedValue() const {
    // An empty range has no meaningful fraction; 0 avoids dividing by a zero span.
    if (maxValue == minValue) return 0;
    return Mathf::InverseLerp(minValue, maxValue, m_value);
}

void Slider::SetNormalizedValue(float t, bool notify) { SetValue(Mathf::Lerp(minValue, maxValue, t), notify); }

void Slider::SetValue(float v, bool notify) {
    // minValue may be larger than maxValue, so the clamp bounds are put in order first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == m_value) {
        // The bounds or direction may have changed since the last call, so the anchors are
        // refreshed even when the value is the same.
        UpdateVisuals();
        return;
    }
    m_value = v;
    UpdateVisuals();
    if (notify && onValueChanged) onValueChanged(m_value);
}

void Slider::Start() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool vertical = Vertical(direction), reversed = Reversed(direction);
    if (fillRect) {
        Vector2 min{0, 0}, max{1, 1};
        // lo and hi alias the axis the slider moves along; the other axis keeps its full 0 to 1
        // stretch. At t = 0.25 a left-to-right fill spans 0 to 0.25, a right-to-left one 0.75 to
        // 1.
        float& lo = vertical ? min.y : min.x;
        float& hi = vertical ? max.y : max.x;
        if (reversed) lo = 1 - t;
        else hi = t;
        fillRect->SetAnchors(min, max);
    }
    if (handleRect) {
        Vector2 min{0, 0}, max{1, 1};
        const float at = reversed ? 1 - t : t;
        if (vertical) min.y = max.y = at;
        else min.x = max.x = at;
        handleRect->SetAnchors(min, max);
    }
}

void Slider::SetFromScreen(Vector2 screen) {
    // The track is the area the fill (or the handle) moves in: its parent, else the slider itself.
    RectTransform* track = nullptr;
    if (fillRect && fillRect->transform()->parent())
        track = fillRect->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    if (!track && handleRect && handleRect->transform()->parent())
        track = handleRect->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Vector2 local;
    if (!track->ScreenPointToLocal(screen, local)) return;
    const Rect r = track->rect();
    const bool vertical = Vertical(direction);
    const float span = vertical ? r.height : r.width;
    if (span <= 0) return;
    // With r.x = -100, width 200 and local.x = -50, t is 0.25, or 0.75 once reversed.
    float t = vertical ? (local.y - r.y) / span : (local.x - r.x) / span;
    t = Mathf::Clamp01(t);
    if (Reversed(direction)) t = 1 - t;
    SetNormalizedValue(t);
}

bool Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromScreen(e.position);
    return true;
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromScreen(e.position);
}

}  // namespace Engine
