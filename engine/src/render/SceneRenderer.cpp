/*
 * Draws one frame in two stages. Cameras go first, lowest depth first, each painting the renderers
 * its culling mask admits, clipped to its own part of the device. Root overlay canvases follow in
 * screen pixels, on top of everything the cameras drew, and then the device is flushed. The
 * registry's lists are copied into scratch vectors that live between frames, so sorting leaves the
 * registry's own order alone and the storage is reused.
 */
#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Camera.h"
#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Transform.h"
#include "render/Registry.h"

namespace Engine::detail {

// Maps world units to device pixels for one camera. The visible height is twice orthographicSize,
// so a 720 pixel viewport with size 5 gives 72 pixels per unit. The camera's rotation is applied
// negated, since the world turns opposite to the camera.
Affine WorldToDevice(const Camera& camera, int deviceWidth, int deviceHeight) {
    const float w = static_cast<float>(deviceWidth), h = static_cast<float>(deviceHeight);
    const Rect vp{camera.viewport.x * w, camera.viewport.y * h, camera.viewport.width * w, camera.viewport.height * h};
    // The floor on the size avoids a division by zero.
    const float ppu = vp.height / (2.0f * std::max(camera.orthographicSize, 1e-4f));
    const float rad = -camera.transform()->rotation() * Mathf::Deg2Rad;
    const float cs = std::cos(rad) * ppu, sn = std::sin(rad) * ppu;
    const Vector2 cam = camera.transform()->position();
    const Vector2 center = vp.center();
    // screen = center + R * (world - cam); device y = h - screen y
    Affine m;
    m.a = cs;
    m.b = -sn;
    m.c = center.x - (cs * cam.x - sn * cam.y);
    m.d = -sn;
    m.e = -cs;
    m.f = h - center.y + (sn * cam.x + cs * cam.y);
    return m;
}

Affine ScreenToDevice(int deviceHeight) { return {1, 0, 0, 0, -1, static_cast<float>(deviceHeight)}; }

namespace {

// Borrowed pointers, refilled by every DrawFrame. There is one shared instance, so DrawFrame must
// not run inside itself.
struct FrameScratch {
    std::vector<Camera*> cameras;
    std::vector<Renderer*> renderers;
    std::vector<Canvas*> overlays;
};
FrameScratch& Frame() {
    static FrameScratch s;
    return s;
}

// Rounds the edges rather than the size, so neighbouring viewports share an edge: a width of 101
// split at 0.5 gives 0 to 51 and 51 to 101. Viewport y counts from the bottom, device y from the
// top.
IntRect DeviceRect(const Camera& cam, int w, int h) {
    const Rect v = cam.viewport;
    const int x0 = static_cast<int>(std::lround(v.x * w)), x1 = static_cast<int>(std::lround((v.x + v.width) * w));
    const int y0 = static_cast<int>(std::lround((1.0f - v.y - v.height) * h)),
              y1 = static_cast<int>(std::lround((1.0f - v.y) * h));
    return IntRect{x0, y0, x1 - x0, y1 - y0}.Intersect({0, 0, w, h});
}

}  // namespace

void DrawFrame(Device& device) {
    const int w = device.width(), h = device.height();
    FrameScratch& f = Frame();
    RendererRegistry& reg = RendererRegistry::Get();

    f.cameras.assign(reg.cameras.begin(), reg.cameras.end());
    std::sort(f.cameras.begin(), f.cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (f.cameras.empty()) device.Clear({0, 0, w, h}, Color::black());

    f.renderers.assign(reg.renderers.begin(), reg.renderers.end());
    std::sort(f.renderers.begin(), f.renderers.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // std::sort is not stable, so the sequence number keeps renderers of equal sortingOrder in
        // the same order from frame to frame.
        return RendererRegistry::Sequence(*a) < RendererRegistry::Sequence(*b);
    });

    for (Camera* cam : f.cameras) {
        const IntRect area = DeviceRect(*cam, w, h);
        if (area.empty()) continue;
        if (cam->clearFlags == Camera::ClearFlags::SolidColor) device.Clear(area, cam->backgroundColor);
        device.SetClip(&area);
        WorldPainter painter(device, WorldToDevice(*cam, w, h), cam);
        painter.visibleSpace = cam->visibleWorldRect();
        for (Renderer* r : f.renderers) {
            // Layer 3 tests bit 8 of the mask; the & 31 keeps the shift within the width of the
            // integer.
            if (!(cam->cullingMask & (1u << (static_cast<unsigned>(r->gameObject()->layer) & 31u)))) continue;
            r->DrawWorld(painter);
        }
        device.SetClip(nullptr);
    }

    // Overlay canvases: roots only (nested canvases draw with their root), by sorting order.
    f.overlays.clear();
    // f.renderers is already sorted, so the canvases collected from it need no sort of their own.
    for (Renderer* r : f.renderers) {
        auto* c = dynamic_cast<Canvas*>(r);
        if (c && c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay && c->isRootCanvas()) f.overlays.push_back(c);
    }
    for (Canvas* c : f.overlays) {
        c->UpdateLayout();
        UiPainter painter(device, ScreenToDevice(h), nullptr);
        painter.visibleSpace = {0, 0, static_cast<float>(w), static_cast<float>(h)};
        painter.canvasScale = c->scaleFactor();
        DrawCanvasTree(*c, painter);
    }
    device.Flush();
}

}  // namespace Engine::detail
