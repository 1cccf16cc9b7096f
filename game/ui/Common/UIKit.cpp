/*
 * Paints the interface's sprites from vector shapes and serves them as generated resources. Once
 * Install has registered the generator, a path under SpritePrefix is split into a piece name and a
 * scale, Draw picks the painter for that name, and Make turns the painted canvas into a sprite.
 * Pieces and ButtonSprite build names in the form that Draw parses, so a piece's name has to agree
 * in all of them. KitButton uses the same paths at run time, loading another sprite whenever its
 * button's state changes, and Showcase paints the whole kit onto one sheet.
 */
#include "ui/Common/UIKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "Engine/RectTransform.h"
#include "Engine/Resources.h"
#include "services/LocalizationText.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/UIComponents.h"

namespace Vermio::UI::Common {

using Engine::Color;
using Engine::Rect;
using Engine::SpriteBorder;
using Engine::SpriteCanvas;
using Engine::Vector2;
using Palette::Of;

namespace {

// A painted piece before it becomes a sprite. The canvas already has the requested scale while the
// border is still in base-grid units, so Make multiplies only the border.
struct Drawing {
    SpriteCanvas canvas;
    SpriteBorder border;  // unscaled pixels
};

// The colours of one button style: face is the raised surface, lip the darker edge that shows
// below it and tints the outline.
struct ButtonColors {
    std::string_view style;
    std::uint32_t face, lip;
};
// The one list of styles: Draw, Pieces and ButtonStyles all walk it, so a new row here brings the
// normal, pressed and disabled sprites with it.
constexpr std::array kButtonColors = {
    ButtonColors{"green", Palette::Green, Palette::GreenDark},
    ButtonColors{"blue", Palette::Blue, Palette::BlueDark},
    ButtonColors{"orange", Palette::Orange, Palette::OrangeDark},
    ButtonColors{"red", Palette::Red, Palette::RedDark},
    ButtonColors{"grey", Palette::Grey, Palette::GreyDark},
};

Color Lighter(Color c, float t) { return Color::Lerp(c, Color::white(), t); }
// Blends towards black at the colour's own alpha, so darkening leaves the opacity as it was.
Color Darker(Color c, float t) { return Color::Lerp(c, Color{0, 0, 0, c.a}, t); }
Color Alpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }

// Every piece is drawn on a base grid and multiplied by the scale `s`.
class Painter {
public:
    // The canvas is rounded to whole pixels and is at least 1 by 1, while the helpers below do not
    // round: 56 units at scale 0.3 make a 17-pixel canvas for shapes 16.8 pixels wide.
    Painter(int w, int h, float s)
        : s(s),
          c(std::max(1, static_cast<int>(std::lround(w * s))), std::max(1, static_cast<int>(std::lround(h * s)))) {}
    float s;
    SpriteCanvas c;
    // R, V and L turn rectangles, points and lengths from grid units into canvas pixels. Each
    // coordinate, radius and line width has to pass through one of them, or it would fit at scale
    // 1 only. The y axis points up.
    Rect R(float x, float y, float w, float h) const { return {x * s, y * s, w * s, h * s}; }
    Vector2 V(float x, float y) const { return {x * s, y * s}; }
    float L(float v) const { return v * s; }
};

Drawing Card(int w, int h, float radius, Color fill, Color top, Color rim, float s, SpriteBorder border) {
    Painter p(w, h, s);
    // The fill must come first, because it defines the rounded silhouette. The gradient then
    // blends with Atop, which colours only what is already painted and leaves the corners
    // transparent.
    p.c.FillRoundedRect(p.R(0, 0, w, h), p.L(radius), fill);
    p.c.LinearGradient(p.R(0, 0, w, h), fill, top, 90, Engine::Blend::Atop);
    // Rectangle and radius shrink by the same 1.5, half of the line width, so the rim's corners
    // stay concentric with the card's.
    p.c.StrokeRoundedRect(p.R(1.5f, 1.5f, w - 3, h - 3), p.L(radius - 1.5f), p.L(3), rim);
    p.c.StrokeRoundedRect(p.R(5, 5, w - 10, h - 10), p.L(radius - 5), p.L(1.5f), Color{1, 1, 1, 0.07f});
    return {std::move(p.c), border};
}

Drawing Panel(float s) {
    // The border of 32 is larger than the corner radius of 28, so the round corners lie wholly in
    // the parts that slicing does not stretch. The middle 32 of the 96 units stretch.
    return Card(96, 96, 28, Of(Palette::Panel), Of(Palette::PanelTop), Of(Palette::PanelEdge), s, {32, 32, 32, 32});
}

Drawing Row(float s, bool highlight) {
    // Highlighting changes only the fill and the rim. The geometry is shared, so a row can switch
    // between both sprites without its content area moving.
    const Color fill = Of(highlight ? Palette::SurfaceLight : Palette::Surface);
    return Card(48, 48, 16, fill, Lighter(fill, 0.06f), highlight ? Of(Palette::Gold) : Lighter(fill, 0.12f), s,
                {18, 18, 18, 18});
}

// A card with a coloured header band: the message box and every titled window.
Drawing Frame(float s) {
    constexpr int w = 128, h = 176;
    constexpr float header = 64;
    Painter p(w, h, s);
    p.c.FillRoundedRect(p.R(0, 0, w, h), p.L(30), Of(Palette::Panel));
    p.c.LinearGradient(p.R(0, 0, w, h - header), Of(Palette::Panel), Of(Palette::PanelTop), 90, Engine::Blend::Atop);
    // Header band: the card's rounded top in blue, a lighter gloss and a gold seam under it.
    p.c.LinearGradient(p.R(0, h - header, w, header), Of(Palette::BlueDark), Of(Palette::Blue), 90,
                       Engine::Blend::Atop);
    p.c.FillRoundedRect(p.R(10, h - 24, w - 20, 14), p.L(7), Color{1, 1, 1, 0.16f});
    // The seam spans y = 109 to 113 and the header starts at 112, so they overlap by one unit and
    // no gap opens between them.
    p.c.FillRect(p.R(0, h - header - 3, w, 4), Of(Palette::Gold));
    p.c.StrokeRoundedRect(p.R(1.5f, 1.5f, w - 3, h - 3), p.L(28.5f), p.L(3), Of(Palette::PanelEdge));
    // The top border is 76 units, enough for the 64-unit header and the seam that reaches 67 units
    // down from the top. The band therefore keeps its height when a window is stretched; if the
    // header grows, this border grows with it.
    return {std::move(p.c), {34, 34, 34, header + 12}};
}

Drawing Button(const ButtonColors& colors, ButtonState state, float s) {
    constexpr int w = 96, h = 80;
    constexpr float lip = 8, radius = 24;
    const bool disabled = state == ButtonState::Disabled;
    const bool pressed = state == ButtonState::Pressed;
    // A disabled button takes grey for both colours whatever its style, so the disabled sprites of
    // all styles look the same.
    Color face = Of(disabled ? Palette::Grey : colors.face);
    Color edge = Of(disabled ? Palette::GreyDark : colors.lip);
    if (disabled) face = Alpha(Darker(face, 0.15f), 1);
    if (pressed) face = Darker(face, 0.08f);
    // Pressing lowers the face by 5 units, from y = 8 to y = 3, so the visible lip shrinks from 8
    // units to 3. The canvas size does not change, and KitButton::Apply moves the caption by the
    // same 5.
    const float sink = pressed ? 5 : 0;
    const float top = h - sink;
    Painter p(w, h, s);
    // The lip under the face makes the button stand; pressing sinks the face onto it.
    p.c.FillRoundedRect(p.R(0, 0, w, h - lip - sink), p.L(radius), Darker(edge, 0.1f));
    p.c.FillRoundedRect(p.R(0, lip - sink, w, h - lip), p.L(radius), face);
    p.c.LinearGradient(p.R(0, lip - sink, w, h - lip), face, Lighter(face, 0.22f), 90, Engine::Blend::Atop);
    // Placed relative to top so the gloss sinks together with the face; it is also fainter while
    // pressed.
    if (!disabled) p.c.FillRoundedRect(p.R(8, top - 26, w - 16, 16), p.L(8), Color{1, 1, 1, pressed ? 0.14f : 0.26f});
    p.c.StrokeRoundedRect(p.R(1, 1, w - 2, top - 2), p.L(radius - 1), p.L(2), Alpha(Darker(edge, 0.35f), 0.55f));
    // One border serves all three states, so swapping sprites does not change how the button is
    // sliced. The bottom needs 34 because the face's lower corners end at 8 + 24 = 32. The top
    // needs 30 because a pressed face ends at 75 and its corners begin at 51, one unit above the
    // border's edge at 50.
    return {std::move(p.c), {30, 34, 30, 30}};
}

Drawing RoundIcon(Color face, Color edge, float s, bool cross) {
    constexpr int d = 88;
    Painter p(d, d, s);
    // The dark disc sits 6 units lower than the face painted over it, so only a crescent of it
    // shows, like the lip of a button.
    p.c.FillCircle(p.V(44, 40), p.L(40), Darker(edge, 0.1f));
    p.c.FillCircle(p.V(44, 46), p.L(40), face);
    // The gradient ends in the face colour at alpha 0 and not in plain transparency, so the
    // highlight fades out without a tint of another colour.
    p.c.RadialGradient(p.V(36, 62), p.L(40), Alpha(Lighter(face, 0.4f), 0.7f), Alpha(face, 0), Engine::Blend::Atop);
    p.c.StrokeCircle(p.V(44, 46), p.L(38.5f), p.L(3), Color{1, 1, 1, 0.85f});
    const Color ink = Color::white();
    if (cross) {
        p.c.DrawLine(p.V(31, 33), p.V(57, 59), p.L(9), ink);
        p.c.DrawLine(p.V(31, 59), p.V(57, 33), p.L(9), ink);
    } else {
        // A shaft and two head strokes that share the point (30, 46), which makes an arrow to the
        // left.
        p.c.DrawLine(p.V(30, 46), p.V(58, 46), p.L(9), ink);
        p.c.DrawLine(p.V(30, 46), p.V(43, 59), p.L(9), ink);
        p.c.DrawLine(p.V(30, 46), p.V(43, 33), p.L(9), ink);
    }
    // An empty border: the icon has no stretchable middle and is meant to be shown whole.
    return {std::move(p.c), {}};
}

Drawing Switch(bool on, float s) {
    constexpr int w = 112, h = 60;
    Painter p(w, h, s);
    const Color track = Of(on ? Palette::Green : Palette::GreyDark);
    p.c.FillRoundedRect(p.R(0, 0, w, h), p.L(30), Darker(track, 0.25f));
    p.c.FillRoundedRect(p.R(3, 4, w - 6, h - 7), p.L(27), track);
    p.c.LinearGradient(p.R(0, 0, w, h), Alpha(Darker(track, 0.1f), 1), Lighter(track, 0.1f), 90, Engine::Blend::Atop);
    // The knob rests on the centre of one of the track's round ends: x = 82 when on, x = 30 when
    // off, each 30 units from its side.
    const float x = on ? w - 30 : 30;
    // The shadow is the knob's own circle 2 units lower, so it has to be painted before the knob.
    p.c.FillCircle(p.V(x, 29), p.L(21), Color{0, 0, 0, 0.25f});
    p.c.FillCircle(p.V(x, 31), p.L(21), Color::white());
    p.c.RadialGradient(p.V(x - 6, 38), p.L(20), Color::white(), Of(0xE4EAF4FF), Engine::Blend::Atop);
    return {std::move(p.c), {}};
}

Drawing Checkbox(float s) {
    Painter p(56, 56, s);
    p.c.FillRoundedRect(p.R(0, 0, 56, 56), p.L(14), Darker(Of(Palette::Surface), 0.3f));
    p.c.FillRoundedRect(p.R(3, 3, 50, 50), p.L(11), Of(Palette::Surface));
    p.c.StrokeRoundedRect(p.R(1.5f, 1.5f, 53, 53), p.L(12.5f), p.L(3), Of(Palette::PanelEdge));
    return {std::move(p.c), {}};
}

Drawing Check(float s) {
    // The tick uses the same 56-unit grid as the checkbox and has no background, so it lines up
    // when laid over the box at equal size.
    Painter p(56, 56, s);
    p.c.DrawLine(p.V(14, 29), p.V(24, 18), p.L(8), Of(Palette::Green));
    p.c.DrawLine(p.V(24, 18), p.V(43, 40), p.L(8), Of(Palette::Green));
    return {std::move(p.c), {}};
}

// Paints a track or a fill of a slider or progress bar as a pill. The color argument is read only
// for a fill; tracks pass an empty one.
Drawing Bar(bool fill, float height, float s, Color color) {
    const int w = 40, h = static_cast<int>(height);
    const float r = height / 2;
    Painter p(w, h, s);
    if (!fill) {
        p.c.FillRoundedRect(p.R(0, 0, w, h), p.L(r), Of(0x0E1424FF));
        p.c.LinearGradient(p.R(0, 0, w, h), Of(0x18223AFF), Of(0x0B101CFF), 90, Engine::Blend::Atop);
        p.c.StrokeRoundedRect(p.R(1, 1, w - 2, h - 2), p.L(r - 1), p.L(2), Of(0x3A4C70FF));
    } else {
        p.c.FillRoundedRect(p.R(0, 0, w, h), p.L(r), color);
        p.c.LinearGradient(p.R(0, 0, w, h), Darker(color, 0.12f), Lighter(color, 0.2f), 90, Engine::Blend::Atop);
        // The gloss is sized from the bar so it suits both heights. For height 20 it runs from x =
        // 6 over 28 units and is 4.4 units high.
        p.c.FillRoundedRect(p.R(r * 0.6f, h * 0.55f, w - r * 1.2f, h * 0.22f), p.L(h * 0.11f), Color{1, 1, 1, 0.3f});
    }
    // The side borders exceed the end radius by 2, so the round ends stay unstretched. At height
    // 20 they are 12 each, which leaves 16 of the 40 units to stretch; at height 32 they are 18
    // and leave 4. Top and bottom together take the full height, so the bar is made to stretch
    // sideways only.
    return {std::move(p.c), {r + 2, r, r + 2, r}};
}

Drawing Knob(float s) {
    Painter p(56, 56, s);
    // The shadow's centre is 4 units below the knob's, and with radius 25 it just reaches the
    // canvas's lower edge.
    p.c.FillCircle(p.V(28, 25), p.L(25), Color{0, 0, 0, 0.3f});
    p.c.FillCircle(p.V(28, 29), p.L(25), Color::white());
    p.c.RadialGradient(p.V(22, 36), p.L(24), Color::white(), Of(0xDCE3EEFF), Engine::Blend::Atop);
    p.c.FillCircle(p.V(28, 29), p.L(9), Of(Palette::Green));
    return {std::move(p.c), {}};
}

Drawing Coin(float s) {
    Painter p(64, 64, s);
    p.c.FillCircle(p.V(32, 30), p.L(29), Of(Palette::GoldDark));
    p.c.FillCircle(p.V(32, 34), p.L(28), Of(Palette::Gold));
    p.c.RadialGradient(p.V(25, 42), p.L(28), Alpha(Lighter(Of(Palette::Gold), 0.6f), 0.9f), Alpha(Of(Palette::Gold), 0),
                       Engine::Blend::Atop);
    p.c.StrokeCircle(p.V(32, 34), p.L(20), p.L(3), Of(Palette::GoldDark));
    // Two stars make the relief: a dark one, then a smaller light one 1 unit higher, which leaves
    // the dark edge mostly below. Medal uses the same trick.
    p.c.FillStar(p.V(32, 34), p.L(12), p.L(5.5f), 5, Of(Palette::GoldDark));
    p.c.FillStar(p.V(32, 35), p.L(10.5f), p.L(4.5f), 5, Lighter(Of(Palette::Gold), 0.45f));
    return {std::move(p.c), {}};
}

Drawing Badge(float s) {
    Painter p(40, 40, s);
    p.c.FillCircle(p.V(20, 20), p.L(19), Color::white());
    // The red disc's radius is 3.5 units smaller than the white one's, and that difference is the
    // badge's ring.
    p.c.FillCircle(p.V(20, 20), p.L(15.5f), Of(Palette::Red));
    p.c.RadialGradient(p.V(16, 25), p.L(14), Alpha(Lighter(Of(Palette::Red), 0.5f), 0.8f), Alpha(Of(Palette::Red), 0),
                       Engine::Blend::Atop);
    return {std::move(p.c), {}};
}

Drawing Medal(Color face, Color edge, float s) {
    constexpr int w = 96, h = 120;
    Painter p(w, h, s);
    // Two ribbon tails behind the disc.
    const std::array<Vector2, 4> left = {p.V(22, 120), p.V(44, 120), p.V(58, 60), p.V(36, 60)};
    const std::array<Vector2, 4> right = {p.V(52, 120), p.V(74, 120), p.V(60, 60), p.V(38, 60)};
    // The ribbons run from the top edge at y = 120 down to y = 60 and cross there. The disc
    // reaches up to y = 82, so painting it afterwards hides their lower ends; red lies over blue
    // where they overlap.
    p.c.FillPolygon(left, Of(Palette::BlueDark));
    p.c.FillPolygon(right, Of(Palette::Red));
    p.c.FillCircle(p.V(48, 42), p.L(38), Darker(edge, 0.15f));
    p.c.FillCircle(p.V(48, 45), p.L(37), edge);
    p.c.FillCircle(p.V(48, 45), p.L(30), face);
    p.c.RadialGradient(p.V(40, 56), p.L(30), Alpha(Lighter(face, 0.6f), 0.9f), Alpha(face, 0), Engine::Blend::Atop);
    p.c.FillStar(p.V(48, 45), p.L(17), p.L(7.5f), 5, edge);
    p.c.FillStar(p.V(48, 46), p.L(15), p.L(6.5f), 5, Lighter(face, 0.5f));
    return {std::move(p.c), {}};
}

// Maps a piece name, without prefix or scale suffix, to its painter. Names must match exactly, and
// an unknown one gives nullopt, which Make turns into a null sprite.
std::optional<Drawing> Draw(std::string_view piece, float s) {
    if (piece == "panel") return Panel(s);
    if (piece == "row") return Row(s, false);
    if (piece == "row_selected") return Row(s, true);
    if (piece == "msgbox_frame") return Frame(s);
    if (piece == "btn_close") return RoundIcon(Of(Palette::Red), Of(Palette::RedDark), s, true);
    if (piece == "btn_back") return RoundIcon(Of(Palette::Blue), Of(Palette::BlueDark), s, false);
    if (piece == "toggle_on") return Switch(true, s);
    if (piece == "toggle_off") return Switch(false, s);
    if (piece == "checkbox") return Checkbox(s);
    if (piece == "check") return Check(s);
    if (piece == "slider_track") return Bar(false, 20, s, {});
    if (piece == "slider_fill") return Bar(true, 20, s, Of(Palette::Green));
    if (piece == "slider_knob") return Knob(s);
    if (piece == "progress_track") return Bar(false, 32, s, {});
    if (piece == "progress_fill") return Bar(true, 32, s, Of(Palette::Gold));
    if (piece == "icon_coin") return Coin(s);
    if (piece == "icon_badge") return Badge(s);
    if (piece == "medal_gold") return Medal(Of(Palette::Gold), Of(Palette::GoldDark), s);
    if (piece == "medal_silver") return Medal(Of(Palette::Silver), Of(Palette::SilverDark), s);
    if (piece == "medal_bronze") return Medal(Of(Palette::Bronze), Of(Palette::BronzeDark), s);
    if (piece.starts_with("button/")) {
        // Skips the 7 characters of "button/"; the suffix lengths 8 and 9 below are those of
        // "_pressed" and "_disabled". So "button/red_pressed" becomes the style "red" in state
        // Pressed. A style that is not in the table falls through to nullopt.
        std::string_view rest = piece.substr(7);
        ButtonState state = ButtonState::Normal;
        if (rest.ends_with("_pressed")) {
            state = ButtonState::Pressed;
            rest.remove_suffix(8);
        } else if (rest.ends_with("_disabled")) {
            state = ButtonState::Disabled;
            rest.remove_suffix(9);
        }
        for (const ButtonColors& b : kButtonColors)
            if (b.style == rest) return Button(b, state, s);
    }
    return std::nullopt;
}

// "icon_coin@2" -> ("icon_coin", 2); a bad or missing scale is 1.
std::pair<std::string_view, float> SplitScale(std::string_view piece) {
    const auto at = piece.rfind('@');
    if (at == std::string_view::npos) return {piece, 1.0f};
    // Copied because strtof needs a terminated string, which a string_view does not promise.
    const std::string number(piece.substr(at + 1));
    char* end = nullptr;
    const float s = std::strtof(number.c_str(), &end);
    // Rejects an empty number, trailing characters and values outside 0.25 to 8. Writing the range
    // as a negated test also catches NaN. The suffix is cut off even then, so "icon_coin@9" still
    // yields the coin, at scale 1.
    if (end == number.c_str() || *end != '\0' || !(s >= 0.25f && s <= 8)) return {piece.substr(0, at), 1.0f};
    return {piece.substr(0, at), s};
}

}  // namespace

std::shared_ptr<Engine::Sprite> UIKit::Make(std::string_view piece, float scale) {
    // Repeats the range test of SplitScale because Make can be called directly; NaN also becomes
    // 1.
    if (!(scale >= 0.25f && scale <= 8)) scale = 1;
    std::optional<Drawing> d = Draw(piece, scale);
    if (!d) return nullptr;
    const SpriteBorder b{d->border.left * scale, d->border.bottom * scale, d->border.right * scale,
                         d->border.top * scale};
    // Pixels per unit grow with the scale, so a sharper sprite keeps its natural size: the coin is
    // 64 pixels at 100 per unit or 128 at 200, both 0.64 units.
    auto sprite = d->canvas.ToSprite(100 * scale, {0.5f, 0.5f}, b);
    sprite->name = std::string(SpritePrefix) + std::string(piece);
    return sprite;
}

// Built once, on the first call. Each name must be one that Draw knows, because Showcase uses the
// drawing without testing for nullopt.
const std::vector<std::string>& UIKit::Pieces() {
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> out = {"panel", "msgbox_frame", "row", "row_selected"};
        for (const ButtonColors& b : kButtonColors) {
            out.push_back("button/" + std::string(b.style));
            out.push_back("button/" + std::string(b.style) + "_pressed");
            out.push_back("button/" + std::string(b.style) + "_disabled");
        }
        for (const char* p : {"btn_close", "btn_back", "toggle_off", "toggle_on", "checkbox", "check", "slider_track",
                              "slider_fill", "slider_knob", "progress_track", "progress_fill", "icon_coin",
                              "icon_badge", "medal_gold", "medal_silver", "medal_bronze"})
            out.emplace_back(p);
        return out;
    }();
    return pieces;
}

const std::vector<std::string>& UIKit::ButtonStyles() {
    static const std::vector<std::string> styles = [] {
        std::vector<std::string> out;
        for (const ButtonColors& b : kButtonColors) out.emplace_back(b.style);
        return out;
    }();
    return styles;
}

// Builds the path without checking the style. For "red" and Pressed it ends in
// "button/red_pressed"; the normal state has no suffix.
std::string UIKit::ButtonSprite(std::string_view style, ButtonState state) {
    std::string path = std::string(SpritePrefix) + "button/" + std::string(style);
    if (state == ButtonState::Pressed) path += "_pressed";
    if (state == ButtonState::Disabled) path += "_disabled";
    return path;
}

SpriteCanvas UIKit::Showcase(int width) {
    struct Swatch {
        const char* name;
        std::uint32_t rgba;
    };
    static constexpr Swatch kSwatches[] = {
        {"Night", Palette::Night},         {"Panel", Palette::Panel},   {"PanelEdge", Palette::PanelEdge},
        {"Surface", Palette::Surface},     {"Text", Palette::Text},     {"TextSoft", Palette::TextSoft},
        {"TextMuted", Palette::TextMuted}, {"Green", Palette::Green},   {"Blue", Palette::Blue},
        {"Orange", Palette::Orange},       {"Red", Palette::Red},       {"Grey", Palette::Grey},
        {"Gold", Palette::Gold},           {"Silver", Palette::Silver}, {"Bronze", Palette::Bronze},
        {"TextDark", Palette::TextDark},
    };
    const std::vector<std::string>& pieces = Pieces();
    constexpr int columns = 6, cellH = 176, header = 80, swatchH = 96, sizesH = 130;
    const int cellW = width / columns;
    // Rounds up so a partly filled last row still gets its space: 35 pieces in 6 columns need 6
    // rows, which makes the sheet 1458 pixels high.
    const int rows = static_cast<int>((pieces.size() + columns - 1) / columns);
    const int height = header + rows * cellH + swatchH * 2 + sizesH;
    SpriteCanvas c(width, height, Of(Palette::Night));
    c.DrawText("Vermio UI kit", {width / 2.0f, height - header / 2.0f}, TextSize::Title, Of(Palette::Gold),
               Engine::FontStyle::Bold);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        // With y pointing up, the first row has to be counted down from the top edge. The last row
        // then ends exactly above the swatches and text sizes.
        const float x0 = static_cast<float>(col * cellW), y0 = static_cast<float>(height - header - (row + 1) * cellH);
        c.FillRoundedRect({x0 + 6, y0 + 6, cellW - 12.0f, cellH - 12.0f}, 16, Of(0x1B2438FF));
        // Fit the piece at its natural size (or smaller) into the cell, above its name.
        std::optional<Drawing> probe = Draw(pieces[i], 1);
        // The factor never exceeds 1, so small pieces are not enlarged. The message box frame is
        // 176 high and gets at most 110 / 176 = 0.625.
        const float fit = std::min({1.0f, (cellW - 30.0f) / probe->canvas.width(), 110.0f / probe->canvas.height()});
        // A piece that is too large is painted again at the smaller scale instead of being
        // resampled. Otherwise the probe is moved from and must not be used after this line.
        std::optional<Drawing> d = fit < 1 ? Draw(pieces[i], fit) : std::move(probe);
        const Vector2 at{x0 + (cellW - d->canvas.width()) / 2.0f, y0 + 40 + (118 - d->canvas.height()) / 2.0f};
        c.Draw(d->canvas, at);
        c.DrawText(std::string(SpritePrefix) + pieces[i], {x0 + cellW / 2.0f, y0 + 24}, 16, Of(Palette::TextSoft));
    }
    // Palette: two rows of swatches with their names.
    const int perRow = 8;
    const int swatchW = width / perRow;
    for (std::size_t i = 0; i < std::size(kSwatches); ++i) {
        const int col = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
        // Row 0 is the upper one, at y = 226, and row 1 starts at 130, right above the text sizes.
        // The sheet reserves two rows of 8, which the 16 swatches fill; a 17th would land on the
        // text sizes.
        const float x0 = static_cast<float>(col * swatchW), y0 = static_cast<float>(sizesH + (1 - row) * swatchH);
        c.FillRoundedRect({x0 + 14, y0 + 34, swatchW - 28.0f, 52}, 12, Of(kSwatches[i].rgba));
        c.StrokeRoundedRect({x0 + 14, y0 + 34, swatchW - 28.0f, 52}, 12, 2, Of(Palette::PanelEdge));
        c.DrawText(kSwatches[i].name, {x0 + swatchW / 2.0f, y0 + 18}, 15, Of(Palette::TextSoft));
    }
    // Text sizes, smallest to largest.
    const std::pair<const char*, int> sizes[] = {{"Small", TextSize::Small},     {"Caption", TextSize::Caption},
                                                 {"Body", TextSize::Body},       {"Button", TextSize::Button},
                                                 {"Heading", TextSize::Heading}, {"Title", TextSize::Title},
                                                 {"Display", TextSize::Display}};
    const float step = width / static_cast<float>(std::size(sizes));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // The half step puts each sample in the middle of its own column.
        const float cx = step * (static_cast<float>(i) + 0.5f);
        c.DrawText("Aa 蛇", {cx, 74}, static_cast<float>(sizes[i].second), Of(Palette::Text), Engine::FontStyle::Bold);
        c.DrawText(std::string(sizes[i].first) + " " + std::to_string(sizes[i].second), {cx, 18}, 15,
                   Of(Palette::TextMuted));
    }
    return c;
}

// Has to run before layouts that name these components or sprites under the prefix are loaded,
// since the lookups go through what is registered here.
void UIKit::Install() {
    // Registering again replaces the same functions: harmless after a test cleared them.
    Engine::Layout::InstallLoader();
    Engine::Resources::RegisterSpriteGenerator(
        SpritePrefix, [](std::string_view path) -> std::shared_ptr<Engine::Sprite> {
            // Cuts the prefix and then the scale. The piece is only a view into path, so it must
            // not outlive this call.
            const auto [piece, scale] = SplitScale(path.substr(std::string_view(SpritePrefix).size()));
            auto sprite = Make(piece, scale);
            // Make names the sprite after the bare piece; this puts back the requested path with
            // its scale suffix, so "icon_coin@2" and "icon_coin" keep different names.
            if (sprite) sprite->name = std::string(path);
            return sprite;
        });
    Engine::Layout::RegisterComponent("KitButton",
                                      [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
                                          auto* k = go->AddComponent<KitButton>();
                                          // Setting the style after the component was added is
                                          // early enough, because Awake does not read it; Apply
                                          // does, first called from LateUpdate.
                                          k->style = p.GetString("style", "green");
                                          return k;
                                      });
    Tarn::UI::Framework::RegisterUIComponents();
    Engine::Layout::RegisterComponent<UIMsgBox>("UIMsgBox");
    Engine::Layout::RegisterComponent("LocalizationText",
                                      [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
                                          auto* c = go->AddComponent<LocalizationText>();
                                          c->key = p.GetString("key", " ");
                                          return c;
                                      });
    Engine::Layout::RegisterComponent("LocalizationPic",
                                      [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
                                          auto* c = go->AddComponent<LocalizationPic>();
                                          c->key = p.GetString("key", " ");
                                          return c;
                                      });
}

// ---- KitButton --------------------------------------------------------------------------------

void KitButton::Awake() {
    m_button = GetComponent<Engine::Button>();
    m_image = GetComponent<Engine::Image>();
    // Turns off the button's own transition, which would otherwise compete with the sprites that
    // Apply sets.
    if (m_button) m_button->transition = Engine::Selectable::Transition::None;
}

void KitButton::LateUpdate() {
    if (!m_button) return;
    // The state is polled each frame, and disabled wins over pressed. m_applied forces the first
    // Apply even when the button's state already equals the initial m_state.
    const ButtonState now = !m_button->IsInteractable() ? ButtonState::Disabled
                            : m_button->isPressed()     ? ButtonState::Pressed
                                                        : ButtonState::Normal;
    if (!m_applied || now != m_state) Apply(now);
}

void KitButton::Apply(ButtonState state) {
    m_state = state;
    m_applied = true;
    if (m_image) {
        // If no sprite is found the image stays as it is, and the load is not tried again until
        // the state changes, because m_state and m_applied are already set.
        if (Engine::Sprite* s = Engine::Resources::LoadSprite(UIKit::ButtonSprite(style, state))) {
            m_image->SetSprite(s);
            // Sliced drawing makes the sprite's border count, so the corners and the lip keep
            // their shape at other button sizes.
            m_image->type = Engine::Image::Type::Sliced;
        }
    }
    // The caption follows the face down while pressed.
    const float shift = state == ButtonState::Pressed ? -5.0f : 0.0f;
    // Only the difference to the last shift is added: -5 on pressing and +5 on leaving that state.
    // Each direct child with a RectTransform thus returns to its own position, and moves made by
    // other code in between are kept.
    if (shift != m_labelShift) {
        for (std::size_t i = 0; i < transform()->childCount(); ++i) {
            auto* rt = transform()->GetChild(i)->gameObject()->GetComponent<Engine::RectTransform>();
            if (rt) rt->SetAnchoredPosition(rt->anchoredPosition() + Vector2{0, shift - m_labelShift});
        }
        m_labelShift = shift;
    }
}

}  // namespace Vermio::UI::Common
