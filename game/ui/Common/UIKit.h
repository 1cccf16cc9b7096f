// UIKit: the one look every screen shares — a palette, a set of text sizes and the generated
// sprites of the common pieces (panels, buttons in their states, close and back buttons,
// toggles, sliders, progress bars, coin and badge icons, medals, the message-box frame).
// Layouts name the pieces by sprite path ("kit/panel", "kit/button/green"); a path may end in
// "@S" (for example "kit/icon_coin@2") to draw the piece S times finer at the same size on
// screen. docs/ui-kit.md shows every piece.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Button.h"
#include "Engine/Image.h"
#include "Engine/Math.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteFactory.h"

namespace Vermio::UI::Common {

// Colours, 0xRRGGBBAA. Layout files use the same values as "#RRGGBB".
namespace Palette {
inline constexpr std::uint32_t Night = 0x141B2DFF;         // screen background
inline constexpr std::uint32_t Dim = 0x0A0F1AB8;           // backdrop behind windows
inline constexpr std::uint32_t Panel = 0x22304DFF;         // cards and windows
inline constexpr std::uint32_t PanelTop = 0x2C3D60FF;      // top of the card gradient
inline constexpr std::uint32_t PanelEdge = 0x4A6291FF;     // card rim
inline constexpr std::uint32_t Surface = 0x31446BFF;       // rows and insets on a card
inline constexpr std::uint32_t SurfaceLight = 0x3B5380FF;  // highlighted row
inline constexpr std::uint32_t Text = 0xFFFFFFFF;          // main text on dark
inline constexpr std::uint32_t TextSoft = 0xC9D4EAFF;      // body text on dark
inline constexpr std::uint32_t TextMuted = 0x8A99B8FF;     // hints, disabled labels
inline constexpr std::uint32_t TextDark = 0x1D2333FF;      // text on gold and light pieces
inline constexpr std::uint32_t Green = 0x3FD16BFF;         // primary action, "on"
inline constexpr std::uint32_t GreenDark = 0x22964AFF;
inline constexpr std::uint32_t Blue = 0x3E9BFFFF;  // secondary action, headers
inline constexpr std::uint32_t BlueDark = 0x1F66C9FF;
inline constexpr std::uint32_t Orange = 0xFFA53AFF;  // offers, rewarded videos
inline constexpr std::uint32_t OrangeDark = 0xD9731AFF;
inline constexpr std::uint32_t Red = 0xFF5B5BFF;  // quit, close, badges
inline constexpr std::uint32_t RedDark = 0xC23636FF;
inline constexpr std::uint32_t Grey = 0x8D99B0FF;  // neutral and disabled
inline constexpr std::uint32_t GreyDark = 0x5E6980FF;
inline constexpr std::uint32_t Gold = 0xFFD54AFF;  // coins, first place, titles
inline constexpr std::uint32_t GoldDark = 0xE59A1CFF;
inline constexpr std::uint32_t Silver = 0xD7DEE8FF;
inline constexpr std::uint32_t SilverDark = 0x9AA6B6FF;
inline constexpr std::uint32_t Bronze = 0xE29A5BFF;
inline constexpr std::uint32_t BronzeDark = 0xA8612EFF;
constexpr Engine::Color Of(std::uint32_t rgba) { return Engine::Color::FromHex(rgba); }
}  // namespace Palette

// Font sizes in canvas units (1280x720 reference).
namespace TextSize {
inline constexpr int Display = 56;  // big numbers: countdowns, final length
inline constexpr int Title = 40;    // page titles
inline constexpr int Heading = 32;  // window titles, section heads
inline constexpr int Button = 30;   // button captions
inline constexpr int Body = 26;     // running text, list rows
inline constexpr int Caption = 22;  // secondary lines, values beside icons
inline constexpr int Small = 18;    // footnotes, badge numbers
}  // namespace TextSize

// Button styles: "green" primary, "blue" secondary, "orange" offer, "red" danger, "grey" neutral.
enum class ButtonState { Normal, Pressed, Disabled };

class UIKit {
public:
    static constexpr const char* SpritePrefix = "kit/";

    // Registers the "kit/" sprites and the layout component types of the common screens
    // (UIMsgBox, KitButton, LocalizationText, LocalizationPic,
    // and the framework's UIList and ScrollViewContent) and installs the layout loader; calling it again is harmless.
    static void Install();

    // The piece named like its path without "kit/" ("panel", "button/green_pressed"), drawn at
    // `scale` (pixelsPerUnit follows, so it covers the same canvas units); nullptr if unknown.
    static std::shared_ptr<Engine::Sprite> Make(std::string_view piece, float scale = 1);
    static const std::vector<std::string>& Pieces();                             // every piece, in showcase order
    static const std::vector<std::string>& ButtonStyles();                       // "green", "blue", ...
    static std::string ButtonSprite(std::string_view style, ButtonState state);  // a "kit/button/..." path

    // A picture of every piece with its name, for docs/ui-kit.md; width in pixels.
    static Engine::SpriteCanvas Showcase(int width = 1280);
};

// Gives a Button the kit's look and swaps the sprite with its state (layout: {"type":
// "KitButton", "style": "green"}); the caption sinks with the face while pressed.
class KitButton : public Engine::Component {
public:
    std::string style = "green";
    void Awake() override;
    void LateUpdate() override;
    ButtonState state() const { return m_state; }

private:
    void Apply(ButtonState state);
    Engine::Button* m_button = nullptr;
    Engine::Image* m_image = nullptr;
    ButtonState m_state = ButtonState::Normal;
    bool m_applied = false;
    float m_labelShift = 0;
};

}  // namespace Vermio::UI::Common
