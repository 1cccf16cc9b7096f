/*
 * Moves a content rectangle within a view by drag, wheel and momentum. The content's bounds are
 * measured in the view's local space, and CalculateOffset turns any gap at an edge into the shift
 * that closes it. Drag, wheel and LateUpdate then apply that shift according to movementType.
 * OnBeginDrag stores the start that OnDrag measures from, while LateUpdate samples the speed that
 * carries the content on after OnEndDrag. LateUpdate also reports changes of the normalized
 * position.
 */
#include "Engine/ScrollRect.h"

#include <cmath>
#include <limits>

#include "Engine/GameObject.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"

namespace Engine {

namespace {

// Turns an overshoot into a damped one that keeps its sign and approaches viewSize without passing
// it. An overshoot of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}

// One step of a critically damped spring. The caller must keep velocity between frames, since it
// is both read and updated. decay approximates exp(-x): for x = 0.2 it is about 0.819.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step reached or passed the target from either side; snapping there prevents
    // oscillation.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

// Axis returns a reference so the per-axis loops can write in place; AxisOf takes a copy and so
// also serves const vectors.
float& Axis(Vector2& v, int i) { return i == 0 ? v.x : v.y; }
float AxisOf(Vector2 v, int i) { return i == 0 ? v.x : v.y; }

}  // namespace

RectTransform* ScrollRect::View() { return viewport ? viewport : GetComponent<RectTransform>(); }

// View() falls back to this object's own RectTransform when no viewport is set, so one has to
// exist.
void ScrollRect::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void ScrollRect::Start() {
    RectTransform* v = View();
    if (v && !v->GetComponent<RectMask>()) v->gameObject()->AddComponent<RectMask>();
    if (content) m_prevPosition = content->anchoredPosition();
}

// Going through world corners takes the content's scale and rotation into account. Callers must
// have checked that content is set.
Rect ScrollRect::ContentBoundsInView() {
    RectTransform* view = View();
    const auto corners = content->GetWorldCorners();
    // Starting from inverted extremes lets the first corner replace both.
    Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 hi{-lo.x, -lo.y};
    for (const Vector2& w : corners) {
        const Vector2 p = view->transform()->InverseTransformPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view behaves as if it filled it, held at its pivot.
    const Rect viewRect = view->rect();
    Vector2 size = hi - lo, center = (lo + hi) / 2;
    const Vector2 pivot = content->pivot();
    const Vector2 excess = viewRect.size() - size;
    // For a view from -100 to 100 and content 100 wide with pivot 0 at the left edge, the center
    // moves from -50 to 0 and the width becomes 200. The bounds then equal the view, so
    // left-aligned content needs no correction.
    if (excess.x > 0) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = viewRect.width;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = viewRect.height;
    }
    return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
}

// delta is a move not yet applied; the result is what must be added to it to leave no gap. With
// the view from -100 to 100 and bounds from -150 to 150, a delta of 70 puts the left edge at -80,
// so the offset is -20. Unrestricted movement and disabled axes yield zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || !content) return offset;
    const Rect b = ContentBoundsInView();
    const Rect v = View()->rect();
    if (horizontal) {
        const float min = b.xMin() + delta.x, max = b.xMax() + delta.x;
        // The bounds are at least as large as the view, so a gap can open on one side of an axis
        // but not on both.
        if (min > v.xMin()) offset.x = v.xMin() - min;
        else if (max < v.xMax()) offset.x = v.xMax() - max;
    }
    if (vertical) {
        const float min = b.yMin() + delta.y, max = b.yMax() + delta.y;
        if (max < v.yMax()) offset.y = v.yMax() - max;
        else if (min > v.yMin()) offset.y = v.yMin() - min;
    }
    return offset;
}

// Drag, wheel, momentum and SetNormalizedPosition all write through here, which is what holds a
// disabled axis in place.
void ScrollRect::SetContentPosition(Vector2 anchored) {
    const Vector2 now = content->anchoredPosition();
    if (!horizontal) anchored.x = now.x;
    if (!vertical) anchored.y = now.y;
    if (anchored != now) content->SetAnchoredPosition(anchored);
}

bool ScrollRect::OnPointerDown(PointerEventData&) {
    m_velocity = {};  // a touch stops a fling
    return true;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!content) return;
    // From where the finger went down, so the content follows it from the first pixel.
    Vector2 local;
    // m_dragging is set last, so a press that cannot be mapped into the view starts no drag.
    if (!View()->ScreenPointToLocal(e.pressPosition, local)) return;
    m_pointerStartLocal = local;
    m_contentStart = content->anchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_dragging || !content) return;
    Vector2 local;
    if (!View()->ScreenPointToLocal(e.position, local)) return;
    // Measured from the start of the drag and not from the last event, so the rubber-band
    // resistance does not build up from event to event.
    Vector2 position = m_contentStart + (local - m_pointerStartLocal);
    // The bounds are measured where the content is now, so the wanted position is passed as a
    // difference from there.
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // position now sits at the edge, and part of the overshoot is given back: an offset of -100 in
    // a view of 200 leaves the content about 43 past it. Clamped movement stops at the edge.
    if (movementType == MovementType::Elastic) {
        const Rect v = View()->rect();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, v.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, v.height);
    }
    SetContentPosition(position);
}

// The velocity is left as it is, for LateUpdate to continue with.
void ScrollRect::OnEndDrag(PointerEventData&) { m_dragging = false; }

bool ScrollRect::OnScroll(PointerEventData& e) {
    if (!content) return false;
    Vector2 delta = e.scrollDelta;
    delta.y = -delta.y;  // wheel up shows what is above
    // With one axis enabled, the stronger wheel component drives it, so a sideways wheel can
    // scroll a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Elastic content may be wheeled past its end; LateUpdate then springs it back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
    SetContentPosition(position);
    return true;
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    // Unscaled time keeps scrolling independent of the game's time scale.
    const float dt = Time::unscaledDeltaTime();
    if (dt > 0) {
        const Vector2 offset = CalculateOffset({});
        if (!m_dragging && (offset != Vector2{} || m_velocity != Vector2{})) {
            Vector2 position = content->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) {
                    Axis(m_velocity, axis) = 0;
                    continue;
                }
                float& v = Axis(m_velocity, axis);
                // Past an edge the spring takes over from inertia. It starts with the current
                // velocity, so a fling runs smoothly into the pull back.
                if (movementType == MovementType::Elastic && AxisOf(offset, axis) != 0) {
                    float& p = Axis(position, axis);
                    p = SmoothDamp(p, p + AxisOf(offset, axis), v, elasticity, dt);
                    if (std::fabs(v) < 1) v = 0;
                } else if (inertia) {
                    // decelerationRate is the share of speed left after one second, whatever the
                    // frame rate: at 0.25, a speed of 1000 falls to 500 in half a second.
                    v *= std::pow(decelerationRate, dt);
                    // The decay alone approaches zero without a clear end; the cutoff lets the
                    // content come to rest.
                    if (std::fabs(v) < 1) v = 0;
                    Axis(position, axis) += v * dt;
                } else {
                    v = 0;
                }
            }
            if (movementType == MovementType::Clamped)
                position += CalculateOffset(position - content->anchoredPosition());
            SetContentPosition(position);
        }
        // The speed is blended to even out jerky input: at dt 0.02 the weight is 0.2, so a sample
        // of 500 lifts a velocity of 0 to 100. m_hasPrev skips sampling until one LateUpdate has
        // recorded a position.
        if (m_dragging && inertia && m_hasPrev) {
            const Vector2 fresh = (content->anchoredPosition() - m_prevPosition) / dt;
            m_velocity = Vector2::Lerp(m_velocity, fresh, dt * 10);
        }
    }
    m_prevPosition = content->anchoredPosition();
    m_hasPrev = true;
    const Vector2 n = normalizedPosition();
    // Comparing values catches changes from any source, including a resized view or content.
    if (n != m_lastReported) {
        m_lastReported = n;
        if (onValueChanged) onValueChanged(n);
    }
}

// 0 means the content's left or bottom edge meets the view's, 1 the opposite edges. With the view
// from -100 to 100 and content from -150 to 250, x is 50 / 200 = 0.25. Elastic overshoot gives
// values outside 0 to 1.
Vector2 ScrollRect::normalizedPosition() {
    if (!content) return {};
    const Rect b = ContentBoundsInView();
    const Rect v = View()->rect();
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        const float cmin = axis == 0 ? b.xMin() : b.yMin(), vmin = axis == 0 ? v.xMin() : v.yMin();
        const float span = (axis == 0 ? b.width - v.width : b.height - v.height);
        // Content that fits has almost no span to divide by, so the result is just 0 or 1.
        Axis(out, axis) = span > 0.001f ? (vmin - cmin) / span : (vmin > cmin ? 1.0f : 0.0f);
    }
    return out;
}

// Inverts normalizedPosition(): 0.25 with a span of 200 and a view minimum of -100 puts the
// content's minimum at -150. t is not limited to 0 to 1 here.
void ScrollRect::SetNormalizedPosition(Vector2 t) {
    if (!content) return;
    const Rect b = ContentBoundsInView();
    const Rect v = View()->rect();
    Vector2 position = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float cmin = axis == 0 ? b.xMin() : b.yMin(), vmin = axis == 0 ? v.xMin() : v.yMin();
        const float span = (axis == 0 ? b.width - v.width : b.height - v.height);
        const float target = vmin - AxisOf(t, axis) * span;
        Axis(position, axis) += target - cmin;
    }
    SetContentPosition(position);
    // A leftover fling would otherwise carry the content away from the position just set.
    m_velocity = {};
}

}  // namespace Engine
