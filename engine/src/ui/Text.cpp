/*
 * Lays out a string as a texture block and draws it inside the element's rectangle, with optional
 * shadow, outline and best-fit size. The measuring methods go through Layout, which keeps its
 * result in m_block, while Draw holds its own textured blocks in m_drawn and m_outline and asks
 * for new ones when the inputs it compares differ. Blocks are measured in device pixels, so Draw
 * divides by the scale to return to local units. Rectangles must be up to date before height, line
 * count or drawing is requested, since wrapping depends on their width.
 */
#include "Engine/Text.h"

#include <algorithm>
#include <cmath>

#include "Engine/Transform.h"
#include "render/Fonts.h"
#include "render/Painter.h"
#include "render/TextLayout.h"

namespace Engine {

namespace {

constexpr int kMaxPixels = 400;

// The anchors are numbered in rows of three, so value 5 gives column 2 (right) and row 1 (middle).
int HorizontalOf(TextAnchor a) { return static_cast<int>(a) % 3; }
int VerticalOf(TextAnchor a) { return static_cast<int>(a) / 3; }  // 0 upper, 1 middle, 2 lower

std::string Sanitised(std::string text) {
    // Invalid UTF-8 becomes U+FFFD so every later step can trust the bytes.
    std::string out;
    out.reserve(text.size());
    bool changed = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t cp = detail::DecodeUtf8(text, i);
        // A real U+FFFD in the input also decodes to 0xFFFD, but from its own three bytes EF BF
        // BD, so it does not count as a repair.
        if (cp == 0xFFFD && !(i - start == 3 && text.compare(start, 3, "\xEF\xBF\xBD") == 0)) changed = true;
        detail::AppendUtf8(out, cp);
    }
    return changed ? out : text;
}

}  // namespace

Text::~Text() = default;

void Text::SetText(std::string text) { m_text = Sanitised(std::move(text)); }

// Measures the text at a given scale and font size. m_block owns the result, so the returned
// pointer must be used before the next Layout call replaces it.
const detail::TextBlock* Text::Layout(float rasterScale, float widthUnits, int size) {
    detail::TextKey key;
    key.text = m_text;
    key.pixels = std::clamp(static_cast<int>(std::lround(size * rasterScale)), 1, kMaxPixels);
    key.style = fontStyle;
    // -1 means no wrapping. Otherwise the width is rounded down so lines cannot exceed the
    // rectangle: 100.7 units at scale 1.5 is 151.05, giving 151 pixels.
    key.wrapPixels = wrap && widthUnits > 0 ? std::max(1, static_cast<int>(std::floor(widthUnits * rasterScale))) : -1;
    key.align = HorizontalOf(alignment);
    key.spacingPercent = static_cast<int>(std::lround(lineSpacing * 100));
    key.cjk = detail::CjkFormOf(language);
    m_block = detail::LayoutText(key, false);
    return m_block.get();
}

float Text::preferredWidth() {
    if (m_text.empty()) return 0;
    const bool w = wrap;
    // Layout reads the wrap member, so it is switched off for this one measurement and put back
    // afterwards. Scale 1 makes the result local units.
    wrap = false;
    const float width = Layout(1, 0, fontSize)->maxLineWidth;
    wrap = w;
    return width;
}

float Text::preferredHeight() {
    if (m_text.empty()) return 0;
    return static_cast<float>(Layout(1, rectTransform()->rect().width, fontSize)->height);
}

int Text::lineCount() {
    if (m_text.empty()) return 0;
    return static_cast<int>(Layout(1, rectTransform()->rect().width, fontSize)->lines.size());
}

// Gives the caret's distance from the rectangle's left edge, treating the text as one line. The
// index is clamped, so a position past the end yields the last stop. CaretStops has to return at
// least one entry, as stops.back() is the line width.
float Text::CaretOffset(int codePointIndex) {
    const std::vector<float> stops = detail::CaretStops(m_text, fontSize, fontStyle, detail::CjkFormOf(language));
    const std::size_t i = static_cast<std::size_t>(std::clamp(codePointIndex, 0, static_cast<int>(stops.size()) - 1));
    const Rect r = rectTransform()->rect();
    const float lineWidth = stops.back();
    const int h = HorizontalOf(alignment);
    // Centred, a line of 80 in a rectangle of 200 starts at 60; right-aligned it starts at 120.
    const float start = h == 0 ? 0 : h == 1 ? (r.width - lineWidth) / 2 : r.width - lineWidth;
    return start + stops[i];
}

void Text::Draw(detail::UiPainter& p) {
    if (m_text.empty()) return;
    const Color main = p.Tinted(drawColor());
    if (main.a <= 0.002f && outlineColor.a <= 0 && shadowColor.a <= 0) return;
    const Rect r = rectTransform()->rect();
    const detail::Affine toDevice = p.LocalToDevice(*transform());
    const float scale = std::hypot(toDevice.b, toDevice.e);  // device pixels per local unit, vertically
    // scale is a divisor further down, so zero must leave here; text under two device pixels high
    // is not drawn at all.
    if (scale <= 0 || fontSize * scale < 2) return;

    const int cjk = detail::CjkFormOf(language);
    int size = fontSize;
    if (bestFit) {
        // The search below may lay the text out several times, so its answer is kept with the
        // inputs it depended on. A size of 0 marks the cache as not filled yet.
        const bool same = m_fit.size > 0 && m_fit.scale == scale && m_fit.width == r.width &&
                          m_fit.height == r.height && m_fit.lineSpacing == lineSpacing && m_fit.fontSize == fontSize &&
                          m_fit.minFontSize == minFontSize && m_fit.cjk == cjk && m_fit.style == fontStyle &&
                          m_fit.wrap == wrap && m_fit.text == m_text;
        if (same) {
            size = m_fit.size;
        } else {
            // The largest size from minFontSize to fontSize whose block fits the rectangle.
            int lo = std::min(minFontSize, fontSize), hi = fontSize;
            auto fits = [&](int s) {
                const detail::TextBlock* b = Layout(scale, r.width, s);
                // Both sides are in device pixels, with half a pixel of tolerance for rounding.
                // Width is tested just for unwrapped text, because wrapping already limits the
                // lines.
                return b->height <= r.height * scale + 0.5f && (wrap || b->maxLineWidth <= r.width * scale + 0.5f);
            };
            if (!fits(hi)) {
                while (lo < hi) {
                    // Rounding up guarantees progress: with lo 12 and hi 13, rounding down would
                    // pick 12 forever. For sizes 10 to 14 where 12 is the largest fit, 14 fails,
                    // 12 fits, 13 fails, and lo ends at 12. If even the smallest size is too big,
                    // it is used anyway.
                    const int mid = (lo + hi + 1) / 2;
                    if (fits(mid)) lo = mid;
                    else hi = mid - 1;
                }
                size = lo;
            }
            m_fit = {m_text, scale, r.width, r.height, lineSpacing, fontSize, minFontSize, cjk, fontStyle, wrap, size};
        }
    }
    // These conversions must match those in Layout, or best fit would measure one block and draw
    // another.
    const int pixels = std::clamp(static_cast<int>(std::lround(size * scale)), 1, kMaxPixels);
    const int wrapPixels = wrap && r.width > 0 ? std::max(1, static_cast<int>(std::floor(r.width * scale))) : -1;
    const int spacing = static_cast<int>(std::lround(lineSpacing * 100));
    // Most frames draw what the last frame drew: compare before touching the shared cache.
    const detail::TextKey* last = m_drawn ? &m_drawn->key : nullptr;
    if (!last || last->pixels != pixels || last->wrapPixels != wrapPixels || last->align != HorizontalOf(alignment) ||
        last->spacingPercent != spacing || last->style != fontStyle || last->cjk != cjk || last->text != m_text) {
        detail::TextKey key;
        key.text = m_text;
        key.pixels = pixels;
        key.style = fontStyle;
        key.wrapPixels = wrapPixels;
        key.align = HorizontalOf(alignment);
        key.spacingPercent = spacing;
        key.cjk = cjk;
        m_drawn = detail::LayoutText(key, true);
    }
    const detail::TextBlock& block = *m_drawn;
    const detail::TextKey& key = block.key;
    if (!block.texture) return;

    // The block's place inside the rectangle, in local units.
    const float w = block.width / scale, h = block.height / scale;
    const int ha = HorizontalOf(alignment), va = VerticalOf(alignment);
    float x = ha == 0 ? r.xMin() : ha == 1 ? r.center().x - w / 2 : r.xMax() - w;
    // Local y points up, so the block hangs down from top: a block 30 high centred on 0 has top 15
    // and its lower edge at -15.
    float top = va == 0 ? r.yMax() : va == 1 ? r.center().y + h / 2 : r.yMin() + h;
    // Snap to whole device pixels when upright, so glyphs stay crisp.
    if (std::fabs(toDevice.b) < 1e-4f && std::fabs(toDevice.d) < 1e-4f && toDevice.a != 0 && toDevice.e != 0) {
        // The rounding error is found in device pixels and divided by the axis scale to get local
        // units: device x 10.3 with a = 2 moves x by -0.15.
        const Vector2 d = toDevice.Apply({x, top});
        x += (std::round(d.x) - d.x) / toDevice.a;
        top += (std::round(d.y) - d.y) / toDevice.e;
    }
    const Rect local{x, top - h, w, h};
    const Rect full{0, 0, static_cast<float>(block.width), static_cast<float>(block.height)};

    // Shadow, outline and text are drawn in that order, so that the later ones cover the earlier.
    if (shadowColor.a > 0) {
        const Rect shadow{local.x + shadowOffset.x, local.y + shadowOffset.y, w, h};
        p.DrawSprite(toDevice, block.texture.get(), shadow, full, p.Tinted(shadowColor));
    }
    if (outlineColor.a > 0 && outlineWidth > 0) {
        const int outlinePx = std::clamp(static_cast<int>(std::lround(outlineWidth * scale)), 1, 16);
        const detail::TextKey* lastOutline = m_outline ? &m_outline->key : nullptr;
        if (!lastOutline || lastOutline->outline != outlinePx || lastOutline->pixels != key.pixels ||
            lastOutline->wrapPixels != key.wrapPixels || lastOutline->align != key.align ||
            lastOutline->spacingPercent != key.spacingPercent || lastOutline->style != key.style ||
            lastOutline->text != key.text) {
            detail::TextKey ok = key;
            ok.outline = outlinePx;
            m_outline = detail::LayoutText(ok, true);
        }
        const detail::TextKey& ok = m_outline->key;
        if (m_outline->texture) {
            const float o = ok.outline / scale;
            // The outline image reaches past the text on every side, so its rectangle grows by the
            // same amount: 3 pixels at scale 2 add 1.5 units per side and 3 to the width.
            const Rect grown{local.x - o, local.y - o, w + 2 * o, h + 2 * o};
            const Rect of{0, 0, static_cast<float>(m_outline->texture->width()),
                          static_cast<float>(m_outline->texture->height())};
            p.DrawSprite(toDevice, m_outline->texture.get(), grown, of, p.Tinted(outlineColor));
        }
    }
    p.DrawSprite(toDevice, block.texture.get(), local, full, main);
}

}  // namespace Engine
