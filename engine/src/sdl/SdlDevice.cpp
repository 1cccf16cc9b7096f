#include "sdl/SdlDevice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Log.h"
#include "render/TextureNative.h"

namespace Engine::detail {

namespace {
std::uint32_t g_nextGeneration = 1;

SdlDevice* g_live = nullptr;

// A texture in the batch being built must be drawn before it goes (SDL itself finishes its
// own queued commands that use it).
void Destroy(SDL_Texture* t) {
    if (!t) return;
    if (g_live) g_live->FlushIfUsing(t);
    SDL_DestroyTexture(t);
}

void DropVariants(Texture::Native& n) {
    for (auto& v : n.variants) Destroy(v.handle);
    n.variants.clear();
    for (auto& c : n.candidates) c = {};
}

void DestroyNative(Texture::Native& n) {
    DropVariants(n);
    Destroy(n.handle);
    n.handle = nullptr;
    n.device = 0;
}

// One sprite sheet can back several 9-sliced panels of different sizes (five scaled pieces
// each) and rows of equal pieces in other tints: fewer slots than that make the copies evict
// each other every frame, and every eviction is a new copy plus SDL's scaled blit, which makes
// temporary surfaces on the heap.
constexpr std::size_t MAX_VARIANTS_PER_TEXTURE = 32;
constexpr std::size_t kVariantPixelsPerFrame = 4u << 20;  // bounds the work of one frame
constexpr std::uint32_t kVariantIdleFrames = 300;

// Straight-alpha bilinear sample of texel coordinates (x, y), clamped to the texture.
void Sample(const Texture& t, float x, float y, float out[4]) {
    const int w = t.width(), h = t.height();
    x -= 0.5f;
    y -= 0.5f;
    const int x0 = std::clamp(static_cast<int>(std::floor(x)), 0, w - 1),
              y0 = std::clamp(static_cast<int>(std::floor(y)), 0, h - 1);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = std::clamp(x - std::floor(x), 0.0f, 1.0f), fy = std::clamp(y - std::floor(y), 0.0f, 1.0f);
    const std::uint8_t* p = t.pixels();
    auto at = [&](int xx, int yy) { return p + (static_cast<std::size_t>(yy) * w + xx) * 4; };
    const std::uint8_t *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1), *d = at(x1, y1);
    // Weighted by alpha so transparent texels do not darken the edges.
    float alpha = 0;
    float rgb[3] = {0, 0, 0};
    const float wts[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const std::uint8_t* px[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) {
        const float wa = wts[k] * px[k][3];
        alpha += wa;
        for (int ch = 0; ch < 3; ++ch) rgb[ch] += wa * px[k][ch];
    }
    out[3] = alpha;
    for (int ch = 0; ch < 3; ++ch) out[ch] = alpha > 0 ? rgb[ch] / alpha : 0;
}

SDL_Color ToSdl(std::uint32_t rgba) {
    return {static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8),
            static_cast<Uint8>(rgba)};
}
}  // namespace

SdlDevice::SdlDevice(SDL_Renderer* renderer) : m_renderer(renderer), m_generation(g_nextGeneration++) {
    auto& hooks = TextureHooks();
    hooks.liveDevice = m_generation;
    hooks.destroy = &DestroyNative;
    g_live = this;
    m_vertices.reserve(4096);
    m_indices.reserve(6144);
    BeginFrame();
}

SdlDevice::~SdlDevice() {
    // Textures still alive keep a stale handle; SDL_DestroyRenderer frees them all.
    auto& hooks = TextureHooks();
    if (hooks.liveDevice == m_generation) {
        hooks.liveDevice = 0;
        hooks.destroy = nullptr;
    }
    if (g_live == this) g_live = nullptr;
}

void SdlDevice::BeginFrame() {
    ++m_frame;
    m_variantPixelsThisFrame = 0;
    SDL_GetRendererOutputSize(m_renderer, &m_width, &m_height);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_drawCalls = 0;
}

namespace {
bool AllOpaque(const Texture& t) {
    const std::uint8_t* p = t.pixels();
    const std::size_t n = static_cast<std::size_t>(t.width()) * t.height();
    for (std::size_t i = 0; i < n; ++i)
        if (p[i * 4 + 3] != 255) return false;
    return true;
}
}  // namespace

SDL_Texture* SdlDevice::Resolve(Texture* texture, bool& opaque) {
    opaque = false;
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    Texture::Native& n = *texture->native();
    if (n.handle && n.device == m_generation) {
        if (n.version != texture->version()) {
            DropVariants(n);
            SDL_UpdateTexture(n.handle, nullptr, texture->pixels(), texture->width() * 4);
            n.version = texture->version();
            n.opaque = AllOpaque(*texture);
        }
        opaque = n.opaque;
        return n.handle;
    }
    // Anything this texture had came from an earlier renderer, which freed it with itself.
    n.variants.clear();
    for (auto& c : n.candidates) c = {};
    n.handle = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, texture->width(),
                                 texture->height());
    if (!n.handle) {
        Log::Error("Engine::SdlDevice cannot create a " + std::to_string(texture->width()) + "x" +
                   std::to_string(texture->height()) + " texture '" + texture->name + "': " + SDL_GetError());
        n.device = 0;
        return nullptr;
    }
    SDL_SetTextureBlendMode(n.handle, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(n.handle,
                            texture->filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_UpdateTexture(n.handle, nullptr, texture->pixels(), texture->width() * 4);
    n.device = m_generation;
    n.version = texture->version();
    n.opaque = AllOpaque(*texture);
    opaque = n.opaque;
    return n.handle;
}

void SdlDevice::Clear(const IntRect& area, Color color) {
    Flush();
    const std::uint32_t c = PackColor(color);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    const SDL_Rect r{area.x, area.y, area.w, area.h};
    SDL_RenderFillRect(m_renderer, &r);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlDevice::SetClip(const IntRect* clip) {
    Flush();
    if (!clip) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    // SDL treats an empty clip rectangle as "no clipping": clip to one pixel off screen instead.
    const SDL_Rect r = clip->empty() ? SDL_Rect{-2, -2, 1, 1} : SDL_Rect{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlDevice::DrawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                              int indexCount) {
    bool opaque = false;
    SDL_Texture* native = texture ? Resolve(texture, opaque) : nullptr;
    if (texture && !native) return;
    if (!native) {
        opaque = true;  // plain colour: opaque unless a vertex is translucent
    }
    for (int i = 0; i < vertexCount && opaque; ++i) opaque = (vertices[i].rgba & 0xFF) == 0xFF;
    if (m_software) {
        // SDL's software renderer draws quads fastest (and large ones safely) as copies; its
        // triangle path is slow and fails on very large triangles.
        const bool quad = vertexCount == 4 && indexCount == 6 && indices[0] == 0 && indices[1] == 1 &&
                          indices[2] == 2 && indices[3] == 0 && indices[4] == 2 && indices[5] == 3;
        if (quad) {
            if (texture && DrawThroughVariant(texture, vertices)) return;
            // Turned quads: small ones go through SDL's triangle path (its rotated copy makes a
            // new surface every time), large ones through the rotated copy (safe at any size).
            const bool turned =
                vertices[0].position.x != vertices[1].position.x || vertices[0].position.y != vertices[3].position.y;
            const float extent = std::max(std::fabs(vertices[2].position.x - vertices[0].position.x),
                                          std::fabs(vertices[2].position.y - vertices[0].position.y));
            if (!turned || extent > 512) {
                CopyQuad(native, opaque, vertices, texture ? texture->width() : 0, texture ? texture->height() : 0);
                return;
            }
        }
        float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
        for (int i = 1; i < vertexCount; ++i) {
            x0 = std::min(x0, vertices[i].position.x);
            x1 = std::max(x1, vertices[i].position.x);
            y0 = std::min(y0, vertices[i].position.y);
            y1 = std::max(y1, vertices[i].position.y);
        }
        if (x1 - x0 > 768 || y1 - y0 > 768) {
            if (!m_warnedLargeTriangles)
                Log::Warning("Engine::SdlDevice triangles over 768 pixels are not drawn by the software renderer");
            m_warnedLargeTriangles = true;
            return;
        }
    }
    Append(native, opaque, vertices, vertexCount, indices, indexCount);
}

void SdlDevice::CopyQuad(SDL_Texture* native, bool opaque, const Vertex* v, int texW, int texH) {
    Flush();  // keeps the drawing order with batched triangles
    const std::uint32_t rgba = v[0].rgba;
    const Uint8 r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF, a = rgba & 0xFF;
    // Corners: lower left, upper left, upper right, lower right of the element.
    const float xx = v[3].position.x - v[0].position.x, xy = v[3].position.y - v[0].position.y;
    const float yx = v[1].position.x - v[0].position.x, yy = v[1].position.y - v[0].position.y;
    const float w = std::hypot(xx, xy), h = std::hypot(yx, yy);
    if (w < 0.01f || h < 0.01f) return;
    const float cx = (v[0].position.x + v[2].position.x) * 0.5f, cy = (v[0].position.y + v[2].position.y) * 0.5f;
    const double angle = std::atan2(xy, xx) * 180.0 / 3.14159265358979323846;  // clockwise on screen
    const bool mirrored = xx * yy - xy * yx > 0;                               // "up" turned to point down the screen
    SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
    if (std::fabs(angle) < 0.01 || std::fabs(std::fabs(angle) - 180) < 0.01) {
        // Upright: whole-pixel edges, rounded the way the cached copies are, so that pieces
        // meeting at an edge (9-sliced panels) neither overlap nor leave a gap.
        const float x0 = std::round(dst.x), y0 = std::round(dst.y);
        dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
        if (dst.w <= 0 || dst.h <= 0) return;
    }
    if (!native) {
        SDL_SetRenderDrawColor(m_renderer, r, g, b, a);
        SDL_SetRenderDrawBlendMode(m_renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (std::fabs(angle) < 0.01) {
            SDL_RenderFillRectF(m_renderer, &dst);
        } else {
            const SDL_Vertex sv[4] = {{{v[0].position.x, v[0].position.y}, ToSdl(rgba), {0, 0}},
                                      {{v[1].position.x, v[1].position.y}, ToSdl(rgba), {0, 0}},
                                      {{v[2].position.x, v[2].position.y}, ToSdl(rgba), {0, 0}},
                                      {{v[3].position.x, v[3].position.y}, ToSdl(rgba), {0, 0}}};
            static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(m_renderer, nullptr, sv, 4, kIdx, 6);
        }
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        ++m_drawCalls;
        return;
    }
    // Source rectangle from the texture corners; a reversed one means a flip.
    const float uL = v[0].uv.x, uR = v[3].uv.x, vB = v[0].uv.y, vT = v[1].uv.y;
    int flip = SDL_FLIP_NONE;
    if (uL > uR) flip |= SDL_FLIP_HORIZONTAL;
    if ((vT > vB) != mirrored) flip |= SDL_FLIP_VERTICAL;
    const float su0 = std::min(uL, uR) * texW, su1 = std::max(uL, uR) * texW;
    const float sv0 = std::min(vT, vB) * texH, sv1 = std::max(vT, vB) * texH;
    const SDL_Rect src{static_cast<int>(std::lround(su0)), static_cast<int>(std::lround(sv0)),
                       std::max(1, static_cast<int>(std::lround(su1 - su0))),
                       std::max(1, static_cast<int>(std::lround(sv1 - sv0)))};
    SDL_SetTextureColorMod(native, r, g, b);
    SDL_SetTextureAlphaMod(native, a);
    SDL_SetTextureBlendMode(native, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (std::fabs(angle) < 0.01 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(m_renderer, native, &src, &dst);
    } else {
        SDL_RenderCopyExF(m_renderer, native, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    ++m_drawCalls;
}

void SdlDevice::Append(SDL_Texture* native, bool opaque, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) {
    if (native != m_batchTexture || opaque != m_batchOpaque ||
        m_vertices.size() + static_cast<std::size_t>(vertexCount) > 65536) {
        Flush();
        m_batchTexture = native;
        m_batchOpaque = opaque;
    }
    const int base = static_cast<int>(m_vertices.size());
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        m_vertices.push_back({{v.position.x, v.position.y}, ToSdl(v.rgba), {v.uv.x, v.uv.y}});
    }
    for (int i = 0; i < indexCount; ++i) m_indices.push_back(base + indices[i]);
}

void SdlDevice::FlushIfUsing(SDL_Texture* t) {
    if (t && t == m_batchTexture) Flush();
}

bool SdlDevice::DrawThroughVariant(Texture* texture, const Vertex* v) {
    // Only axis-aligned quads with one colour (the corners come lower left, upper left, upper
    // right, lower right).
    if (v[0].position.x != v[1].position.x || v[2].position.x != v[3].position.x ||
        v[0].position.y != v[3].position.y || v[1].position.y != v[2].position.y || v[0].uv.x != v[1].uv.x ||
        v[2].uv.x != v[3].uv.x || v[0].uv.y != v[3].uv.y || v[1].uv.y != v[2].uv.y)
        return false;
    const std::uint32_t rgba = v[0].rgba;
    if (v[1].rgba != rgba || v[2].rgba != rgba || v[3].rgba != rgba) return false;
    const bool leftFirst = v[0].position.x <= v[2].position.x, topFirst = v[1].position.y <= v[0].position.y;
    const float left = std::round(std::min(v[0].position.x, v[2].position.x)),
                right = std::round(std::max(v[0].position.x, v[2].position.x));
    const float top = std::round(std::min(v[0].position.y, v[1].position.y)),
                bottom = std::round(std::max(v[0].position.y, v[1].position.y));
    const int dw = static_cast<int>(right - left), dh = static_cast<int>(bottom - top);
    if (dw <= 0 || dh <= 0 || dw > 4096 || dh > 4096) return false;
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    const float uL = (leftFirst ? v[0].uv.x : v[2].uv.x) * tw, uR = (leftFirst ? v[2].uv.x : v[0].uv.x) * tw;
    const float vT = (topFirst ? v[1].uv.y : v[0].uv.y) * th, vB = (topFirst ? v[0].uv.y : v[1].uv.y) * th;
    Texture::Native::Variant key;
    key.sx = static_cast<int>(std::lround(uL));
    key.sy = static_cast<int>(std::lround(vT));
    key.sw = static_cast<int>(std::lround(uR - uL));
    key.sh = static_cast<int>(std::lround(vB - vT));
    key.dw = dw;
    key.dh = dh;
    key.rgba = rgba;
    const bool scaled = key.sw != dw || key.sh != dh;
    if (!scaled && rgba == 0xFFFFFFFFu) return false;  // already SDL's fast path
    // A small tinted quad copies fast as it is; a scaled one of any size would go through
    // SDL's scaled blit (temporary surfaces every time).
    if (!scaled && dw * dh < 64) return false;

    Texture::Native& n = *texture->native();
    auto it = std::find(n.variants.begin(), n.variants.end(), key);
    if (it == n.variants.end()) {
        // A copy pays off only for quads that stay the same: make it when the same quad was
        // asked for in the previous frame too. A quad whose tint moves (a fade) keeps its
        // place and size: a tinted copy per frame would be a new texture every frame, so
        // SDL tints it when drawn (scaled ones from a copy that has only the scale baked in).
        const auto sameGeometry = [&](const Texture::Native::Variant& c) {
            return c.sx == key.sx && c.sy == key.sy && c.sw == key.sw && c.sh == key.sh && c.dw == key.dw &&
                   c.dh == key.dh;
        };
        auto* slot = std::find_if(std::begin(n.candidates), std::end(n.candidates), sameGeometry);
        if (slot == std::end(n.candidates)) {
            slot = &n.candidates[n.nextCandidate];
            n.nextCandidate = (n.nextCandidate + 1) % Texture::Native::CANDIDATES;
            *slot = key;
            slot->lastFrame = m_frame;
            return false;
        }
        const bool seenBefore = slot->lastFrame + 1 == m_frame || (slot->lastFrame == m_frame && slot->rgba != rgba);
        const bool tintMoves = slot->rgba != rgba;
        slot->rgba = rgba;
        slot->lastFrame = m_frame;
        if (!seenBefore) return false;
        if (tintMoves) {
            if (!scaled) return false;
            key.rgba = 0xFFFFFFFFu;
            it = std::find(n.variants.begin(), n.variants.end(), key);
        }
    }
    if (it == n.variants.end()) {
        const std::size_t pixels = static_cast<std::size_t>(dw) * dh;
        if (m_variantPixelsThisFrame + pixels > kVariantPixelsPerFrame) return false;
        m_variantPixelsThisFrame += pixels;
        std::vector<std::uint8_t>& out = m_variantPixels;
        out.resize(pixels * 4);
        const std::uint32_t baked = key.rgba;
        const float tint[4] = {(baked >> 24) / 255.0f, ((baked >> 16) & 0xFF) / 255.0f, ((baked >> 8) & 0xFF) / 255.0f,
                               (baked & 0xFF) / 255.0f};
        bool opaque = true;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                float s[4];
                Sample(*texture, uL + (x + 0.5f) * (uR - uL) / dw, vT + (y + 0.5f) * (vB - vT) / dh, s);
                std::uint8_t* d = &out[(static_cast<std::size_t>(y) * dw + x) * 4];
                for (int ch = 0; ch < 4; ++ch)
                    d[ch] = static_cast<std::uint8_t>(std::clamp(s[ch] * tint[ch] + 0.5f, 0.0f, 255.0f));
                opaque = opaque && d[3] == 255;
            }
        key.handle = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, dw, dh);
        if (!key.handle) return false;
        SDL_UpdateTexture(key.handle, nullptr, out.data(), dw * 4);
        SDL_SetTextureBlendMode(key.handle, SDL_BLENDMODE_BLEND);
        key.opaque = opaque;
        if (n.variants.size() >= MAX_VARIANTS_PER_TEXTURE) {
            auto oldest = std::min_element(n.variants.begin(), n.variants.end(),
                                           [](const auto& a, const auto& b) { return a.lastFrame < b.lastFrame; });
            Destroy(oldest->handle);
            n.variants.erase(oldest);
        }
        n.variants.push_back(key);
        it = n.variants.end() - 1;
    }
    it->lastFrame = m_frame;
    // Variants nobody drew for a while go (looked for now and then: a texture drawn many
    // times a frame would walk its list every time).
    if (m_frame - n.purgedFrame >= kVariantIdleFrames / 4) {
        n.purgedFrame = m_frame;
        std::erase_if(n.variants, [&](const auto& var) {
            const bool idle = var.lastFrame + kVariantIdleFrames < m_frame;
            if (idle) Destroy(var.handle);
            return idle;
        });
        it = std::find(n.variants.begin(), n.variants.end(), key);
    }
    const std::uint32_t tint = key.rgba == rgba ? 0xFFFFFFFFu : rgba;  // what is not baked in
    const Vertex quad[4] = {{{left, bottom}, {0, 1}, tint},
                            {{left, top}, {0, 0}, tint},
                            {{right, top}, {1, 0}, tint},
                            {{right, bottom}, {1, 1}, tint}};
    CopyQuad(it->handle, it->opaque && (tint & 0xFF) == 0xFF, quad, dw, dh);
    return true;
}

void SdlDevice::Flush() {
    if (m_indices.empty()) return;
    const SDL_BlendMode mode = m_batchOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (m_batchTexture) SDL_SetTextureBlendMode(m_batchTexture, mode);
    else SDL_SetRenderDrawBlendMode(m_renderer, mode);
    SDL_RenderGeometry(m_renderer, m_batchTexture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       m_indices.data(), static_cast<int>(m_indices.size()));
    ++m_drawCalls;
    if (!m_batchTexture) SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    m_vertices.clear();
    m_indices.clear();
}

bool SdlDevice::ReadPixels(Bitmap& out) {
    Flush();
    out.width = m_width;
    out.height = m_height;
    out.rgba.assign(static_cast<std::size_t>(m_width) * m_height * 4, 0);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), m_width * 4) != 0) {
        Log::Error(std::string("Engine::Screenshot cannot read the frame: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace Engine::detail
