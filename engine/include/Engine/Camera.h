// Camera: an orthographic view of the world.
// orthographicSize is half the visible height in world units; the visible width follows the
// screen's aspect. The camera looks at its transform's position, turned by its rotation.
// Cameras draw in ascending depth; a camera whose clearFlags is SolidColor first fills its
// viewport with backgroundColor. Screen points are pixels, origin lower left, y up.
#pragma once

#include <cstdint>

#include "Engine/Component.h"
#include "Engine/Math.h"

namespace Engine {

class Camera : public Component {
public:
    enum class ClearFlags : std::uint8_t { SolidColor, Nothing };

    float orthographicSize = 5;
    Color backgroundColor = Color::FromRGBA8(25, 30, 40);
    ClearFlags clearFlags = ClearFlags::SolidColor;
    float depth = 0;
    Rect viewport{0, 0, 1, 1};                // normalised part of the screen
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n draws objects whose layer is n

    void OnEnable() override;
    void OnDisable() override;

    static Camera* main();  // the enabled camera with the lowest depth (first enabled on ties)
    static int allCamerasCount();

    float aspect() const;           // viewport width / height in pixels
    Rect pixelRect() const;         // viewport in screen pixels
    float pixelsPerUnit() const;    // screen pixels per world unit
    Rect visibleWorldRect() const;  // axis-aligned bounds of what this camera sees
    Vector2 WorldToScreenPoint(Vector2 world) const;
    Vector2 ScreenToWorldPoint(Vector2 screen) const;
    Vector2 WorldToViewportPoint(Vector2 world) const;  // 0..1 inside the viewport

private:
    std::uint64_t m_enableSequence = 0;
};

}  // namespace Engine
