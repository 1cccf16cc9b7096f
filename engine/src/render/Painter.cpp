/*
 * Holds the geometry behind drawing: affine maps, rectangles, and sprites turned into triangles. A
 * sprite's local rectangle is mapped to four device corners, paired with texture coordinates and
 * passed to DrawQuad, which hands two triangles to the device's DrawTriangles. Sliced sprites take
 * the same path, as up to nine separate sprites.
 */
#include "render/Painter.h"

#include <algorithm>
#include <cmath>

#include "Engine/Transform.h"

namespace Engine::detail {

// Returns false and leaves out untouched when the map is flat, such as with a scale of 0. out must
// be another object than this one, since its fields are written while a to f are still read. Scale
// 2 and 4 with offset (10, 8) inverts to scale 0.5 and 0.25 with offset (-5, -2).
bool Affine::Invert(Affine& out) const {
    const float det = a * e - b * d;
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.a = e * inv;
    out.b = -b * inv;
    out.d = -d * inv;
    out.e = a * inv;
    out.c = -(out.a * c + out.b * f);
    out.f = -(out.d * c + out.e * f);
    return true;
}

Affine Affine::Of(const Transform& t) {
    // Built from the chain directly (scale, rotate, translate per level) rather than three
    // TransformPoint calls: one walk up the hierarchy.
    Affine m;
    for (const Transform* x = &t; x; x = x->parent()) {
        const float rad = x->localRotation * Mathf::Deg2Rad;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const Vector2 s = x->localScale;
        const Affine local{cs * s.x, -sn * s.y, x->localPosition.x, sn * s.x, cs * s.y, x->localPosition.y};
        // The parent goes on the left, so the child's map applies first. A child at (1, 0) under a
        // parent at (10, 0) with scale 2 lands at 2 * 1 + 10 = 12.
        m = local * m;
    }
    return m;
}

Rect BoundsOf(const Vector2* points, int count) {
    if (count <= 0) return {};
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

IntRect IntRect::Intersect(const IntRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Without overlap the size is cut to 0 instead of going negative, so empty() holds.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::uint32_t PackColor(Color c) { return c.ToRGBA8(); }

// Callers share one object, so its contents last only until the next user fills it.
DrawScratch& Scratch() {
    static DrawScratch scratch;
    return scratch;
}

void Device::DrawQuad(Texture* texture, const Vector2 corners[4], const Vector2 uvs[4], Color color) {
    const std::uint32_t rgba = PackColor(color);
    // Alpha is the lowest byte. The test uses the packed value, so an alpha that rounds to 0 is
    // skipped too.
    if ((rgba & 0xFF) == 0) return;  // fully transparent
    const Vertex v[4] = {
        {corners[0], uvs[0], rgba}, {corners[1], uvs[1], rgba}, {corners[2], uvs[2], rgba}, {corners[3], uvs[3], rgba}};
    // Both triangles share the diagonal from lower left to upper right.
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(texture, v, 4, kIdx, 6);
}

void WorldPainter::DrawSprite(const Affine& toDevice, Texture* texture, Rect local, Rect uvRect, Color color,
                              bool flipX, bool flipY) {
    if (local.width == 0 || local.height == 0) return;
    const Vector2 corners[4] = {
        toDevice.Apply({local.xMin(), local.yMin()}), toDevice.Apply({local.xMin(), local.yMax()}),
        toDevice.Apply({local.xMax(), local.yMax()}), toDevice.Apply({local.xMax(), local.yMin()})};
    Vector2 uv[4];
    if (texture) {
        const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        float u0 = uvRect.xMin() / tw, u1 = uvRect.xMax() / tw;
        // Sprite rects count y from the bottom; texture coordinates from the top.
        float v0 = 1.0f - uvRect.yMin() / th, v1 = 1.0f - uvRect.yMax() / th;
        // Flipping swaps texture coordinates and leaves the corners alone, so the image is
        // mirrored within the same rectangle.
        if (flipX) std::swap(u0, u1);
        if (flipY) std::swap(v0, v1);
        uv[0] = {u0, v0};
        uv[1] = {u0, v1};
        uv[2] = {u1, v1};
        uv[3] = {u1, v0};
    }
    m_device.DrawQuad(texture, corners, uv, color);
}

void WorldPainter::DrawSliced(const Affine& toDevice, const Sprite& sprite, Rect local, Color color,
                              float borderScale) {
    const SpriteBorder& b = sprite.border();
    const Rect r = sprite.rect();
    // Borders in local units; shrink them proportionally when the rectangle is too small.
    float l = b.left * borderScale, rt = b.right * borderScale, bt = b.bottom * borderScale, tp = b.top * borderScale;
    // Borders of 10 and 10 on a width of 10 give k = 0.5, so both become 5 and the middle column
    // vanishes. The sum is also tested against 0 to avoid a division by zero.
    if (l + rt > local.width && l + rt > 0) {
        const float k = local.width / (l + rt);
        l *= k;
        rt *= k;
    }
    if (bt + tp > local.height && bt + tp > 0) {
        const float k = local.height / (bt + tp);
        bt *= k;
        tp *= k;
    }
    // Four lines per axis bound three columns and rows. xs and ys use the scaled borders, us and
    // vs the unscaled ones in texture pixels, so corners keep their border size while the edges
    // and the middle stretch.
    const float xs[4] = {local.xMin(), local.xMin() + l, local.xMax() - rt, local.xMax()};
    const float ys[4] = {local.yMin(), local.yMin() + bt, local.yMax() - tp, local.yMax()};
    const float us[4] = {r.xMin(), r.xMin() + b.left, r.xMax() - b.right, r.xMax()};
    const float vs[4] = {r.yMin(), r.yMin() + b.bottom, r.yMax() - b.top, r.yMax()};
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            const Rect cell{xs[ix], ys[iy], xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]};
            // Cells without visible size are skipped, such as those of a border of 0.
            if (cell.width <= 0.001f || cell.height <= 0.001f) continue;
            const Rect uv{us[ix], vs[iy], us[ix + 1] - us[ix], vs[iy + 1] - vs[iy]};
            DrawSprite(toDevice, sprite.texture(), cell, uv, color);
        }
}

}  // namespace Engine::detail
