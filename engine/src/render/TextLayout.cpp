/*
 * Turns a text key into positioned lines and, on request, a texture, and keeps the results in a
 * least-recently-used cache. LayoutText is the way in: it looks the key up, and on a miss calls
 * Build, or Dilate over the cached base block when an outline is wanted. Build splits the text
 * into clusters, wraps them into spans, computes the metrics and then composites the glyphs.
 * CaretStops uses the same clusters and measuring, so carets follow the same units as the layout.
 * The cache is one function-local static with no locking in this code.
 */
#include "render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

#include "Engine/Log.h"
#include "render/Fonts.h"

namespace Engine::detail {

namespace {

// A unit that is never split by wrapping: a base code point with its combining marks and following
// carriage returns. It carries two ranges because line and caret positions count code points while
// measuring and rendering cut the string by bytes.
struct Cluster {
    int cpBegin = 0, cpEnd = 0;
    std::size_t byteBegin = 0, byteEnd = 0;
    int face = 0;
    bool space = false;
    bool newline = false;
    bool breakBefore = false;  // a line may start here
    char32_t base = 0;
};

// Characters that may not start a line. Clusters asks this only for breaks next to wide text; a
// break after a space ignores it.
bool NoBreakBefore(char32_t cp) {
    switch (cp) {
        case U'、':
        case U'。':
        case U'，':
        case U'．':
        case U'！':
        case U'？':
        case U'）':
        case U'」':
        case U'』':
        case U'】':
        case U'〉':
        case U'》':
        case U'：':
        case U'；':
        case U'ー':
        case U'ぁ':
        case U'ぃ':
        case U'ぅ':
        case U'ぇ':
        case U'ぉ':
        case U'っ':
        case U'ゃ':
        case U'ゅ':
        case U'ょ':
        case U'ァ':
        case U'ィ':
        case U'ゥ':
        case U'ェ':
        case U'ォ':
        case U'ッ':
        case U'ャ':
        case U'ュ':
        case U'ョ':
        case U'…':
        case U'!':
        case U'?':
        case U',':
        case U'.':
        case U')':
        case U':':
        case U';': return true;
        default: return false;
    }
}

// Opening brackets, which must stay with the character that follows them.
bool NoBreakAfter(char32_t cp) {
    switch (cp) {
        case U'（':
        case U'「':
        case U'『':
        case U'【':
        case U'〈':
        case U'《':
        case U'(': return true;
        default: return false;
    }
}

bool IsSpace(char32_t cp) { return cp == U' ' || cp == U'\t' || cp == 0x3000 || cp == 0x00A0; }

// Only ASCII letters are excluded, so digits, punctuation and control characters count as neutral
// and can follow the face of their neighbour.
bool IsAsciiNeutral(char32_t cp) { return cp < 0x80 && !((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')); }

std::vector<Cluster> Clusters(const std::string& text, FontStyle style, int cjk) {
    FontLibrary& lib = FontLibrary::Get();
    std::vector<Cluster> out;
    int cpIndex = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        char32_t cp = DecodeUtf8(text, i);
        // A carriage return makes no cluster but still advances the code point index, so indices
        // keep matching the caller's string. With nothing before it, its code point belongs to no
        // cluster.
        if (cp == U'\r') {
            ++cpIndex;
            if (!out.empty()) {
                out.back().cpEnd = cpIndex;
                out.back().byteEnd = i;
            }
            continue;
        }
        // At the start of the text or after a newline there is no base to join, so the mark
        // becomes a cluster of its own.
        if (IsCombining(cp) && !out.empty() && !out.back().newline) {
            out.back().cpEnd = ++cpIndex;
            out.back().byteEnd = i;
            continue;
        }
        Cluster c;
        c.cpBegin = cpIndex;
        c.cpEnd = ++cpIndex;
        c.byteBegin = start;
        c.byteEnd = i;
        c.base = cp;
        if (cp == U'\n') {
            c.newline = true;
            c.face = -1;
            out.push_back(c);
            continue;
        }
        c.space = IsSpace(cp);
        // Null at the start of a line: the first cluster there picks its face independently and
        // needs no break flag. The pointer aims into out, so it must not be used after the
        // push_back below.
        const Cluster* prev = out.empty() || out.back().newline ? nullptr : &out.back();
        // Spaces, digits and punctuation stay in the face of the text around them (one run).
        if (prev && prev->face >= 0 && (c.space || IsAsciiNeutral(cp)) && lib.HasGlyph(prev->face, style, cp)) {
            c.face = prev->face;
        } else {
            // A tab is looked up as a space when choosing a face.
            c.face = lib.FaceFor(cp == U'\t' ? U' ' : cp, style, cjk);
            if (c.face < 0) c.face = 0;  // shows the Latin face's missing-glyph box
        }
        if (prev) {
            // Breaks come after spaces or beside wide characters. In "ab cd" only c gets the flag;
            // the space stays with "ab", so a word run carries its trailing spaces.
            c.breakBefore = (prev->space && !c.space) || ((IsWide(cp) || IsWide(prev->base)) && !NoBreakBefore(cp) &&
                                                          !NoBreakAfter(prev->base) && !c.space);
        }
        out.push_back(c);
    }
    return out;
}

// Advance of clusters [a, b) in pixels, face run by face run.
float RangeWidth(const std::string& text, const std::vector<Cluster>& cl, std::size_t a, std::size_t b, int px,
                 FontStyle style) {
    FontLibrary& lib = FontLibrary::Get();
    float w = 0;
    std::size_t i = a;
    while (i < b) {
        if (cl[i].newline) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < b && !cl[j].newline && cl[j].face == cl[i].face) ++j;
        // Each run is measured as one string, from the first byte of its first cluster to the last
        // byte of its last, just as Build cuts the pieces it renders.
        w += static_cast<float>(
            lib.Measure(cl[i].face, style, px,
                        std::string_view(text).substr(cl[i].byteBegin, cl[j - 1].byteEnd - cl[i].byteBegin)));
        i = j;
    }
    return w;
}

// Returns a when the range holds nothing but blanks, so the trimmed range is then empty.
std::size_t TrimSpaces(const std::vector<Cluster>& cl, std::size_t a, std::size_t b) {
    while (b > a && (cl[b - 1].space || cl[b - 1].newline)) --b;
    return b;
}

struct LineSpan {
    std::size_t a, b;  // clusters, b exclusive (trailing spaces included)
};

std::shared_ptr<TextBlock> Build(const TextKey& key, bool raster) {
    auto block = std::make_shared<TextBlock>();
    block->key = key;
    FontLibrary& lib = FontLibrary::Get();
    // This early result has no lines at all, whereas non-empty text that gets past here yields at
    // least one.
    if (!lib.ready() || key.text.empty() || key.pixels <= 0) return block;
    const std::vector<Cluster> cl = Clusters(key.text, key.style, key.cjk);

    // Lines: greedy over words (runs of clusters between break opportunities).
    std::vector<LineSpan> spans;
    const bool wrap = key.wrapPixels > 0;
    const float limit = static_cast<float>(key.wrapPixels);
    std::size_t lineStart = 0;
    float lineWidth = 0;
    std::size_t i = 0;
    // Closes the current line before cluster end and starts the next one there. The newline branch
    // then moves lineStart once more, so a newline belongs to no span.
    auto finish = [&](std::size_t end) {
        spans.push_back({lineStart, end});
        lineStart = end;
        lineWidth = 0;
    };
    while (i < cl.size()) {
        if (cl[i].newline) {
            finish(i);
            lineStart = i + 1;
            ++i;
            if (i == cl.size()) spans.push_back({i, i});  // a final empty line
            continue;
        }
        std::size_t j = i + 1;
        while (j < cl.size() && !cl[j].newline && !cl[j].breakBefore) ++j;
        // Trailing spaces are left out of the fit test but added to lineWidth. With a limit of
        // 100, a 55 pixel word plus a 5 pixel space leaves room for a 40 pixel word, and 41 wraps.
        const std::size_t trimmed = TrimSpaces(cl, i, j);
        const float wTrim = RangeWidth(key.text, cl, i, trimmed, key.pixels, key.style);
        if (wrap && lineWidth > 0 && lineWidth + wTrim > limit) finish(i);
        if (wrap && wTrim > limit) {
            // A word longer than the line: break it between clusters.
            std::size_t k = i;
            float w = lineWidth;
            while (k < trimmed) {
                const float cw = RangeWidth(key.text, cl, k, k + 1, key.pixels, key.style);
                // The w > 0 test puts at least one cluster on each line, so a cluster wider than
                // the limit cannot cause empty lines. With a limit of 100 and clusters of 30, a
                // line takes three and the fourth starts the next.
                if (w > 0 && w + cw > limit) {
                    finish(k);
                    w = 0;
                }
                w += cw;
                ++k;
            }
            // The word's trailing spaces were not part of the loop, so they are added here for the
            // word that follows.
            lineWidth = w + RangeWidth(key.text, cl, trimmed, j, key.pixels, key.style);
        } else {
            lineWidth += RangeWidth(key.text, cl, i, j, key.pixels, key.style);
        }
        i = j;
    }
    // Closes the last open line. The empty check covers text that produced no clusters, such as a
    // lone carriage return, and gives it one empty line.
    if (lineStart < cl.size() || spans.empty()) spans.push_back({lineStart, cl.size()});

    // Vertical metrics: the tallest face used sets one pitch for every line.
    int ascent = 0, descent = 0;
    auto faceMetrics = [&](int face) {
        if (TTF_Font* f = lib.Font(face, key.style, key.pixels)) {
            // SDL_ttf reports descent as zero or negative, hence min here and a subtraction for
            // the height below.
            ascent = std::max(ascent, TTF_FontAscent(f));
            descent = std::min(descent, TTF_FontDescent(f));
        }
    };
    faceMetrics(0);
    for (const Cluster& c : cl)
        if (!c.newline && c.face != 0) faceMetrics(c.face);
    const int naturalHeight = ascent - descent;
    // With ascent 20 and descent -5 the natural height is 25; 120 percent spacing makes the pitch
    // 30. Three lines are then 2 * 30 + 25 = 85 high, since spacing applies between lines and not
    // below the last.
    block->lineHeight = std::max(1, static_cast<int>(std::lround(naturalHeight * (key.spacingPercent / 100.0f))));
    block->ascent = ascent;

    for (const LineSpan& s : spans) {
        TextLine line;
        // An empty line after a final newline has no cluster to ask, so it starts at the end of
        // the last one: for "a\n" the second line begins at code point 2.
        line.firstCodePoint = s.a < cl.size() ? cl[s.a].cpBegin : (cl.empty() ? 0 : cl.back().cpEnd);
        const int endCp = s.b > s.a ? cl[s.b - 1].cpEnd : line.firstCodePoint;
        line.codePointCount = endCp - line.firstCodePoint;
        line.width = RangeWidth(key.text, cl, s.a, TrimSpaces(cl, s.a, s.b), key.pixels, key.style);
        block->maxLineWidth = std::max(block->maxLineWidth, line.width);
        block->lines.push_back(line);
    }
    const int lineCount = static_cast<int>(block->lines.size());
    block->width = static_cast<int>(std::ceil(block->maxLineWidth));
    block->height = block->lineHeight * (lineCount - 1) + naturalHeight;
    for (int n = 0; n < lineCount; ++n) {
        TextLine& line = block->lines[static_cast<std::size_t>(n)];
        line.top = static_cast<float>(n * block->lineHeight);
        const float free = static_cast<float>(block->width) - line.width;
        // Centring rounds down to a whole pixel; the block is as wide as its widest line, not as
        // the wrap limit.
        line.x = key.align == 0 ? 0 : key.align == 1 ? std::floor(free / 2) : free;
    }
    if (block->width <= 0 || block->height <= 0 || !raster) {
        // A block with no area is marked rasterised when a texture was asked for, so LayoutText
        // can return it from the cache instead of building it again.
        block->rasterised = raster;
        return block;
    }

    // Raster: each face run of each line, white glyphs composited into one alpha mask.
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(block->width) * block->height, 0);
    std::string piece;
    for (std::size_t n = 0; n < spans.size(); ++n) {
        const LineSpan& s = spans[n];
        const TextLine& line = block->lines[n];
        const std::size_t end = TrimSpaces(cl, s.a, s.b);
        float x = line.x;
        std::size_t a = s.a;
        while (a < end) {
            std::size_t b = a + 1;
            while (b < end && cl[b].face == cl[a].face) ++b;
            piece.assign(key.text, cl[a].byteBegin, cl[b - 1].byteEnd - cl[a].byteBegin);
            const float advance = static_cast<float>(lib.Measure(cl[a].face, key.style, key.pixels, piece));
            TTF_Font* font = lib.Font(cl[a].face, key.style, key.pixels);
            SDL_Surface* surf =
                font ? TTF_RenderUTF8_Blended(font, piece.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
            if (surf) {
                const int ox = static_cast<int>(std::lround(x));
                // Lowers glyphs of a face with a smaller ascent onto the common baseline: line
                // ascent 20 and face ascent 16 shift the surface down by 4.
                const int oy = static_cast<int>(line.top) + (ascent - TTF_FontAscent(font));
                SDL_LockSurface(surf);
                for (int y = 0; y < surf->h; ++y) {
                    const int dy = oy + y;
                    if (dy < 0 || dy >= block->height) continue;
                    const auto* row = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const std::uint8_t*>(surf->pixels) + y * surf->pitch);
                    for (int xx = 0; xx < surf->w; ++xx) {
                        const int dx = ox + xx;
                        if (dx < 0 || dx >= block->width) continue;
                        // Blended SDL_ttf surfaces are 32-bit ARGB, so the top byte is the
                        // coverage; the colour is white and can be ignored.
                        const std::uint32_t src = row[xx] >> 24;
                        if (!src) continue;
                        std::uint8_t& d = alpha[static_cast<std::size_t>(dy) * block->width + dx];
                        // Overlapping glyphs combine as "over" instead of adding up, so the result
                        // cannot pass 255: 128 over 128 gives 128 + 63 = 191.
                        d = static_cast<std::uint8_t>(src + d * (255 - src) / 255);
                    }
                }
                SDL_UnlockSurface(surf);
                SDL_FreeSurface(surf);
            }
            x += advance;
            a = b;
        }
    }
    std::vector<std::uint8_t> rgba(alpha.size() * 4);
    for (std::size_t p = 0; p < alpha.size(); ++p) {
        rgba[p * 4 + 0] = rgba[p * 4 + 1] = rgba[p * 4 + 2] = 255;
        rgba[p * 4 + 3] = alpha[p];
    }
    block->texture = std::make_shared<Texture>(block->width, block->height, std::move(rgba));
    block->texture->name = "text";
    block->rasterised = true;
    return block;
}

// The outline block: the base block's coverage grown by `radius` pixels in every direction.
std::shared_ptr<TextBlock> Dilate(const TextBlock& base, int radius) {
    // Copies lines and metrics from the base, so width and height stay those of the text while the
    // texture gains radius pixels on each side. Base pixel (0, 0) therefore lies at (radius,
    // radius) in the new texture.
    auto block = std::make_shared<TextBlock>(base);
    block->key.outline = radius;
    block->texture.reset();
    if (!base.texture) return block;
    const int w = base.width + 2 * radius, h = base.height + 2 * radius;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
    const std::uint8_t* src = base.texture->pixels();
    const float r = static_cast<float>(radius);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float best = 0;
            // Takes the strongest coverage in reach, not a sum. The scan of rows stops once the
            // maximum is found, which spares most of the work inside solid glyphs.
            for (int dy = -radius; dy <= radius && best < 255; ++dy) {
                const int sy = y - radius + dy;
                if (sy < 0 || sy >= base.height) continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x - radius + dx;
                    if (sx < 0 || sx >= base.width) continue;
                    // Soft edge: full inside the radius, fading over the last pixel.
                    const float reach = Mathf::Clamp01(r + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                    // For radius 2, a texel at offset (1, 1) counts fully, (2, 0) by half, (2, 1)
                    // by about 0.26 and (2, 2) not at all.
                    best = std::max(best, src[(static_cast<std::size_t>(sy) * base.width + sx) * 4 + 3] * reach);
                }
            }
            rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = static_cast<std::uint8_t>(best);
        }
    block->texture = std::make_shared<Texture>(w, h, std::move(rgba));
    block->texture->name = "text outline";
    block->rasterised = true;
    return block;
}

// ---- cache ----
constexpr std::size_t kCacheEntries = 1024;
constexpr std::size_t kCacheBytes = 64u << 20;

// Mixes in each field that equality compares. Equality is defaulted and picks up a new TextKey
// field by itself; leaving it out here would cost only collisions, not wrong hits.
struct KeyHash {
    std::size_t operator()(const TextKey& k) const noexcept {
        std::size_t h = std::hash<std::string>{}(k.text);
        for (const int v :
             {k.pixels, static_cast<int>(k.style), k.wrapPixels, k.align, k.spacingPercent, k.outline, k.cjk})
            h = h * 1000003u ^ std::hash<int>{}(v);
        return h;
    }
};

// Keyed by the TextKey itself: a lookup (every text whose words or size changed) builds no id.
struct Cache {
    struct Entry {
        TextKey key;
        std::shared_ptr<TextBlock> block;
    };
    std::list<Entry> lru;  // most recent first
    // Holds list iterators, which stay valid when splice moves an entry to the front. An entry
    // must leave both containers together, and bytes must follow.
    std::unordered_map<TextKey, std::list<Entry>::iterator, KeyHash> index;
    std::size_t bytes = 0;
};
Cache& TheCache() {
    static Cache c;
    return c;
}

std::size_t BytesOf(const TextBlock& b) {
    return b.texture ? static_cast<std::size_t>(b.texture->width()) * b.texture->height() * 4 : 0;
}

}  // namespace

// Returns a shared block, so a caller's copy outlives eviction. A rasterised entry also answers
// layout-only requests; a layout-only entry is dropped and rebuilt once a texture is wanted.
std::shared_ptr<const TextBlock> LayoutText(const TextKey& given, bool raster) {
    TextKey resolved;
    if (given.cjk < 0) {
        resolved = given;
        // The key is stored with the concrete form, never -1, so a later change of the default
        // form cannot return a block made for the previous one.
        resolved.cjk = CjkFormOf({});
    }
    const TextKey& key = given.cjk < 0 ? resolved : given;
    Cache& c = TheCache();
    auto it = c.index.find(key);
    if (it != c.index.end()) {
        c.lru.splice(c.lru.begin(), c.lru, it->second);
        std::shared_ptr<TextBlock>& b = it->second->block;
        if (!raster || b->rasterised) return b;
        // b refers into the list entry, so its bytes are subtracted before the erase.
        c.bytes -= BytesOf(*b);
        c.lru.erase(it->second);
        c.index.erase(it);
    }
    std::shared_ptr<TextBlock> block;
    if (key.outline > 0) {
        TextKey baseKey = key;
        baseKey.outline = 0;
        // The base is always rasterised, since the outline grows from its texture, even if raster
        // is false. This call inserts into the cache and may evict, so no iterator is kept across
        // it.
        block = Dilate(*LayoutText(baseKey, true), key.outline);
    } else {
        block = Build(key, raster);
    }
    c.lru.push_front({key, block});
    c.index.emplace(key, c.lru.begin());
    c.bytes += BytesOf(*block);
    // Drops the oldest entries while either limit is passed, but the byte limit never removes the
    // block just added, even if it alone is too large.
    while (c.lru.size() > kCacheEntries || (c.bytes > kCacheBytes && c.lru.size() > 1)) {
        c.bytes -= BytesOf(*c.lru.back().block);
        c.index.erase(c.lru.back().key);
        c.lru.pop_back();
    }
    return block;
}

std::vector<float> CaretStops(const std::string& text, int pixels, FontStyle style, int cjk) {
    if (cjk < 0) cjk = CjkFormOf({});
    const std::size_t n = CountCodePoints(text);
    std::vector<float> stops(n + 1, 0);
    if (!FontLibrary::Get().ready() || pixels <= 0 || text.empty()) return stops;
    const std::vector<Cluster> cl = Clusters(text, style, cjk);
    for (std::size_t k = 0; k < cl.size(); ++k) {
        // Measures the whole prefix for each stop. Advances of 10, 8 and 12 give 0, 10, 18 and,
        // from the last assignment, 30. Code points inside one cluster share its x, so a caret
        // does not land between a letter and its mark.
        const float x = RangeWidth(text, cl, 0, k, pixels, style);
        for (int cp = cl[k].cpBegin; cp < cl[k].cpEnd && cp <= static_cast<int>(n); ++cp)
            stops[static_cast<std::size_t>(cp)] = x;
    }
    stops[n] = RangeWidth(text, cl, 0, cl.size(), pixels, style);
    return stops;
}

void ClearTextCache() {
    Cache& c = TheCache();
    c.lru.clear();
    c.index.clear();
    c.bytes = 0;
}

std::size_t textCacheSize() { return TheCache().lru.size(); }

}  // namespace Engine::detail
