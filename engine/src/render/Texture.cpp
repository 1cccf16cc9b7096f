/*
 * Holds pixel data on the CPU side as RGBA bytes, and sprites as rectangles of a shared texture
 * with pivot and scale. The device's copy sits in Native and is released through the global hooks,
 * so this code needs no SDL calls.
 */
#include <algorithm>
#include <cstring>

#include "Engine/Log.h"
#include "Engine/Platform/Bitmap.h"
#include "Engine/Sprite.h"
#include "render/TextureNative.h"

namespace Engine {

namespace detail {
TextureDeviceHooks& TextureHooks() {
    static TextureDeviceHooks hooks;
    return hooks;
}
}  // namespace detail

// The buffer is sized from the clamped members, so the class must declare width and height before
// it.
Texture::Texture(int width, int height)
    : m_width(std::max(0, width)),
      m_height(std::max(0, height)),
      m_rgba(static_cast<std::size_t>(m_width) * m_height * 4, 0),
      m_native(std::make_unique<Native>()) {}

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba) : Texture(0, 0) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    const std::size_t bytes = static_cast<std::size_t>(m_width) * m_height * 4;
    // A 2 by 3 texture needs 24 bytes; a different length is logged and replaced by zeros, keeping
    // buffer and dimensions consistent.
    if (rgba.size() != bytes) {
        Log::Error("Engine::Texture " + std::to_string(width) + "x" + std::to_string(height) + " given " +
                   std::to_string(rgba.size()) + " bytes; cleared");
        rgba.assign(bytes, 0);
    }
    m_rgba = std::move(rgba);
}

Texture::Texture(const Bitmap& bitmap) : Texture(bitmap.width, bitmap.height, bitmap.rgba) {}

Texture::~Texture() {
    auto& hooks = detail::TextureHooks();
    // A handle from an earlier device generation is skipped: SDL frees textures along with their
    // renderer.
    if (m_native && m_native->handle && m_native->device == hooks.liveDevice && hooks.destroy) hooks.destroy(*m_native);
}

std::uint32_t Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const std::uint8_t* p = m_rgba.data() + (static_cast<std::size_t>(y) * m_width + x) * 4;
    // Red ends up in the top byte: (255, 128, 0, 255) reads as 0xFF8000FF.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, SpriteBorder border)
    : m_texture(std::move(texture)),
      m_rect(rect),
      m_pivot(pivot),
      m_pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100),
      m_border(border) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit, Vector2 pivot,
                                       SpriteBorder border) {
    if (!texture) return nullptr;
    // The size must be read before texture is moved from on the next line.
    const Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return std::make_shared<Sprite>(std::move(texture), r, pivot, pixelsPerUnit, border);
}

Rect Sprite::bounds() const {
    const Vector2 s = size();
    return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

}  // namespace Engine
