// SpriteFactory: draws pictures in code; every sprite of the game is made this way.
//   SpriteCanvas c(128, 128);
//   c.FillCircle({64, 64}, 60, Color::FromHex(0x3AA0FFFF));
//   c.StrokeCircle({64, 64}, 60, 4, Color::white());
//   c.DrawText("3", {64, 64}, 56, Color::white());
//   Resources::RegisterSpriteGenerator("food/", [](std::string_view) { return c.ToSprite(); });
// Coordinates are pixels with the origin at the canvas's lower left corner and y up (as in the
// world); shapes are anti-aliased and blended over what is already there. Drawing works the
// same headless (text uses the same fonts as Text).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Engine/Math.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"

namespace Engine {

// How a paint meets what is already there: Over paints on top; Atop paints only where the
// canvas is already covered, keeping its shape (patterns and shading on a body).
enum class Blend : std::uint8_t { Over, Atop };

class SpriteCanvas {
public:
    SpriteCanvas(int width, int height, Color fill = Color::clear());

    int width() const { return m_width; }
    int height() const { return m_height; }

    // ---- fills ----
    void Fill(Color color);  // replaces everything
    void FillRect(Rect rect, Color color);
    void FillRoundedRect(Rect rect, float radius, Color color);
    void FillCircle(Vector2 center, float radius, Color color);
    void FillEllipse(Vector2 center, Vector2 radii, Color color, float rotationDeg = 0);
    void FillRing(Vector2 center, float outerRadius, float innerRadius, Color color);
    void FillPolygon(std::span<const Vector2> points, Color color);  // any simple polygon
    void FillStar(Vector2 center, float outerRadius, float innerRadius, int points, Color color, float rotationDeg = 0);
    // ---- strokes ----
    void StrokeCircle(Vector2 center, float radius, float width, Color color);
    void StrokeRoundedRect(Rect rect, float radius, float width, Color color);
    void StrokeEllipse(Vector2 center, Vector2 radii, float width, Color color, float rotationDeg = 0);
    void DrawLine(Vector2 a, Vector2 b, float width, Color color);  // round caps
    // ---- gradients and patterns ----
    void LinearGradient(Rect rect, Color from, Color to, float angleDeg = 90,
                        Blend blend = Blend::Over);  // 90: bottom -> top
    void RadialGradient(Vector2 center, float radius, Color inner, Color outer, Blend blend = Blend::Over);
    void Stripes(float angleDeg, float period, float stripeWidth, Color color, Blend blend = Blend::Atop);
    void Dots(float spacing, float radius, Color color, Blend blend = Blend::Atop, Vector2 phase = {});
    void Tint(Color color);                                // multiplies every pixel
    void Outline(float width, Color color);                // a border around the covered shape
    void Shadow(Vector2 offset, float blur, Color color);  // under the current picture
    // ---- text ----
    void DrawText(std::string_view utf8, Vector2 center, float sizePx, Color color, FontStyle style = FontStyle::Normal,
                  float outlinePx = 0, Color outline = Color::black());
    // ---- whole canvases ----
    void Draw(const SpriteCanvas& other, Vector2 lowerLeft, float opacity = 1);  // blended
    void FlipVertical();

    // ---- results ----
    std::uint32_t GetPixel(int x, int y) const;  // 0xRRGGBBAA (y up)
    std::shared_ptr<Texture> ToTexture() const;
    std::shared_ptr<Sprite> ToSprite(float pixelsPerUnit = 100, Vector2 pivot = {0.5f, 0.5f},
                                     SpriteBorder border = {}) const;
    const std::vector<float>& pixels() const { return m_px; }  // premultiplied RGBA floats, rows bottom up

private:
    template <typename Coverage>
    void Paint(Rect bounds, Color color, Coverage&& coverage, Blend blend = Blend::Over);
    void BlendPixel(std::size_t i, Color c, float coverage, Blend blend);
    void Under(const std::vector<float>& alpha, Color color);  // paints color*alpha below
    int m_width, m_height;
    std::vector<float> m_px;
};

// Ready-made looks used across the game's screens.
namespace SpriteFactory {
std::shared_ptr<Sprite> RoundedPanel(int width, int height, float radius, Color fill, Color border = Color::clear(),
                                     float borderWidth = 0);  // 9-sliced at the corner radius
std::shared_ptr<Sprite> Circle(int diameter, Color fill, Color border = Color::clear(), float borderWidth = 0);
std::shared_ptr<Sprite> SoftDot(int diameter, Color color = Color::white());  // a blurred round dot
std::shared_ptr<Sprite> Ring(int diameter, float thickness, Color color);     // countdown rings
std::shared_ptr<Sprite> WhitePixel();                                         // 1x1, cached
}  // namespace SpriteFactory

}  // namespace Engine
