// Textures and sprites: the pictures everything draws.
// A Texture is an RGBA picture kept in memory (8 bits per channel, rows top to bottom) and
// uploaded to the renderer the first time it is drawn, again after Apply(). Headless runs never
// upload. A Sprite is a rectangle of a texture with a pivot, a border for 9-slicing and a scale
// (pixelsPerUnit) that gives its size in world units. Sprites are made by SpriteFactory
// (Engine/SpriteFactory.h) and handed out by Resources::LoadSprite, which owns the cached ones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math.h"

namespace Engine {

struct Bitmap;

enum class FilterMode : std::uint8_t { Point, Bilinear };

class Texture {
public:
    Texture(int width, int height);                                  // transparent
    Texture(int width, int height, std::vector<std::uint8_t> rgba);  // size must match (else cleared)
    explicit Texture(const Bitmap& bitmap);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::uint8_t* pixels() { return m_rgba.data(); }  // width * height * 4
    const std::uint8_t* pixels() const { return m_rgba.data(); }
    std::uint32_t GetPixel(int x, int y) const;  // 0xRRGGBBAA; 0 outside
    void Apply() { ++m_version; }                // pixels changed: upload again
    FilterMode filterMode = FilterMode::Bilinear;
    std::string name;  // for logs

    // The renderer's side (engine internal).
    struct Native;
    Native* native() const { return m_native.get(); }
    std::uint32_t version() const { return m_version; }

private:
    int m_width = 0, m_height = 0;
    std::vector<std::uint8_t> m_rgba;
    std::uint32_t m_version = 1;
    std::unique_ptr<Native> m_native;
};

struct SpriteBorder {  // pixels kept unscaled at each edge when 9-slicing
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

class Sprite {
public:
    // rect: pixels of the texture, y measured from the texture's BOTTOM edge (as sprites are
    // placed in y-up space); pivot: 0..1 inside rect ({0.5, 0.5} is the centre).
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
           SpriteBorder border = {});
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100,
                                          Vector2 pivot = {0.5f, 0.5f}, SpriteBorder border = {});  // whole texture

    Texture* texture() const { return m_texture.get(); }
    const std::shared_ptr<Texture>& sharedTexture() const { return m_texture; }
    const Rect& rect() const { return m_rect; }  // pixels
    Vector2 pivot() const { return m_pivot; }    // normalised
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    const SpriteBorder& border() const { return m_border; }
    Vector2 size() const { return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit}; }  // world units
    Rect bounds() const;                      // world units, relative to the pivot
    float width() const { return size().x; }  // world units
    float height() const { return size().y; }
    std::string name;

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_rect;
    Vector2 m_pivot;
    float m_pixelsPerUnit;
    SpriteBorder m_border;
};

}  // namespace Engine
