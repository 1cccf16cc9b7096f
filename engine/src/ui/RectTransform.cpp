/*
 * Lays out a rectangle inside its parent's: rect() derives the size afresh on each call, while the
 * position lives in the Transform's localPosition. That position is absolute, so m_parentAtWrite
 * keeps the parent rectangle it belongs to, and SyncLayout moves it once the current one differs.
 * The anchored position is localPosition minus a reference point set by anchors and pivot. World
 * and screen queries bring the ancestors up to date first, then go through the affine transform
 * and, under a world-space root canvas, the main camera.
 */
#include "Engine/RectTransform.h"

#include <algorithm>

#include "Engine/Camera.h"
#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/Screen.h"
#include "Engine/Transform.h"
#include "render/Painter.h"

namespace Engine {

namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// Fractions of the parent (min, max) and of the element itself (pivot); y grows upwards, so 1 is
// the top edge.
struct Preset {
    Vector2 min, max, pivot;
};

Preset PresetOf(AnchorPreset p) {
    switch (p) {
        case AnchorPreset::TopLeft: return {{0, 1}, {0, 1}, {0, 1}};
        case AnchorPreset::TopCenter: return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
        case AnchorPreset::TopRight: return {{1, 1}, {1, 1}, {1, 1}};
        case AnchorPreset::MiddleLeft: return {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};
        case AnchorPreset::MiddleCenter: return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        case AnchorPreset::MiddleRight: return {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}};
        case AnchorPreset::BottomLeft: return {{0, 0}, {0, 0}, {0, 0}};
        case AnchorPreset::BottomCenter: return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}};
        case AnchorPreset::BottomRight: return {{1, 0}, {1, 0}, {1, 0}};
        case AnchorPreset::StretchAll: return {{0, 0}, {1, 1}, {0.5f, 0.5f}};
        case AnchorPreset::StretchTop: return {{0, 1}, {1, 1}, {0.5f, 1}};
        case AnchorPreset::StretchMiddle: return {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}};
        case AnchorPreset::StretchBottom: return {{0, 0}, {1, 0}, {0.5f, 0}};
        case AnchorPreset::StretchLeft: return {{0, 0}, {0, 1}, {0, 0.5f}};
        case AnchorPreset::StretchCenter: return {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}};
        case AnchorPreset::StretchRight: return {{1, 0}, {1, 1}, {1, 0.5f}};
    }
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
}

// The search starts at the element itself, so a Canvas on the same object wins over one further
// up.
Canvas* CanvasAbove(const RectTransform& rt) {
    for (Transform* t = rt.transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace

// A root overlay canvas takes its size from the screen instead of from anchors; a nested canvas is
// laid out like an ordinary element.
bool RectTransform::ControlledByCanvas() const {
    return m_ownCanvas && m_ownCanvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay &&
           m_ownCanvas->isRootCanvas();
}

// Without a parent RectTransform this falls back to a default Rect. Otherwise it calls the
// parent's rect(), which may in turn ask its own parent.
Rect RectTransform::ParentRect() const {
    const Transform* p = transform()->parent();
    if (!p) return {};
    const auto* prt = p->gameObject()->GetComponent<RectTransform>();
    return prt ? prt->rect() : Rect{};
}

// The point in parent space from which the anchored position is measured: the pivot's fraction of
// the way between the two anchors. With parent x -100, width 200, anchors 0 to 1 and pivot 0.25,
// it is -100 + 200 * 0.25 = -50.
Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    const Vector2 amin{parent.x + parent.width * m_anchorMin.x, parent.y + parent.height * m_anchorMin.y};
    const Vector2 amax{parent.x + parent.width * m_anchorMax.x, parent.y + parent.height * m_anchorMax.y};
    return amin + Mul(amax - amin, m_pivot);
}

// The rectangle is in local space with the pivot at the origin. For a parent 200 wide, anchors
// 0.25 to 0.75 and sizeDelta 20, the width is 100 + 20 = 120, and pivot 0.5 puts x at -60.
Rect RectTransform::rect() const {
    Vector2 size;
    if (ControlledByCanvas()) {
        // The lower bound keeps the division finite when the scale factor is zero.
        const float k = std::max(m_ownCanvas->scaleFactor(), 1e-4f);
        size = Screen::size() / k;
    } else {
        const Rect pr = ParentRect();
        size = Mul(pr.size(), m_anchorMax - m_anchorMin) + m_sizeDelta;
    }
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

// Though const, this can move the Transform: layout is caught up lazily, when somebody asks.
void RectTransform::SyncLayout() const {
    if (ControlledByCanvas()) {
        m_ownCanvas->UpdateLayout();  // follows the screen size
        return;
    }
    const Rect pr = ParentRect();
    Transform* t = transform();
    if (!m_written) {
        // The first look adopts where the Transform already is.
        m_parentAtWrite = pr;
        m_written = true;
        return;
    }
    // With an unchanged parent rectangle, localPosition is left alone, so a value written straight
    // to the Transform stands and shows up in anchoredPosition().
    if (pr == m_parentAtWrite) return;
    // The parent changed size (or the element moved to another parent): keep anchoredPosition.
    const Vector2 anchored = t->localPosition - AnchorReference(m_parentAtWrite);
    // With both anchors at 0 and a parent growing from x -100, width 200 to x -150, width 300, the
    // reference goes from -100 to -150, so a localPosition of -90 becomes -140 and the anchored 10
    // is kept.
    t->localPosition = AnchorReference(pr) + anchored;
    m_parentAtWrite = pr;
}

void RectTransform::SyncUpwards() const {
    // Parents first: their localPositions feed the world placement of this one.
    const RectTransform* chain[64];
    // The bound keeps the writes inside the array; objects without a RectTransform take no slot.
    int n = 0;
    for (const Transform* t = transform(); t && n < 64; t = t->parent())
        if (const auto* rt = t->gameObject()->GetComponent<RectTransform>()) chain[n++] = rt;
    while (n > 0) chain[--n]->SyncLayout();
}

// Syncing first makes localPosition belong to the same parent rectangle that is subtracted here;
// otherwise a resized parent would look like a move.
Vector2 RectTransform::anchoredPosition() const {
    SyncLayout();
    return transform()->localPosition - AnchorReference(ParentRect());
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    SyncLayout();
    const Rect pr = ParentRect();
    transform()->localPosition = AnchorReference(pr) + v;
    // Recording the rectangle used here stops the next SyncLayout from shifting the new position
    // again.
    m_parentAtWrite = pr;
    m_written = true;
}

void RectTransform::SetAnchorMin(Vector2 v) { SetAnchors(v, m_anchorMax); }
void RectTransform::SetAnchorMax(Vector2 v) { SetAnchors(m_anchorMin, v); }

// The anchored position must be read under the old anchors and written back under the new ones.
// Moving both anchors from 0 to 1 in a parent at x -100, width 200, with anchored 10, takes
// localPosition from -90 to 110. sizeDelta stays, so a different anchor span also changes the
// size.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    const Vector2 a = anchoredPosition();
    m_anchorMin = min;
    m_anchorMax = max;
    SetAnchoredPosition(a);
}

// When the anchors coincide the reference point does not depend on the pivot, so localPosition
// stays and the rectangle shifts around it.
void RectTransform::SetPivot(Vector2 v) {
    const Vector2 a = anchoredPosition();
    m_pivot = v;
    SetAnchoredPosition(a);
}

// No position update is needed, because the reference point does not depend on the element's own
// size; children notice the new rectangle at their next sync.
void RectTransform::SetSizeDelta(Vector2 v) { m_sizeDelta = v; }

// Solves the size formula of rect() for sizeDelta: a width of 150 fully stretched across a parent
// of 200 gives -50.
void RectTransform::SetSize(Vector2 size) {
    const Rect pr = ParentRect();
    m_sizeDelta = size - Mul(pr.size(), m_anchorMax - m_anchorMin);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect pr = ParentRect();
    if (axis == Axis::Horizontal) m_sizeDelta.x = size - pr.width * (m_anchorMax.x - m_anchorMin.x);
    else m_sizeDelta.y = size - pr.height * (m_anchorMax.y - m_anchorMin.y);
}

// The old anchored position is not kept here, so the fields are set directly and offset becomes
// the new one.
void RectTransform::SetAnchorPreset(AnchorPreset preset, Vector2 offset, bool setPivot) {
    const Preset p = PresetOf(preset);
    m_anchorMin = p.min;
    m_anchorMax = p.max;
    if (setPivot) m_pivot = p.pivot;
    // Stretched axes fill the parent.
    if (p.min.x != p.max.x) m_sizeDelta.x = 0;
    // An axis whose anchors coincide keeps its sizeDelta, as that is its whole size.
    if (p.min.y != p.max.y) m_sizeDelta.y = 0;
    // This comes last because the reference point depends on the anchors and pivot set above.
    SetAnchoredPosition(offset);
}

// Distance of the lower-left corner from the lower-left anchor. With anchored 10, sizeDelta 40 and
// pivot 0.5, offsetMin is -10 and offsetMax is 30.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(m_sizeDelta, m_pivot); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + Mul(m_sizeDelta, Vector2{1, 1} - m_pivot); }

// The reverse of the two getters: -10 and 30 give sizeDelta 40 and anchored position -10 + 20 =
// 10.
void RectTransform::SetOffsets(Vector2 min, Vector2 max) {
    m_sizeDelta = max - min;
    SetAnchoredPosition(min + Mul(m_sizeDelta, m_pivot));
}

// The order is lower left, upper left, upper right, lower right in local space, whatever the
// rotation.
std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    SyncUpwards();
    const Rect r = rect();
    const detail::Affine m = detail::Affine::Of(*transform());
    return {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
            m.Apply({r.xMax(), r.yMin()})};
}

Rect RectTransform::WorldRect() const {
    const auto c = GetWorldCorners();
    return detail::BoundsOf(&c[0], 4);
}

// World coordinates double as screen coordinates unless the root canvas is in world space; they
// are also returned when there is no main camera.
Vector2 RectTransform::LocalToScreen(Vector2 local) const {
    SyncUpwards();
    const Vector2 world = detail::Affine::Of(*transform()).Apply(local);
    const Canvas* c = CanvasAbove(*this);
    if (c && c->rootCanvas()->renderMode == Canvas::RenderMode::WorldSpace)
        if (const Camera* cam = Camera::main()) return cam->WorldToScreenPoint(world);
    return world;
}

Rect RectTransform::ScreenRect() const {
    const Rect r = rect();
    const Vector2 c[4] = {LocalToScreen({r.xMin(), r.yMin()}), LocalToScreen({r.xMin(), r.yMax()}),
                          LocalToScreen({r.xMax(), r.yMax()}), LocalToScreen({r.xMax(), r.yMin()})};
    return detail::BoundsOf(&c[0], 4);
}

// Fails, leaving local untouched, when a world-space canvas has no main camera or the transform
// cannot be inverted, as with a zero scale.
bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
    SyncUpwards();
    Vector2 world = screen;
    const Canvas* c = CanvasAbove(*this);
    if (c && c->rootCanvas()->renderMode == Canvas::RenderMode::WorldSpace) {
        const Camera* cam = Camera::main();
        if (!cam) return false;
        world = cam->ScreenToWorldPoint(screen);
    }
    detail::Affine inv;
    if (!detail::Affine::Of(*transform()).Invert(inv)) return false;
    local = inv.Apply(world);
    return true;
}

// Testing in local space handles rotated elements too. Edges count as inside, so a point on a
// shared border can hit both neighbours.
bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    if (!ScreenPointToLocal(screen, local)) return false;
    const Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace Engine
