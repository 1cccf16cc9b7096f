/*
 * Sizes canvases to the screen and draws those placed in the world. Overlay root canvases are
 * scaled and centred by UpdateLayout, while WorldSpace roots draw through DrawWorld; nested
 * canvases skip both. Graphics and masks add the RectTransform they need when they awake.
 */
#include "Engine/Canvas.h"

#include <cmath>

#include "Engine/Camera.h"
#include "Engine/EventSystem.h"
#include "Engine/GameObject.h"
#include "Engine/Screen.h"
#include "Engine/Transform.h"
#include "render/Painter.h"
#include "render/SceneRenderer.h"

namespace Engine {

// Ratios of 2 in width and 0.5 in height have logarithms 1 and -1; matched at 0.5 they give 0, so
// a scale of 1, where a plain average gives 1.25. Sizes of zero or less have no usable ratio and
// give 1.
float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Matching in log space: 0.5 gives the geometric mean of the width and height ratios.
    const float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

// Walks to the top without stopping, so the outermost canvas wins; Graphic::canvas stops at the
// nearest.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::Awake() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) rt = gameObject()->AddComponent<RectTransform>();
    rt->m_ownCanvas = this;
    EventSystem::Ensure();
}

void Canvas::OnDestroy() {
    // Clears the link only if it still points here.
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->m_ownCanvas == this) rt->m_ownCanvas = nullptr;
}

void Canvas::OnEnable() {
    Renderer::OnEnable();
    UpdateLayout();
}

void Canvas::OnDisable() { Renderer::OnDisable(); }

void Canvas::UpdateLayout() {
    if (renderMode != RenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
    const float k = scaleFactor();
    Transform* t = transform();
    const Vector2 center = Screen::size() / 2.0f;
    if (Transform* p = t->parent()) {
        const Vector2 ps = p->lossyScale();
        // Cancels the parent's scale: for k = 2 under a parent of 0.5 the local scale is 4. A zero
        // parent scale cannot be divided out, so k is used.
        t->localScale = {ps.x != 0 ? k / ps.x : k, ps.y != 0 ? k / ps.y : k};
        t->SetRotation(0);
        t->SetPosition(center);
    } else {
        t->localScale = {k, k};
        t->localRotation = 0;
        t->localPosition = center;
    }
    // Sized in canvas units: 1920 pixels at k = 2 make 960 units.
    if (auto* rt = GetComponent<RectTransform>()) rt->SetSizeDelta(Screen::size() / k);
}

void Canvas::DrawWorld(detail::WorldPainter& painter) {
    if (renderMode != RenderMode::WorldSpace || !isRootCanvas()) return;
    detail::UiPainter ui(painter.device(), painter.spaceToDevice(), painter.camera());
    ui.visibleSpace = painter.visibleSpace;
    const Vector2 up = painter.spaceToDevice().ApplyVector({0, 1});
    // The length of a transformed unit vector gives the scale even under rotation.
    ui.canvasScale = std::hypot(up.x, up.y);
    detail::DrawCanvasTree(*this, ui);
}

RectTransform* Graphic::rectTransform() {
    if (!m_rect) {
        m_rect = GetComponent<RectTransform>();
        if (!m_rect) m_rect = gameObject()->AddComponent<RectTransform>();
    }
    return m_rect;
}

Canvas* Graphic::canvas() {
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) return c;
    return nullptr;
}

void Graphic::Awake() { rectTransform(); }

void RectMask::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

}  // namespace Engine
