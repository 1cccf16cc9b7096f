/*
 * Draws the single-player pictures in code instead of reading image files. Register hands both
 * path prefixes to the resource system; a request then reaches Make, which strips the prefix and
 * passes the rest to KillPicture or Piece. KillPicture looks the name up in two tables of looks
 * and paints a ribbon, while Piece compares names one by one and draws each shape itself. An
 * unknown name gives a null sprite at every level.
 */
#include "ui/PVE/PVESprites.h"

#include <array>
#include <cmath>
#include <string>

#include "Engine/Resources.h"
#include "Engine/SpriteFactory.h"
#include "ui/Common/UIKit.h"

namespace Vermio::UI::PVE {

using Common::Palette::Of;
using Engine::Color;
using Engine::SpriteCanvas;
using Engine::Vector2;

namespace {

// One row serves both languages. The entry must equal the name in KillAnnouncement's tables
// without its "_cn" or "_en", otherwise the lookup in KillPicture fails.
struct TitleLook {
    std::string_view entry;   // without the language suffix
    std::string_view cn, en;  // the words on the picture
    std::uint32_t from, to;   // ribbon gradient
};

// Streak titles: the colours climb from green through blue and purple to gold as the streak grows.
constexpr std::array<TitleLook, 9> TITLE_LOOKS = {{
    {"tcs_fj_js_yx", "第一滴血", "FIRST BLOOD", 0xE0483EFF, 0x8E1B1BFF},
    {"tcs_fj_js_dsts", "大杀特杀", "KILLING SPREE", 0x3FD16BFF, 0x1C7F3DFF},
    {"tcs_fj_js_zzbs", "主宰比赛", "DOMINATING", 0x3E9BFFFF, 0x1F55B5FF},
    {"tcs_fj_js_srrm", "杀人如麻", "MEGA KILL", 0x2FC6D8FF, 0x167A8CFF},
    {"tcs_fj_js_wrnd", "无人能挡", "UNSTOPPABLE", 0x8E6BFFFF, 0x4C2DB8FF},
    {"tcs_fj_js_btsl", "变态杀戮", "WICKED SICK", 0xC75BFFFF, 0x7321A8FF},
    {"tcs_fj_js_ygsl", "妖怪般的杀戮", "MONSTER KILL", 0xFF5BA8FF, 0xA82163FF},
    {"tcs_fj_js_rtsb", "如同神一般", "GODLIKE", 0xFFA53AFF, 0xC2571AFF},
    {"tcs_fj_js_csl", "超神", "LEGENDARY", 0xFFD54AFF, 0xE59A1CFF},
}};

// Kept apart from the titles because these ribbons are drawn smaller, 340 by 84 instead of 520 by
// 112.
constexpr std::array<TitleLook, 4> STREAK_LOOKS = {{
    {"tcs_fj_js_ssz", "连杀", "KILL", 0xFFFFFFFF, 0xC9D4EAFF},
    {"tcs_fj_js_ss02z", "双杀", "DOUBLE KILL", 0x3FD16BFF, 0x22964AFF},
    {"tcs_fj_js_ss03z", "三杀", "TRIPLE KILL", 0x3E9BFFFF, 0x1F66C9FF},
    {"tcs_fj_js_ss04z", "四杀", "QUADRA KILL", 0xFFA53AFF, 0xD9731AFF},
}};

// A ribbon with pointed ends, the words outlined on it.
std::shared_ptr<Engine::Sprite> Ribbon(const TitleLook& look, bool chinese, int w, int h, float textSize) {
    SpriteCanvas c(w, h);
    // The inset m shapes the ends: at h = 112 it is about 20, so the straight edges run from x =
    // 40 to x = w - 40 while the tips touch the sides at half height.
    const float m = h * 0.18f;
    const std::array<Vector2, 6> shape = {Vector2{0, h * 0.5f},         Vector2{m * 2, m},
                                          Vector2{w - m * 2.0f, m},     Vector2{static_cast<float>(w), h * 0.5f},
                                          Vector2{w - m * 2.0f, h - m}, Vector2{m * 2, h - m}};
    // The flat fill lays down the shape first; the gradient is blended atop it and so colours only
    // what is already covered, leaving the corners transparent. The words come last so that the
    // stripes and the ribbon's outline do not run over them.
    c.FillPolygon(shape, Of(look.from));
    c.LinearGradient({0, 0, static_cast<float>(w), static_cast<float>(h)}, Of(look.to), Of(look.from), 90,
                     Engine::Blend::Atop);
    c.Stripes(30, 22, 6, Color{1, 1, 1, 0.08f});
    c.Outline(3, Color{1, 1, 1, 0.85f});
    c.Shadow({0, -4}, 6, Color{0, 0, 0, 0.45f});
    c.DrawText(chinese ? look.cn : look.en, {w * 0.5f, h * 0.5f}, textSize, Color::white(), Engine::FontStyle::Bold, 3,
               Color{0, 0, 0, 0.75f});
    return c.ToSprite();
}

std::shared_ptr<Engine::Sprite> KillPicture(std::string_view name) {
    const bool chinese = name.ends_with("_cn");
    if (!chinese && !name.ends_with("_en")) return nullptr;
    // Both suffixes are three bytes long, and the checks above guarantee that they are there:
    // "tcs_fj_js_ss02z_cn" becomes "tcs_fj_js_ss02z".
    const std::string_view entry = name.substr(0, name.size() - 3);
    // The Chinese words have fewer characters than the English ones, so they fit at a larger text
    // size.
    for (const TitleLook& t : TITLE_LOOKS)
        if (t.entry == entry) return Ribbon(t, chinese, 520, 112, chinese ? 56 : 46);
    for (const TitleLook& t : STREAK_LOOKS)
        if (t.entry == entry) return Ribbon(t, chinese, 340, 84, chinese ? 44 : 34);
    return nullptr;
}

std::shared_ptr<Engine::Sprite> Piece(std::string_view name) {
    if (name == "tcs_fj_pm01") return Common::UIKit::Make("medal_gold");
    if (name == "tcs_fj_pm02") return Common::UIKit::Make("medal_silver");
    if (name == "tcs_fj_pm03") return Common::UIKit::Make("medal_bronze");
    if (name == "minimap") {
        SpriteCanvas c(160, 160);
        c.FillRoundedRect({0, 0, 160, 160}, 14, Color{0.04f, 0.06f, 0.1f, 0.55f});
        // Lines at 40, 80 and 120 divide the square into 4 by 4 cells; they stop 6 short of the
        // edge to stay inside the frame.
        for (int i = 1; i < 4; ++i) {
            const float p = 40.0f * static_cast<float>(i);
            c.DrawLine({p, 6}, {p, 154}, 1, Color{1, 1, 1, 0.08f});
            c.DrawLine({6, p}, {154, p}, 1, Color{1, 1, 1, 0.08f});
        }
        c.StrokeRoundedRect({1, 1, 158, 158}, 14, 2, Color{1, 1, 1, 0.45f});
        // The border of 16 exceeds the corner radius of 14, so the corners keep their shape when
        // the middle is stretched.
        return c.ToSprite(100, {0.5f, 0.5f}, Engine::SpriteBorder{16, 16, 16, 16});
    }
    if (name == "dot") return Engine::SpriteFactory::Circle(16, Color::white(), Color{0, 0, 0, 0.6f}, 2);
    if (name == "dot_me") {  // an arrow pointing up: it turns with the head
        SpriteCanvas c(24, 24);
        // The canvas has y growing upward: the tip is at y = 23, the tail corners are at y = 2,
        // and the point at y = 7 cuts the notch between them.
        const std::array<Vector2, 4> arrow = {Vector2{12, 23}, Vector2{22, 2}, Vector2{12, 7}, Vector2{2, 2}};
        c.FillPolygon(arrow, Of(Common::Palette::Green));
        c.Outline(1.5f, Color{0, 0, 0, 0.7f});
        return c.ToSprite();
    }
    if (name == "ring") return Engine::SpriteFactory::Ring(72, 7, Color::white());
    if (name == "ring_bg") return Engine::SpriteFactory::Circle(72, Color{0.04f, 0.06f, 0.1f, 0.6f});
    if (name == "pause") {
        SpriteCanvas c(64, 64);
        c.FillCircle({32, 32}, 30, Color{0.04f, 0.06f, 0.1f, 0.6f});
        c.StrokeCircle({32, 32}, 29, 2, Color{1, 1, 1, 0.7f});
        // The bars span x 21 to 29 and 35 to 43, which puts them evenly around the centre at 32.
        c.FillRoundedRect({21, 18, 8, 28}, 2, Color::white());
        c.FillRoundedRect({35, 18, 8, 28}, 2, Color::white());
        return c.ToSprite();
    }
    if (name == "icon_best") {
        SpriteCanvas c(40, 40);
        c.FillStar({20, 21}, 18, 8, 5, Of(Common::Palette::Gold));
        c.Outline(1.5f, Of(Common::Palette::GoldDark));
        return c.ToSprite();
    }
    if (name == "icon_length") {
        SpriteCanvas c(40, 40);
        const std::array<Vector2, 4> body = {Vector2{8, 10}, Vector2{16, 16}, Vector2{24, 22}, Vector2{32, 28}};
        // The centres lie 10 apart and the radii grow from 6.5 to 8.3, so the circles overlap into
        // one body that thickens toward the head. The eye is drawn afterwards, on the last circle.
        for (std::size_t i = 0; i < body.size(); ++i)
            c.FillCircle(body[i], 6.5f + static_cast<float>(i) * 0.6f, Of(Common::Palette::Green));
        c.FillCircle({33, 29}, 2, Of(Common::Palette::TextDark));
        return c.ToSprite();
    }
    if (name == "icon_kill") {
        SpriteCanvas c(40, 40);
        c.DrawLine({8, 8}, {32, 32}, 5, Of(Common::Palette::Red));
        c.DrawLine({8, 32}, {32, 8}, 5, Of(Common::Palette::Red));
        c.StrokeCircle({20, 20}, 17, 2.5f, Of(Common::Palette::Red));
        return c.ToSprite();
    }
    if (name == "icon_time") {
        SpriteCanvas c(40, 40);
        c.FillCircle({20, 20}, 17, Color::white());
        c.StrokeCircle({20, 20}, 17, 3, Of(Common::Palette::Blue));
        // One hand points straight up and the other to the lower right, so the clock reads about
        // four.
        c.DrawLine({20, 20}, {20, 31}, 3, Of(Common::Palette::TextDark));
        c.DrawLine({20, 20}, {28, 16}, 3, Of(Common::Palette::TextDark));
        return c.ToSprite();
    }
    if (name == "feed_bg") {
        SpriteCanvas c(64, 40);
        c.FillRoundedRect({0, 0, 64, 40}, 18, Color{0.04f, 0.06f, 0.1f, 0.6f});
        // The borders are at least the corner radius of 18, so the strip can widen for long names
        // without distorting its round ends.
        return c.ToSprite(100, {0.5f, 0.5f}, Engine::SpriteBorder{20, 18, 20, 18});
    }
    if (name == "feed_kill") {  // a blade between the killer and the killed
        SpriteCanvas c(44, 28);
        const std::array<Vector2, 4> blade = {Vector2{4, 14}, Vector2{28, 18}, Vector2{40, 14}, Vector2{28, 10}};
        c.FillPolygon(blade, Color::white());
        c.FillRect({10, 8, 3, 12}, Of(Common::Palette::Gold));
        return c.ToSprite();
    }
    if (name == "burst_glow") {
        SpriteCanvas c(256, 256);
        c.RadialGradient({128, 128}, 128, Color{1, 0.86f, 0.35f, 0.85f}, Color{1, 0.6f, 0.2f, 0});
        // Twelve rays 30 degrees apart make the full turn. Their length of 124 from the centre at
        // 128 ends them 4 short of the picture's edge.
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 30.0f * 3.14159265f / 180.0f;
            c.DrawLine({128, 128}, {128 + std::cos(a) * 124, 128 + std::sin(a) * 124}, 5, Color{1, 1, 1, 0.18f});
        }
        return c.ToSprite();
    }
    if (name == "burst_wing") {  // one feathered wing, pointing left; the right one is mirrored
        SpriteCanvas c(180, 100);
        // Before the tilt each feather ends at x = 180, the side toward the title, because its
        // centre lies half its length from there. The first is 170 long and starts at x = 10; the
        // last is 92 long, starts at x = 88 and is fainter.
        for (int i = 0; i < 4; ++i) {
            const float y = 18.0f + static_cast<float>(i) * 18.0f;
            const float len = 170.0f - static_cast<float>(i) * 26.0f;
            c.FillEllipse({180 - len * 0.5f, y + 14}, {len * 0.5f, 12}, Color{1, 0.92f, 0.6f, 0.9f - 0.12f * i}, 8);
        }
        c.Outline(2, Color{0.9f, 0.6f, 0.15f, 0.9f});
        return c.ToSprite();
    }
    if (name == "burst_spark") {
        SpriteCanvas c(48, 48);
        c.FillStar({24, 24}, 22, 6, 4, Color::white());
        return c.ToSprite();
    }
    return nullptr;
}

}  // namespace

// Expects the full path: "ui/Textures/Kill/tcs_fj_js_csl_en" leaves "tcs_fj_js_csl_en", which
// becomes the English "LEGENDARY" ribbon.
std::shared_ptr<Engine::Sprite> PVESprites::Make(std::string_view path) {
    if (path.starts_with(KILL_PREFIX)) return KillPicture(path.substr(std::string_view(KILL_PREFIX).size()));
    if (path.starts_with(PVE_PREFIX)) return Piece(path.substr(std::string_view(PVE_PREFIX).size()));
    return nullptr;
}

// Both generators share Make, which tests the prefix again, so a new prefix must be added there as
// well as here.
void PVESprites::Register() {
    Engine::Resources::RegisterSpriteGenerator(KILL_PREFIX, [](std::string_view p) { return Make(p); });
    Engine::Resources::RegisterSpriteGenerator(PVE_PREFIX, [](std::string_view p) { return Make(p); });
}

}  // namespace Vermio::UI::PVE
