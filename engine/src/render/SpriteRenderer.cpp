/*
 * Tracks enabled renderers in one shared registry and turns a sprite renderer's size, pivot and
 * transform into world bounds and draw calls. OnEnable and OnDisable add and remove the object,
 * and each renderer stores its own slot, so neither step needs a search. DrawWorld places the quad
 * around the pivot, culls it, records the outcome through the registry and hands a visible quad to
 * the painter.
 */
#include "Engine/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/Transform.h"
#include "render/Painter.h"
#include "render/Registry.h"

namespace Engine {

namespace detail {

RendererRegistry& RendererRegistry::Get() {
    static RendererRegistry registry;
    return registry;
}

void RendererRegistry::Add(Renderer* r) {
    // An index of 0 or more means already registered, so a repeated Add keeps both the slot and
    // the sequence number.
    if (r->m_registryIndex >= 0) return;
    r->m_registryIndex = static_cast<int>(renderers.size());
    r->m_enableSequence = nextSequence++;
    renderers.push_back(r);
}

void RendererRegistry::Remove(Renderer* r) {
    const int i = r->m_registryIndex;
    if (i < 0) return;
    // Swap-remove: the last renderer fills the hole, so list order is not enable order; the
    // sequence number keeps that. When r is itself the last one this still works, because its
    // index is set to -1 only after the swap.
    Renderer* last = renderers.back();
    renderers[static_cast<std::size_t>(i)] = last;
    last->m_registryIndex = i;
    renderers.pop_back();
    r->m_registryIndex = -1;
    r->m_visible = false;
}

void RendererRegistry::SetVisible(Renderer& r, bool visible) { r.m_visible = visible; }
std::uint64_t RendererRegistry::Sequence(const Renderer& r) { return r.m_enableSequence; }

}  // namespace detail

void Renderer::OnEnable() { detail::RendererRegistry::Get().Add(this); }
void Renderer::OnDisable() { detail::RendererRegistry::Get().Remove(this); }

Vector2 SpriteRenderer::drawnSize() const {
    if (size.x != 0 || size.y != 0) return size;
    return m_sprite ? m_sprite->size() : Vector2{};
}

Rect SpriteRenderer::worldBounds() const {
    if (!m_sprite) return {transform()->position().x, transform()->position().y, 0, 0};
    const Vector2 s = drawnSize();
    const Vector2 pv = m_sprite->pivot();
    // Puts the pivot at the local origin: pivot (0.5, 0.5) with size 4 by 2 gives a rectangle
    // starting at (-2, -1).
    const Rect local{-pv.x * s.x, -pv.y * s.y, s.x, s.y};
    const detail::Affine m = detail::Affine::Of(*transform());
    const Vector2 c[4] = {m.Apply({local.xMin(), local.yMin()}), m.Apply({local.xMin(), local.yMax()}),
                          m.Apply({local.xMax(), local.yMax()}), m.Apply({local.xMax(), local.yMin()})};
    return detail::BoundsOf(c, 4);
}

void SpriteRenderer::DrawWorld(detail::WorldPainter& painter) {
    if (!m_sprite || color.a <= 0) return;
    const Vector2 s = drawnSize();
    const Vector2 pv = m_sprite->pivot();
    const Rect local{-pv.x * s.x, -pv.y * s.y, s.x, s.y};
    const detail::Affine world = detail::Affine::Of(*transform());
    // Cull against what the camera sees, using the sprite's bounding circle.
    const Vector2 center = world.Apply(local.center());
    // Radius is half the diagonal of the scaled sides: 3 by 4 gives 2.5, whatever the rotation.
    const float rx = std::hypot(world.a, world.d) * s.x, ry = std::hypot(world.b, world.e) * s.y;
    const float r = 0.5f * std::hypot(rx, ry);
    const Rect& v = painter.visibleSpace;
    const bool visible =
        center.x + r >= v.xMin() && center.x - r <= v.xMax() && center.y + r >= v.yMin() && center.y - r <= v.yMax();
    detail::RendererRegistry::SetVisible(*this, visible);
    if (!visible) return;
    const detail::Affine toDevice = painter.spaceToDevice() * world;
    if (drawMode == DrawMode::Sliced && !m_sprite->border().empty()) {
        painter.DrawSliced(toDevice, *m_sprite, local, color, 1.0f / m_sprite->pixelsPerUnit());
        return;
    }
    painter.DrawSprite(toDevice, m_sprite->texture(), local, m_sprite->rect(), color, flipX, flipY);
}

}  // namespace Engine
