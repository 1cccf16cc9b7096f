/*
 * Turns an image's rectangle, sprite and tint into draw calls on the UI painter. Draw works in the
 * element's local space: it shrinks the rectangle when the sprite's aspect must be kept, then
 * picks a plain, sliced or partly filled shape, with one transform taking the result to the
 * device. Partial radial fills are built here as a triangle fan, SquareEdge giving the outline and
 * UvOf the texture coordinates; the other shapes go to the painter's own sprite calls.
 */
#include "Engine/Image.h"

#include <algorithm>
#include <cmath>

#include "Engine/Transform.h"
#include "render/Painter.h"

namespace Engine {

namespace {

// Canvas units per sprite pixel: sprites made at 100 pixels per unit show at their pixel size.
constexpr float kReferencePixelsPerUnit = 100;

Vector2 UvOf(const Texture* tex, const Rect& spriteRect, const Rect& local, Vector2 p) {
    if (!tex) return {};
    const float tx = local.width != 0 ? (p.x - local.x) / local.width : 0;
    const float ty = local.height != 0 ? (p.y - local.y) / local.height : 0;
    const float px = spriteRect.x + tx * spriteRect.width, py = spriteRect.y + ty * spriteRect.height;
    return {px / static_cast<float>(tex->width()), 1.0f - py / static_cast<float>(tex->height())};
}

// The point where a ray from the centre at `angle` (radians, in the rectangle's normalised
// square) leaves the rectangle.
Vector2 SquareEdge(const Rect& r, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // The larger of the two is at least about 0.707, so dividing by it cannot fail. It stretches
    // the direction until it meets the unit square; 45 degrees hits a corner whatever the aspect.
    const float k = std::max(std::fabs(c), std::fabs(s));
    const Vector2 center = r.center();
    return {center.x + c / k * r.width * 0.5f, center.y + s / k * r.height * 0.5f};
}

// Needs an amount strictly between 0 and 1, as Draw ensures, because the sweep is a divisor below.
// With origin 2, clockwise and amount 0.25, the sweep runs from 90 to 0 degrees: corner 45 is
// passed at 0.5, corner -45 at 1.5 ends the loop, and three points give two triangles.
void DrawRadial(detail::UiPainter& p, const detail::Affine& toDevice, Texture* tex, const Rect& spriteRect,
                const Rect& local, Color color, float amount, int origin, bool clockwise) {
    constexpr float kHalfPi = Mathf::PI / 2;
    const float start = (origin == 0 ? -1.0f : origin == 1 ? 0.0f : origin == 2 ? 1.0f : 2.0f) * kHalfPi;
    const float sweep = amount * 2 * Mathf::PI * (clockwise ? -1.0f : 1.0f);
    // Boundary points: the start, every corner passed, the end.
    Vector2 pts[8];
    int n = 0;
    pts[n++] = SquareEdge(local, start);
    const float step = clockwise ? -kHalfPi : kHalfPi;
    // First corner after the start in the sweep direction (corners sit at odd multiples of 45 degrees).
    float corner = std::floor(start / kHalfPi) * kHalfPi + kHalfPi / 2;
    if (clockwise) {
        while (corner >= start) corner -= kHalfPi;
    } else {
        while (corner <= start) corner += kHalfPi;
    }
    for (; n < 6; corner += step) {
        const float passed = (corner - start) / sweep;  // 0..1 when the corner lies within the sweep
        if (passed <= 0 || passed >= 1) break;
        pts[n++] = SquareEdge(local, corner);
    }
    pts[n++] = SquareEdge(local, start + sweep);

    const std::uint32_t rgba = detail::PackColor(color);
    detail::Vertex v[9];
    int idx[21];
    const Vector2 center = local.center();
    v[0] = {toDevice.Apply(center), UvOf(tex, spriteRect, local, center), rgba};
    for (int i = 0; i < n; ++i) v[i + 1] = {toDevice.Apply(pts[i]), UvOf(tex, spriteRect, local, pts[i]), rgba};
    int ni = 0;
    for (int i = 1; i < n; ++i) {
        idx[ni++] = 0;
        idx[ni++] = i;
        idx[ni++] = i + 1;
    }
    p.device().DrawTriangles(tex, v, n + 1, idx, ni);
}

}  // namespace

void Image::SetNativeSize() {
    if (!m_sprite) return;
    // A 200x100 sprite at 50 pixels per unit gets a size of 400x200.
    const float k = kReferencePixelsPerUnit / m_sprite->pixelsPerUnit();
    rectTransform()->SetSize({m_sprite->rect().width * k, m_sprite->rect().height * k});
}

void Image::Draw(detail::UiPainter& p) {
    RectTransform* rt = rectTransform();
    Rect local = rt->rect();
    if (local.width <= 0 || local.height <= 0) return;
    const Color c = p.Tinted(drawColor());
    if (c.a <= 0.002f) return;
    const detail::Affine toDevice = p.LocalToDevice(*transform());
    Texture* tex = m_sprite ? m_sprite->texture() : nullptr;
    const Rect spriteRect = m_sprite ? m_sprite->rect() : Rect{0, 0, 1, 1};

    if (preserveAspect && m_sprite && spriteRect.height > 0 && type != Type::Sliced) {
        const float aspect = spriteRect.width / spriteRect.height;
        const Vector2 center = local.center();
        // A square sprite in a 200x100 rectangle is drawn 100x100, its x moved in by 50 to stay
        // centred.
        if (local.width / local.height > aspect) {
            local.width = local.height * aspect;
        } else {
            local.height = local.width / aspect;
        }
        local.x = center.x - local.width / 2;
        local.y = center.y - local.height / 2;
    }

    switch (type) {
        case Type::Simple: p.DrawSprite(toDevice, tex, local, spriteRect, c); return;
        case Type::Sliced:
            if (m_sprite && !m_sprite->border().empty()) {
                const float k =
                    kReferencePixelsPerUnit / m_sprite->pixelsPerUnit() / std::max(pixelsPerUnitMultiplier, 0.01f);
                p.DrawSliced(toDevice, *m_sprite, local, c, k);
            } else {
                p.DrawSprite(toDevice, tex, local, spriteRect, c);
            }
            return;
        case Type::Filled: {
            const float amount = Mathf::Clamp01(fillAmount);
            if (amount <= 0) return;
            if (fillMethod == FillMethod::Radial360) {
                // At a full turn the start and end points coincide, so the whole sprite is drawn
                // plainly.
                if (amount >= 1) {
                    p.DrawSprite(toDevice, tex, local, spriteRect, c);
                } else {
                    DrawRadial(p, toDevice, tex, spriteRect, local, c, amount, fillOrigin & 3, fillClockwise);
                }
                return;
            }
            // Rectangle and UVs are cut by the same fraction, so the sprite is cropped, not
            // squeezed. At width 200, amount 0.25 and origin 1, the last 50 units show the
            // sprite's last quarter.
            Rect part = local, uv = spriteRect;
            if (fillMethod == FillMethod::Horizontal) {
                part.width *= amount;
                uv.width *= amount;
                if (fillOrigin == 1) {
                    part.x = local.xMax() - part.width;
                    uv.x = spriteRect.xMax() - uv.width;
                }
            } else {
                part.height *= amount;
                uv.height *= amount;
                if (fillOrigin == 1) {
                    part.y = local.yMax() - part.height;
                    uv.y = spriteRect.yMax() - uv.height;
                }
            }
            p.DrawSprite(toDevice, tex, part, uv, c);
            return;
        }
    }
}

}  // namespace Engine
