/*
 * Rasterises shapes, gradients, text and effects in software and turns the result into textures
 * and sprites. Most shapes hand Paint a signed distance function; Coverage turns the distance into
 * a soft edge and BlendPixel mixes the colour in. The canvas holds four floats per pixel with
 * colour premultiplied by alpha, bottom row first, with pixel centres at half coordinates. Calls
 * take effect at once and in order, so Outline and Shadow, which work from the alpha already
 * present, must come after the shapes they belong to.
 */
#include "Engine/SpriteFactory.h"

#include <algorithm>
#include <cmath>

#include "render/TextLayout.h"

namespace Engine {

namespace {

// Negative distances are inside. The edge ramps over one pixel: -0.5 gives full coverage, 0 gives
// half and 0.5 gives none.
float Coverage(float signedDistance) { return Mathf::Clamp01(0.5f - signedDistance); }

// Measures from the rectangle left after shrinking each side by the radius, then subtracts the
// radius. For a 20 by 10 rectangle with radius 2, a point 12 to the right of the centre has q =
// (4, -3), so the result is 4 - 2 = 2, its distance from the edge at 10.
float RoundedRectDistance(Vector2 p, const Rect& r, float radius) {
    // A radius above half the shorter side would turn the inner rectangle inside out, so it is
    // capped and the ends become semicircles.
    radius = std::min(radius, std::min(r.width, r.height) * 0.5f);
    const Vector2 c = r.center();
    const Vector2 q{std::fabs(p.x - c.x) - (r.width * 0.5f - radius),
                    std::fabs(p.y - c.y) - (r.height * 0.5f - radius)};
    const Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return outside.magnitude() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Approximates the distance by dividing the ellipse equation by its gradient, which is close near
// the edge, where Coverage needs it. For radii (4, 2) and a point 6 to the right, k0 is 1.5 and k1
// is 0.375, giving 1.5 * 0.5 / 0.375 = 2.
float EllipseDistance(Vector2 p, Vector2 center, Vector2 radii, float rotationDeg) {
    // Turning the point backwards lets the rest treat the ellipse as axis-aligned.
    const float rad = -rotationDeg * Mathf::Deg2Rad;
    const Vector2 d = p - center;
    const Vector2 q{d.x * std::cos(rad) - d.y * std::sin(rad), d.x * std::sin(rad) + d.y * std::cos(rad)};
    const Vector2 r{std::max(radii.x, 0.01f), std::max(radii.y, 0.01f)};
    const float k0 = Vector2{q.x / r.x, q.y / r.y}.magnitude();
    const float k1 = Vector2{q.x / (r.x * r.x), q.y / (r.y * r.y)}.magnitude();
    // At the centre the gradient vanishes; the nearest edge is then the smaller radius away.
    if (k1 < 1e-6f) return -std::min(r.x, r.y);
    return k0 * (k0 - 1.0f) / k1;
}

// Clamping t to the segment makes points past an end measure to that end, which gives lines round
// caps. A segment of zero length acts as a point.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a, ap = p - a;
    const float len2 = ab.sqrMagnitude();
    const float t = len2 > 0 ? Mathf::Clamp01(Vector2::Dot(ap, ab) / len2) : 0.0f;
    return (ap - ab * t).magnitude();
}

// The extra pixel on each side leaves room for the soft edge.
Rect Around(Vector2 c, float rx, float ry) { return {c.x - rx - 1, c.y - ry - 1, 2 * rx + 2, 2 * ry + 2}; }

}  // namespace

// Sizes below 1 become 1, so the canvas has at least one pixel. It starts fully transparent unless
// fill has some alpha.
SpriteCanvas::SpriteCanvas(int width, int height, Color fill)
    : m_width(std::max(1, width)),
      m_height(std::max(1, height)),
      m_px(static_cast<std::size_t>(m_width) * m_height * 4, 0.0f) {
    if (fill.a > 0) Fill(fill);
}

// Takes a colour with straight alpha and premultiplies it while blending. Half-transparent white
// over an empty pixel stores 0.5 in all four channels, and a second coat raises them to 0.75. The
// index is not checked, so callers clip first.
void SpriteCanvas::BlendPixel(std::size_t i, Color c, float coverage, Blend blend) {
    float* d = &m_px[i * 4];
    const float a = Mathf::Clamp01(c.a) * coverage;
    if (a <= 0) return;
    if (blend == Blend::Over) {
        d[0] = c.r * a + d[0] * (1 - a);
        d[1] = c.g * a + d[1] * (1 - a);
        d[2] = c.b * a + d[2] * (1 - a);
        d[3] = a + d[3] * (1 - a);
    } else {
        // Source-atop: colour lands only where there is already coverage; alpha is kept.
        const float da = d[3];
        d[0] = c.r * a * da + d[0] * (1 - a);
        d[1] = c.g * a * da + d[1] * (1 - a);
        d[2] = c.b * a * da + d[2] * (1 - a);
    }
}

// Evaluates coverage at the centre of each pixel in bounds, after clipping bounds to the canvas.
// Pixels outside bounds are not tried, so callers must include the margin of their soft edge.
template <typename Cov>
void SpriteCanvas::Paint(Rect bounds, Color color, Cov&& coverage, Blend blend) {
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.xMin())));
    const int y0 = std::max(0, static_cast<int>(std::floor(bounds.yMin())));
    const int x1 = std::min(m_width, static_cast<int>(std::ceil(bounds.xMax())));
    const int y1 = std::min(m_height, static_cast<int>(std::ceil(bounds.yMax())));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float c = coverage(Vector2{x + 0.5f, y + 0.5f});
            if (c > 0) BlendPixel(static_cast<std::size_t>(y) * m_width + x, color, std::min(c, 1.0f), blend);
        }
}

// Replaces the pixels instead of blending, so a transparent colour erases the canvas.
void SpriteCanvas::Fill(Color color) {
    const float a = Mathf::Clamp01(color.a);
    for (std::size_t i = 0; i < m_px.size(); i += 4) {
        m_px[i] = color.r * a;
        m_px[i + 1] = color.g * a;
        m_px[i + 2] = color.b * a;
        m_px[i + 3] = a;
    }
}

// Multiplies horizontal and vertical coverage. An edge on a pixel boundary stays sharp, while a
// left edge at 0.25 gives the first pixel 0.25 + 0.5 = 0.75. No margin is needed, as Paint already
// rounds bounds outward to whole pixels.
void SpriteCanvas::FillRect(Rect r, Color color) {
    Paint(r, color, [&](Vector2 p) {
        const float cx = Mathf::Clamp01(std::min(p.x - r.xMin(), r.xMax() - p.x) + 0.5f);
        const float cy = Mathf::Clamp01(std::min(p.y - r.yMin(), r.yMax() - p.y) + 0.5f);
        return cx * cy;
    });
}

void SpriteCanvas::FillRoundedRect(Rect r, float radius, Color color) {
    Paint({r.x - 1, r.y - 1, r.width + 2, r.height + 2}, color,
          [&](Vector2 p) { return Coverage(RoundedRectDistance(p, r, radius)); });
}

void SpriteCanvas::FillCircle(Vector2 c, float radius, Color color) {
    Paint(Around(c, radius, radius), color, [&](Vector2 p) { return Coverage((p - c).magnitude() - radius); });
}

void SpriteCanvas::FillEllipse(Vector2 c, Vector2 radii, Color color, float rotationDeg) {
    // The larger radius encloses the ellipse at every rotation.
    const float r = std::max(radii.x, radii.y);
    Paint(Around(c, r, r), color, [&](Vector2 p) { return Coverage(EllipseDistance(p, c, radii, rotationDeg)); });
}

void SpriteCanvas::FillRing(Vector2 c, float outer, float inner, Color color) {
    Paint(Around(c, outer, outer), color, [&](Vector2 p) {
        const float d = (p - c).magnitude();
        // The larger of the two distances keeps only what is inside the outer circle and outside
        // the inner one: with radii 10 and 6, a point at 8 gives -2.
        return Coverage(std::max(d - outer, inner - d));
    });
}

// The nearest edge gives the distance and the parity of edge crossings gives its sign, so areas
// that a self-crossing outline encloses twice stay empty. Fewer than three points draw nothing.
void SpriteCanvas::FillPolygon(std::span<const Vector2> pts, Color color) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const Vector2& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Paint({x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2}, color, [&](Vector2 p) {
        float best = 1e9f;
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge is included.
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Vector2 a = pts[i], b = pts[j];
            best = std::min(best, SegmentDistance(p, a, b));
            // The first test passes only when the edge's ends lie on different sides of p.y, so
            // b.y - a.y cannot be zero in the division.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return Coverage(inside ? -best : best);
    });
}

// Alternates outer and inner vertices, starting with a tip pointing straight up at rotation 0.
// Five points make ten vertices 36 degrees apart.
void SpriteCanvas::FillStar(Vector2 c, float outer, float inner, int points, Color color, float rotationDeg) {
    points = std::clamp(points, 2, 32);
    std::vector<Vector2> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float a =
            (90.0f + rotationDeg) * Mathf::Deg2Rad + Mathf::PI * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    FillPolygon(pts, color);
}

// Taking the absolute distance to the outline and subtracting half the width leaves a band centred
// on it: radius 10 with width 4 covers 8 to 12. The other two strokes work the same way.
void SpriteCanvas::StrokeCircle(Vector2 c, float radius, float width, Color color) {
    const float h = width * 0.5f;
    Paint(Around(c, radius + h, radius + h), color,
          [&](Vector2 p) { return Coverage(std::fabs((p - c).magnitude() - radius) - h); });
}

void SpriteCanvas::StrokeRoundedRect(Rect r, float radius, float width, Color color) {
    const float h = width * 0.5f;
    Paint({r.x - h - 1, r.y - h - 1, r.width + width + 2, r.height + width + 2}, color,
          [&](Vector2 p) { return Coverage(std::fabs(RoundedRectDistance(p, r, radius)) - h); });
}

void SpriteCanvas::StrokeEllipse(Vector2 c, Vector2 radii, float width, Color color, float rotationDeg) {
    const float h = width * 0.5f, r = std::max(radii.x, radii.y) + h;
    Paint(Around(c, r, r), color,
          [&](Vector2 p) { return Coverage(std::fabs(EllipseDistance(p, c, radii, rotationDeg)) - h); });
}

void SpriteCanvas::DrawLine(Vector2 a, Vector2 b, float width, Color color) {
    const float h = width * 0.5f;
    const Rect bounds{std::min(a.x, b.x) - h - 1, std::min(a.y, b.y) - h - 1, std::fabs(a.x - b.x) + width + 2,
                      std::fabs(a.y - b.y) + width + 2};
    Paint(bounds, color, [&](Vector2 p) { return Coverage(SegmentDistance(p, a, b) - h); });
}

void SpriteCanvas::LinearGradient(Rect r, Color from, Color to, float angleDeg, Blend blend) {
    const Vector2 dir{std::cos(angleDeg * Mathf::Deg2Rad), std::sin(angleDeg * Mathf::Deg2Rad)};
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    float lo = 1e9f, hi = -1e9f;
    for (const Vector2& c : corners) {
        lo = std::min(lo, Vector2::Dot(c, dir));
        hi = std::max(hi, Vector2::Dot(c, dir));
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(r.xMin()))),
              x1 = std::min(m_width, static_cast<int>(std::ceil(r.xMax())));
    const int y0 = std::max(0, static_cast<int>(std::floor(r.yMin()))),
              y1 = std::min(m_height, static_cast<int>(std::ceil(r.yMax())));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // A rectangle with no extent along the direction uses the from colour.
            const float t = hi > lo ? (Vector2::Dot({x + 0.5f, y + 0.5f}, dir) - lo) / (hi - lo) : 0.0f;
            BlendPixel(static_cast<std::size_t>(y) * m_width + x, Color::Lerp(from, to, t), 1, blend);
        }
}

// Blends by distance from the centre and leaves pixels beyond the radius alone. The rim has no
// soft edge of its own; it fades out only if outer is transparent.
void SpriteCanvas::RadialGradient(Vector2 c, float radius, Color inner, Color outer, Blend blend) {
    const int x0 = std::max(0, static_cast<int>(std::floor(c.x - radius))),
              x1 = std::min(m_width, static_cast<int>(std::ceil(c.x + radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(c.y - radius))),
              y1 = std::min(m_height, static_cast<int>(std::ceil(c.y + radius)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float d = (Vector2{x + 0.5f, y + 0.5f} - c).magnitude();
            if (d > radius) continue;
            BlendPixel(static_cast<std::size_t>(y) * m_width + x,
                       Color::Lerp(inner, outer, radius > 0 ? d / radius : 1), 1, blend);
        }
}

void SpriteCanvas::Stripes(float angleDeg, float period, float stripeWidth, Color color, Blend blend) {
    if (period <= 0) return;
    // n runs along the stripes; the projection below uses its perpendicular, so angle 0 gives
    // horizontal stripes.
    const Vector2 n{std::cos(angleDeg * Mathf::Deg2Rad), std::sin(angleDeg * Mathf::Deg2Rad)};
    const float h = stripeWidth * 0.5f;
    Paint(
        {0, 0, static_cast<float>(m_width), static_cast<float>(m_height)}, color,
        [&](Vector2 p) {
            // Distance to the nearest stripe centre line, across the stripes.
            const float u = Vector2::Dot(p, {-n.y, n.x});
            // Wraps u into half a period either side of the nearest centre line: with period 10,
            // 13 becomes 3 and 8 becomes -2.
            const float m = u - period * std::floor(u / period + 0.5f);
            return Coverage(std::fabs(m) - h);
        },
        blend);
}

// Wraps both axes as Stripes wraps one, so a single distance test serves every dot. One dot is
// centred at phase and the rest lie at multiples of spacing from it.
void SpriteCanvas::Dots(float spacing, float radius, Color color, Blend blend, Vector2 phase) {
    if (spacing <= 0) return;
    Paint(
        {0, 0, static_cast<float>(m_width), static_cast<float>(m_height)}, color,
        [&](Vector2 p) {
            const Vector2 q = p - phase;
            const Vector2 cell{q.x - spacing * std::floor(q.x / spacing + 0.5f),
                               q.y - spacing * std::floor(q.y / spacing + 0.5f)};
            return Coverage(cell.magnitude() - radius);
        },
        blend);
}

// Colour channels are scaled by the tint's alpha as well, because they must stay premultiplied by
// the new alpha.
void SpriteCanvas::Tint(Color color) {
    for (std::size_t i = 0; i < m_px.size(); i += 4) {
        m_px[i] *= color.r * color.a;
        m_px[i + 1] *= color.g * color.a;
        m_px[i + 2] *= color.b * color.a;
        m_px[i + 3] *= color.a;
    }
}

// Paints beneath the existing picture by filling only the transparency left in each pixel: one
// with alpha 0.75 takes a quarter of the new colour. alpha holds one value per pixel, in canvas
// order.
void SpriteCanvas::Under(const std::vector<float>& alpha, Color color) {
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const float a = Mathf::Clamp01(alpha[i] * color.a);
        float* d = &m_px[i * 4];
        const float k = 1 - d[3];
        d[0] += color.r * a * k;
        d[1] += color.g * a * k;
        d[2] += color.b * a * k;
        d[3] += a * k;
    }
}

// Gives each pixel the strongest alpha found within width of it, then lays that grown shape under
// the picture. The result goes to a separate buffer, since writing in place would let the outline
// grow from itself. The work per pixel rises with the square of width.
void SpriteCanvas::Outline(float width, Color color) {
    const int r = static_cast<int>(std::ceil(width));
    if (r <= 0) return;
    std::vector<float> grown(static_cast<std::size_t>(m_width) * m_height, 0.0f);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            float best = 0;
            // Full alpha cannot be exceeded, so the search stops there.
            for (int dy = -r; dy <= r && best < 1; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= m_height) continue;
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= m_width) continue;
                    // The rim is softened over one pixel: with width 2, neighbours at distance 1
                    // count fully, at 2 by half and at 3 not at all.
                    const float reach = Mathf::Clamp01(width + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                    best = std::max(best, m_px[(static_cast<std::size_t>(sy) * m_width + sx) * 4 + 3] * reach);
                }
            }
            grown[static_cast<std::size_t>(y) * m_width + x] = best;
        }
    Under(grown, color);
}

// Copies the alpha shifted by whole pixels, blurs it and lays it under the picture. What falls
// outside the canvas is lost, so shapes need a margin for their shadow.
void SpriteCanvas::Shadow(Vector2 offset, float blur, Color color) {
    const int ox = static_cast<int>(std::lround(offset.x)), oy = static_cast<int>(std::lround(offset.y));
    std::vector<float> a(static_cast<std::size_t>(m_width) * m_height, 0.0f);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const int sx = x - ox, sy = y - oy;
            if (sx >= 0 && sy >= 0 && sx < m_width && sy < m_height)
                a[static_cast<std::size_t>(y) * m_width + x] =
                    m_px[(static_cast<std::size_t>(sy) * m_width + sx) * 4 + 3];
        }
    const int r = static_cast<int>(std::ceil(blur));
    if (r > 0) {
        // Two box passes each way approximate a gaussian.
        std::vector<float> tmp(a.size());
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass blurs rows into tmp and columns back into a, which costs far less than a
            // square window. A blur of 3 averages 7 pixels, and the clamped index repeats the
            // border pixel at the canvas edge.
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x) {
                    float s = 0;
                    for (int k = -r; k <= r; ++k)
                        s += a[static_cast<std::size_t>(y) * m_width + std::clamp(x + k, 0, m_width - 1)];
                    tmp[static_cast<std::size_t>(y) * m_width + x] = s / (2 * r + 1);
                }
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x) {
                    float s = 0;
                    for (int k = -r; k <= r; ++k)
                        s += tmp[static_cast<std::size_t>(std::clamp(y + k, 0, m_height - 1)) * m_width + x];
                    a[static_cast<std::size_t>(y) * m_width + x] = s / (2 * r + 1);
                }
        }
    }
    Under(a, color);
}

// Lays the text out as a texture and uses only its alpha as coverage, so the colour comes from the
// arguments. The block is centred on center, and the parts outside the canvas are clipped.
void SpriteCanvas::DrawText(std::string_view utf8, Vector2 center, float sizePx, Color color, FontStyle style,
                            float outlinePx, Color outline) {
    detail::TextKey key;
    key.text = std::string(utf8);
    key.pixels = std::clamp(static_cast<int>(std::lround(sizePx)), 1, 400);
    key.style = style;
    key.align = 1;
    auto paint = [&](const detail::TextBlock& block, Color c) {
        if (!block.texture) return;
        const Texture& t = *block.texture;
        const int left = static_cast<int>(std::lround(center.x - t.width() / 2.0f));
        // Texture rows run from the top and canvas rows from the bottom: a block 10 high centred
        // at y 20 has top 25, so its rows 0 to 9 land on 24 down to 15.
        const int top = static_cast<int>(std::lround(center.y + t.height() / 2.0f));  // y up
        for (int row = 0; row < t.height(); ++row) {
            const int y = top - 1 - row;
            if (y < 0 || y >= m_height) continue;
            for (int col = 0; col < t.width(); ++col) {
                const int x = left + col;
                if (x < 0 || x >= m_width) continue;
                const float a = t.pixels()[(static_cast<std::size_t>(row) * t.width() + col) * 4 + 3] / 255.0f;
                if (a > 0) BlendPixel(static_cast<std::size_t>(y) * m_width + x, c, a, Blend::Over);
            }
        }
    };
    // The outlined version goes first so that the plain text covers its middle.
    if (outlinePx > 0) {
        detail::TextKey ok = key;
        ok.outline = std::clamp(static_cast<int>(std::lround(outlinePx)), 1, 16);
        paint(*detail::LayoutText(ok, true), outline);
    }
    paint(*detail::LayoutText(key, true), color);
}

// The source is already premultiplied, so opacity scales its colour and alpha alike. The position
// is rounded to whole pixels and parts outside the canvas are skipped.
void SpriteCanvas::Draw(const SpriteCanvas& other, Vector2 lowerLeft, float opacity) {
    const int ox = static_cast<int>(std::lround(lowerLeft.x)), oy = static_cast<int>(std::lround(lowerLeft.y));
    for (int y = 0; y < other.m_height; ++y) {
        const int dy = y + oy;
        if (dy < 0 || dy >= m_height) continue;
        for (int x = 0; x < other.m_width; ++x) {
            const int dx = x + ox;
            if (dx < 0 || dx >= m_width) continue;
            const float* s = &other.m_px[(static_cast<std::size_t>(y) * other.m_width + x) * 4];
            float* d = &m_px[(static_cast<std::size_t>(dy) * m_width + dx) * 4];
            const float a = s[3] * opacity;
            for (int k = 0; k < 3; ++k) d[k] = s[k] * opacity + d[k] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
    }
}

void SpriteCanvas::FlipVertical() {
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    // Swaps rows in pairs from both ends; with an odd height the middle row stays put.
    for (int y = 0; y < m_height / 2; ++y)
        std::swap_ranges(m_px.begin() + static_cast<std::ptrdiff_t>(y * row),
                         m_px.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         m_px.begin() + static_cast<std::ptrdiff_t>((m_height - 1 - y) * row));
}

// Divides the alpha back out and packs red in the top byte down to alpha in the lowest. Red at
// half alpha is stored as 0.5 and 0.5 and reads as 0xFF000080. Outside the canvas the result is 0,
// the same as a transparent pixel.
std::uint32_t SpriteCanvas::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const float* p = &m_px[(static_cast<std::size_t>(y) * m_width + x) * 4];
    const float a = p[3];
    auto ch = [&](float v) { return static_cast<std::uint32_t>(std::lround(Mathf::Clamp01(a > 0 ? v / a : 0) * 255)); };
    return ch(p[0]) << 24 | ch(p[1]) << 16 | ch(p[2]) << 8 |
           static_cast<std::uint32_t>(std::lround(Mathf::Clamp01(a) * 255));
}

// Going through GetPixel gives the texture 8-bit colour with straight alpha rather than the
// canvas's premultiplied floats.
std::shared_ptr<Texture> SpriteCanvas::ToTexture() const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(m_width) * m_height * 4);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t c = GetPixel(x, y);
            std::uint8_t* d = &rgba[(static_cast<std::size_t>(m_height - 1 - y) * m_width + x) * 4];  // rows top first
            d[0] = static_cast<std::uint8_t>(c >> 24);
            d[1] = static_cast<std::uint8_t>(c >> 16);
            d[2] = static_cast<std::uint8_t>(c >> 8);
            d[3] = static_cast<std::uint8_t>(c);
        }
    return std::make_shared<Texture>(m_width, m_height, std::move(rgba));
}

std::shared_ptr<Sprite> SpriteCanvas::ToSprite(float pixelsPerUnit, Vector2 pivot, SpriteBorder border) const {
    return Sprite::Create(ToTexture(), pixelsPerUnit, pivot, border);
}

namespace SpriteFactory {

std::shared_ptr<Sprite> RoundedPanel(int width, int height, float radius, Color fill, Color border, float borderWidth) {
    SpriteCanvas c(width, height);
    // The stroke is centred on the rectangle's edge, so an inset of half its width keeps it on the
    // canvas: a border of 4 covers pixels 0 to 4.
    const float inset = borderWidth > 0 ? borderWidth * 0.5f : 0.0f;
    const Rect r{inset, inset, width - 2 * inset, height - 2 * inset};
    c.FillRoundedRect(r, radius, fill);
    if (borderWidth > 0 && border.a > 0) c.StrokeRoundedRect(r, radius, borderWidth, border);
    // The sprite border spans the corner curve, the stroke and one more pixel. The cap leaves two
    // pixels between opposite borders: 15 each at a width of 32.
    const float b = std::min({radius + borderWidth + 1, width / 2.0f - 1, height / 2.0f - 1});
    return c.ToSprite(100, {0.5f, 0.5f}, {b, b, b, b});
}

std::shared_ptr<Sprite> Circle(int diameter, Color fill, Color border, float borderWidth) {
    SpriteCanvas c(diameter, diameter);
    const float r = diameter * 0.5f;
    // Stopping one pixel short of the canvas edge keeps the soft rim from being cut off. The
    // stroke is placed so that its outer edge meets that same radius.
    c.FillCircle({r, r}, r - 1, fill);
    if (borderWidth > 0 && border.a > 0) c.StrokeCircle({r, r}, r - 1 - borderWidth * 0.5f, borderWidth, border);
    return c.ToSprite();
}

std::shared_ptr<Sprite> SoftDot(int diameter, Color color) {
    SpriteCanvas c(diameter, diameter);
    const float r = diameter * 0.5f;
    // The outer colour keeps the same red, green and blue at zero alpha; fading to transparent
    // black would darken the dot towards its rim.
    c.RadialGradient({r, r}, r, color, Color{color.r, color.g, color.b, 0});
    return c.ToSprite();
}

std::shared_ptr<Sprite> Ring(int diameter, float thickness, Color color) {
    SpriteCanvas c(diameter, diameter);
    const float r = diameter * 0.5f;
    c.FillRing({r, r}, r - 1, r - 1 - thickness, color);
    return c.ToSprite();
}

// Built on the first call and shared by all later ones, unlike the other sprites here, which are
// made anew each time.
std::shared_ptr<Sprite> WhitePixel() {
    static const std::shared_ptr<Sprite> pixel = [] {
        SpriteCanvas c(1, 1, Color::white());
        return c.ToSprite();
    }();
    return pixel;
}

}  // namespace SpriteFactory

}  // namespace Engine
