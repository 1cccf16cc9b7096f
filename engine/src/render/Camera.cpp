/*
 * Keeps the list of enabled cameras and converts points between world, screen and viewport.
 * Enabling puts a camera into the shared registry and disabling takes it out; main picks from that
 * list. The conversions build on pixelRect, the camera's share of the screen in pixels, and on
 * pixelsPerUnit, the zoom, while the transform gives position and rotation.
 */
#include "Engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "Engine/Screen.h"
#include "Engine/Transform.h"
#include "render/Painter.h"
#include "render/Registry.h"

namespace Engine {

namespace {
std::uint64_t g_cameraSequence = 1;
}

void Camera::OnEnable() {
    auto& cams = detail::RendererRegistry::Get().cameras;
    // A repeated enable adds no duplicate, yet the number below is renewed, so the camera then
    // counts as the latest one.
    if (std::find(cams.begin(), cams.end(), this) == cams.end()) cams.push_back(this);
    m_enableSequence = g_cameraSequence++;
}

void Camera::OnDisable() { std::erase(detail::RendererRegistry::Get().cameras, this); }

// The lowest depth wins, and among equals the camera enabled first. Null when the list is empty.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : detail::RendererRegistry::Get().cameras) {
        if (!best || c->depth < best->depth ||
            (c->depth == best->depth && c->m_enableSequence < best->m_enableSequence))
            best = c;
    }
    return best;
}

int Camera::allCamerasCount() { return static_cast<int>(detail::RendererRegistry::Get().cameras.size()); }

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

float Camera::pixelsPerUnit() const {
    // orthographicSize is half the visible height: size 5 on 1080 pixels gives 1080 / 10 = 108
    // pixels per unit. The lower limit prevents a division by zero.
    const float size = std::max(orthographicSize, 1e-4f);
    return pixelRect().height / (2.0f * size);
}

Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
    const Rect r = pixelRect();
    // Turning by the negative angle undoes the camera's rotation. ScreenToWorldPoint takes the
    // same steps in reverse, so the two must change together.
    const float rad = -transform()->rotation() * Mathf::Deg2Rad;
    const Vector2 d = world - transform()->position();
    const Vector2 rd{d.x * std::cos(rad) - d.y * std::sin(rad), d.x * std::sin(rad) + d.y * std::cos(rad)};
    return r.center() + rd * pixelsPerUnit();
}

Vector2 Camera::ScreenToWorldPoint(Vector2 screen) const {
    const Rect r = pixelRect();
    const float rad = transform()->rotation() * Mathf::Deg2Rad;
    const Vector2 d = (screen - r.center()) / pixelsPerUnit();
    const Vector2 rd{d.x * std::cos(rad) - d.y * std::sin(rad), d.x * std::sin(rad) + d.y * std::cos(rad)};
    return transform()->position() + rd;
}

Vector2 Camera::WorldToViewportPoint(Vector2 world) const {
    const Rect r = pixelRect();
    const Vector2 s = WorldToScreenPoint(world);
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0};
}

Rect Camera::visibleWorldRect() const {
    const Rect r = pixelRect();
    // All four corners are needed because the camera may be rotated; the bounds are then larger
    // than the view itself.
    const Vector2 c[4] = {ScreenToWorldPoint({r.xMin(), r.yMin()}), ScreenToWorldPoint({r.xMin(), r.yMax()}),
                          ScreenToWorldPoint({r.xMax(), r.yMax()}), ScreenToWorldPoint({r.xMax(), r.yMin()})};
    return detail::BoundsOf(c, 4);
}

}  // namespace Engine
