// Drawing internals shared by the world renderers, the screen elements and the SDL device.
// Device space: pixels of the render target, origin at the TOP left, y down (SDL's).
// Everything above the device works in y-up spaces and maps points through an Affine.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math.h"
#include "Engine/Sprite.h"

namespace Engine {
class Transform;
class Camera;
}  // namespace Engine

namespace Engine::detail {

// p' = (a*x + b*y + c, d*x + e*y + f)
struct Affine {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + b * v.y, d * v.x + e * v.y}; }
    Affine operator*(const Affine& o) const {  // this after o
        return {a * o.a + b * o.d, a * o.b + b * o.e, a * o.c + b * o.f + c,
                d * o.a + e * o.d, d * o.b + e * o.e, d * o.c + e * o.f + f};
    }
    bool Invert(Affine& out) const;
    static Affine Of(const Transform& t);  // the transform's local -> world mapping
};

// Axis-aligned bounds of a few points.
Rect BoundsOf(const Vector2* points, int count);

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    IntRect Intersect(const IntRect& o) const;
};

struct Vertex {  // device space
    Vector2 position;
    Vector2 uv;  // 0..1, v from the texture's top
    std::uint32_t rgba = 0xFFFFFFFFu;
};

// The render target. Implemented by the SDL backend; tests may implement it to record draws.
class Device {
public:
    virtual ~Device() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void Clear(const IntRect& area, Color color) = 0;
    virtual void SetClip(const IntRect* clip) = 0;  // nullptr: none
    // Triangles, three indices each; texture nullptr draws plain colour.
    virtual void DrawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount) = 0;
    virtual void Flush() {}

    // A quad given by its four device corners (lower left, upper left, upper right, lower right
    // in the element's own y-up sense) and the matching texture corners.
    void DrawQuad(Texture* texture, const Vector2 corners[4], const Vector2 uvs[4], Color color);
};

std::uint32_t PackColor(Color c);  // RGBA8 with clamping

// Where drawing currently maps to: a camera's world, or a canvas's space.
class WorldPainter {
public:
    WorldPainter(Device& device, const Affine& spaceToDevice, const Camera* camera)
        : m_device(device), m_spaceToDevice(spaceToDevice), m_camera(camera) {}
    virtual ~WorldPainter() = default;

    Device& device() { return m_device; }
    const Camera* camera() const { return m_camera; }
    const Affine& spaceToDevice() const { return m_spaceToDevice; }
    Affine LocalToDevice(const Transform& t) const { return m_spaceToDevice * Affine::Of(t); }
    Rect visibleSpace;  // axis-aligned part of this space that reaches the target (culling)

    // Draws the sprite area `uvRect` (texture pixels, y from the texture's bottom) onto the local
    // rectangle `local`, mapped by `toDevice`.
    void DrawSprite(const Affine& toDevice, Texture* texture, Rect local, Rect uvRect, Color color, bool flipX = false,
                    bool flipY = false);
    void DrawSliced(const Affine& toDevice, const Sprite& sprite, Rect local, Color color, float borderScale);

private:
    Device& m_device;
    Affine m_spaceToDevice;
    const Camera* m_camera;
};

// Screen elements add clipping and group alpha on top.
class UiPainter : public WorldPainter {
public:
    using WorldPainter::WorldPainter;
    float alpha = 1;        // product of CanvasGroup alphas above
    float canvasScale = 1;  // device pixels per canvas unit at the canvas root (text sharpness)
    bool hasClip = false;
    IntRect clip;  // device space
    Color Tinted(Color c) const { return {c.r, c.g, c.b, c.a * alpha}; }
};

// Scratch buffers reused between frames (no allocation once warmed up).
struct DrawScratch {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};
DrawScratch& Scratch();

}  // namespace Engine::detail
