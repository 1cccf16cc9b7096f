// RectTransform: the rectangle of a screen element, laid out inside its parent's rectangle.
// Anchors (anchorMin, anchorMax) are fractions of the parent's rectangle; the element's pivot
// sits at anchoredPosition from the anchor reference point (the point between the anchors
// chosen by the pivot); sizeDelta is the size beyond the anchors' span (the plain size when
// both anchors coincide). Units are canvas units: overlay canvases scale 1280x720 reference
// units to the screen (Engine/Canvas.h).
//
// The object's Transform stays the single truth for where things are: the RectTransform
// writes transform()->localPosition whenever anchors, pivot, position or the parent's
// rectangle change, and code that moves the Transform directly moves the element (its
// anchoredPosition follows). Rotation and scale come from the Transform as well.
#pragma once

#include <array>
#include <cstdint>

#include "Engine/Component.h"
#include "Engine/Math.h"

namespace Engine {

class Canvas;

enum class AnchorPreset : std::uint8_t {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    StretchAll,  // anchors 0..1 both ways
    StretchTop,
    StretchMiddle,
    StretchBottom,  // full width, one row
    StretchLeft,
    StretchCenter,
    StretchRight,  // full height, one column
};

class RectTransform : public Component {
public:
    enum class Axis : std::uint8_t { Horizontal, Vertical };

    // ---- layout values ----
    Vector2 anchorMin() const { return m_anchorMin; }
    Vector2 anchorMax() const { return m_anchorMax; }
    Vector2 pivot() const { return m_pivot; }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    Vector2 anchoredPosition() const;  // pivot relative to the anchor reference point
    void SetAnchorMin(Vector2 v);      // keeps anchoredPosition and sizeDelta
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);  // keeps anchoredPosition (the rectangle moves)
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSize(Vector2 size);  // sizeDelta so that the rectangle gets this size
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors for a preset, with the pivot at the same place, and the given offset from it.
    void SetAnchorPreset(AnchorPreset preset, Vector2 offset = {}, bool setPivot = true);
    Vector2 offsetMin() const;                  // lower left corner relative to anchorMin's point
    Vector2 offsetMax() const;                  // upper right corner relative to anchorMax's point
    void SetOffsets(Vector2 min, Vector2 max);  // both corners (stretching elements)

    // ---- results ----
    Rect rect() const;  // own rectangle in own space (origin at the pivot)
    Vector2 size() const { return rect().size(); }
    std::array<Vector2, 4> GetWorldCorners() const;  // lower left, upper left, upper right, lower right
    Rect WorldRect() const;                          // axis-aligned bounds of the corners
    // For overlay canvases world space is the screen (pixels, y up); for world-space canvases
    // it is the world. Screen-point helpers go through the canvas's camera as needed.
    Rect ScreenRect() const;  // axis-aligned bounds on the screen
    bool ContainsScreenPoint(Vector2 screen) const;
    bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;  // false when not invertible
    Vector2 LocalToScreen(Vector2 local) const;

    // ---- engine internal ----
    void SyncLayout() const;   // brings localPosition up to date with the parent
    void SyncUpwards() const;  // the same for every element above, then this one
    Rect ParentRect() const;   // the parent's rect() (zero without a parent element)
    Canvas* ownCanvas() const { return m_ownCanvas; }

private:
    friend class Canvas;
    Vector2 AnchorReference(const Rect& parent) const;
    bool ControlledByCanvas() const;  // a root overlay canvas places itself

    Vector2 m_anchorMin{0.5f, 0.5f}, m_anchorMax{0.5f, 0.5f}, m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100, 100};
    Canvas* m_ownCanvas = nullptr;  // a Canvas on the same object
    // The parent rectangle the Transform's localPosition was last made consistent with.
    mutable Rect m_parentAtWrite;
    mutable bool m_written = false;
};

}  // namespace Engine
