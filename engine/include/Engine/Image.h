// Image: a sprite (or a plain colour) filling its element's rectangle.
// Simple stretches the sprite over the rectangle (or fits it when preserveAspect); Sliced keeps
// the sprite's border unscaled (rounded panels of any size); Filled shows only fillAmount of it:
// a horizontal or vertical bar, or a radial wipe around the centre (countdown rings).
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/Canvas.h"
#include "Engine/Sprite.h"

namespace Engine {

class Image : public Graphic {
public:
    enum class Type : std::uint8_t { Simple, Sliced, Filled };
    enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    using FillOrigin = int;

    Sprite* sprite() const { return m_sprite; }
    void SetSprite(Sprite* sprite) {
        m_sprite = sprite;
        m_owned.reset();
    }
    void SetSprite(std::shared_ptr<Sprite> sprite) {
        m_sprite = sprite.get();
        m_owned = std::move(sprite);
    }
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = 2;  // radial: starts at the top
    float fillAmount = 1;       // 0..1
    bool fillClockwise = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1;  // Sliced: larger values make the border thinner

    void SetNativeSize();  // the sprite's pixel size (in canvas units)
    void Draw(detail::UiPainter& painter) override;

private:
    Sprite* m_sprite = nullptr;
    std::shared_ptr<Sprite> m_owned;
};

}  // namespace Engine
