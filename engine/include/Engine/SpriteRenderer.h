// SpriteRenderer: draws a sprite in the world at its object's transform.
// World drawing goes camera by camera (Engine/Camera.h); inside one camera every renderer
// (sprites, particles, world-space canvases) is drawn in ascending sortingOrder, ties in the
// order the renderers were enabled. The drawn size is the sprite's size (or `size` when set)
// times the transform's world scale, turned by the world rotation, placed so that the
// sprite's pivot sits on the transform's position.
#pragma once

#include <memory>

#include "Engine/Component.h"
#include "Engine/Math.h"
#include "Engine/Sprite.h"

namespace Engine {

class Camera;
namespace detail {
class WorldPainter;
struct RendererRegistry;
}  // namespace detail

// Base of everything drawn by cameras. Registration happens in OnEnable/OnDisable.
class Renderer : public Component {
public:
    int sortingOrder = 0;  // higher draws on top
    void OnEnable() override;
    void OnDisable() override;
    bool isVisible() const { return m_visible; }  // inside some camera's view when last drawn

    // engine internal: draws into the camera the painter is set up for
    virtual void DrawWorld(detail::WorldPainter& painter) = 0;

private:
    friend struct detail::RendererRegistry;
    std::uint64_t m_enableSequence = 0;
    int m_registryIndex = -1;
    bool m_visible = false;
};

class SpriteRenderer : public Renderer {
public:
    enum class DrawMode : std::uint8_t { Simple, Sliced };

    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite* sprite) : m_sprite(sprite) {}

    Sprite* sprite() const { return m_sprite; }
    void SetSprite(Sprite* sprite) {
        m_sprite = sprite;
        m_owned.reset();
    }
    void SetSprite(std::shared_ptr<Sprite> sprite) {
        m_sprite = sprite.get();
        m_owned = std::move(sprite);
    }  // keeps it alive
    Color color = Color::white();
    bool flipX = false, flipY = false;
    DrawMode drawMode = DrawMode::Simple;
    Vector2 size;               // world units before scale; zero: the sprite's own size
    Vector2 drawnSize() const;  // world units before the transform's scale
    Rect worldBounds() const;   // axis-aligned, world units

    void DrawWorld(detail::WorldPainter& painter) override;

private:
    Sprite* m_sprite = nullptr;  // owned by Resources (or by m_owned)
    std::shared_ptr<Sprite> m_owned;
};

}  // namespace Engine
