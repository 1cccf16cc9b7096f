#include "sdl/SdlDevice.h"

#include <string>

#include "Engine/Log.h"
#include "render/TextureNative.h"

namespace Engine::detail {

namespace {
std::uint32_t g_nextGeneration = 1;

void DestroyNative(Texture::Native& n) {
    if (n.handle) SDL_DestroyTexture(n.handle);
    n.handle = nullptr;
    n.device = 0;
}

SDL_Color ToSdl(std::uint32_t rgba) {
    return {static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
}
}  // namespace

SdlDevice::SdlDevice(SDL_Renderer* renderer) : m_renderer(renderer), m_generation(g_nextGeneration++) {
    auto& hooks = TextureHooks();
    hooks.liveDevice = m_generation;
    hooks.destroy = &DestroyNative;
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
}

void SdlDevice::BeginFrame() {
    SDL_GetRendererOutputSize(m_renderer, &m_width, &m_height);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_drawCalls = 0;
}

SDL_Texture* SdlDevice::Resolve(Texture* texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    Texture::Native& n = *texture->native();
    if (n.handle && n.device == m_generation) {
        if (n.version != texture->version()) {
            SDL_UpdateTexture(n.handle, nullptr, texture->pixels(), texture->width() * 4);
            n.version = texture->version();
        }
        return n.handle;
    }
    n.handle = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, texture->width(), texture->height());
    if (!n.handle) {
        Log::Error("Engine::SdlDevice cannot create a " + std::to_string(texture->width()) + "x" +
                   std::to_string(texture->height()) + " texture '" + texture->name + "': " + SDL_GetError());
        n.device = 0;
        return nullptr;
    }
    SDL_SetTextureBlendMode(n.handle, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(n.handle, texture->filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_UpdateTexture(n.handle, nullptr, texture->pixels(), texture->width() * 4);
    n.device = m_generation;
    n.version = texture->version();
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

void SdlDevice::DrawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    SDL_Texture* native = texture ? Resolve(texture) : nullptr;
    if (texture && !native) return;
    if (native != m_batchTexture || m_vertices.size() + static_cast<std::size_t>(vertexCount) > 65536) {
        Flush();
        m_batchTexture = native;
    }
    const int base = static_cast<int>(m_vertices.size());
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        m_vertices.push_back({{v.position.x, v.position.y}, ToSdl(v.rgba), {v.uv.x, v.uv.y}});
    }
    for (int i = 0; i < indexCount; ++i) m_indices.push_back(base + indices[i]);
}

void SdlDevice::Flush() {
    if (m_indices.empty()) return;
    SDL_RenderGeometry(m_renderer, m_batchTexture, m_vertices.data(), static_cast<int>(m_vertices.size()), m_indices.data(),
                       static_cast<int>(m_indices.size()));
    ++m_drawCalls;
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
