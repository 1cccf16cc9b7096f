/*
 * Draws the arena's pictures in code, on demand. Register ties path prefixes to generators; a
 * generator takes the skin, food or tool number out of the requested path, refuses what it cannot
 * read or what is out of range by returning nullptr, and calls the matching Draw function, which
 * paints on a SpriteCanvas and converts it to a sprite with a scale in pixels per world unit. The
 * skin pictures also depend on one shared skin table, loaded at first use or put in place with
 * SetSkinTable. No drawing uses random numbers, so the same request with the same table gives the
 * same picture.
 */
#include "view/ArenaSprites.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "Engine/Resources.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteFactory.h"

namespace Vermio::Game::View::ArenaSprites {

using Data::SkinLook;
using Data::SkinPattern;
using Engine::Blend;
using Engine::Color;
using Engine::SpriteCanvas;
using Engine::Vector2;

namespace {

// ---- colours --------------------------------------------------------------------------------

Color Rgb(std::uint32_t rgb, float a = 1) {
    // The colour is packed as 0xRRGGBB and bits above the low 24 are ignored: 0xFF8A3D gives 1,
    // 0.541 and 0.239.
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

// Replaces the alpha instead of multiplying it.
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// f < 1 darkens toward black, f > 1 lightens toward white.
Color Shade(Color c, float f) {
    // With f = 0.5 a channel of 0.8 drops to 0.4. With f = 1.5 a channel of 0.2 moves half of the
    // way to 1 and becomes 0.6; from f = 2 on the result is white. Alpha is kept.
    if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
    const float t = std::min(f - 1, 1.0f);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// Takes any finite hue in degrees: the inner fmod can be negative, so 360 is added and the
// remainder taken again, and -30 becomes 330. That makes h 5.5, which lands in the default branch;
// h stays below 6. BodyColor relies on this wrap, because its hues run past 360 and HueOf can
// return negative ones.
Color Hsv(float hueDeg, float s, float v, float a = 1) {
    const float h = std::fmod(std::fmod(hueDeg, 360.0f) + 360.0f, 360.0f) / 60.0f;
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, a};
}

// Ranges from -60 to 300 and is not wrapped: red 1, green 0, blue 0.5 gives -30, which Hsv reads
// as 330. A grey has no hue and returns 0, which also avoids dividing by zero.
float HueOf(Color c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    if (d <= 0) return 0;
    float h = mx == c.r ? std::fmod((c.g - c.b) / d, 6.0f) : (mx == c.g ? (c.b - c.r) / d + 2 : (c.r - c.g) / d + 4);
    return h * 60.0f;
}

// A small deterministic hash for spot placement: the same skin always looks the same.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b) {
    // Unsigned arithmetic wraps by definition, so the result does not depend on the platform.
    // Changing a constant here moves the spots of the Spots skins and the bubbles of the sea tile.
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
// Uses the low 16 bits and includes both ends, 0 and 1. Callers shift the hash first to draw
// several values from one number.
float Unit(std::uint32_t h) { return static_cast<float>(h & 0xFFFF) / 65535.0f; }

// The whole text must be a number: "12a", an empty string and a value too large for int give
// nullopt. "-3" does parse, so callers check the range themselves.
std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    if (s.empty()) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// ---- the skin table ---------------------------------------------------------------------------

struct SkinTableHolder {
    Data::GetSkinConfig table;
    // Becomes true at the first attempt, even if no table text was found.
    bool loaded = false;
};
// A local static is constructed at the first call, so the table can be used during the start-up of
// other static objects.
SkinTableHolder& Holder() {
    static SkinTableHolder holder;
    return holder;
}

// Sizes used when the table has no row for a skin.
constexpr int DEFAULT_HEAD_SIZE = 30, DEFAULT_BODY_SIZE = 28, DEFAULT_TAIL_SIZE = 24, DEFAULT_BODY_NUM = 4;

// Returns a copy, because the record for a skin without a row is made up here and belongs to no
// table.
Data::SkinData SkinRecord(int skinId) {
    const auto& table = SkinTable();
    if (table.HasSkin(skinId)) return table.getSkinDataById(skinId);
    Data::SkinData d;
    d.id = skinId;
    d.headSize = DEFAULT_HEAD_SIZE;
    d.bodySize = DEFAULT_BODY_SIZE;
    d.tailSize = DEFAULT_TAIL_SIZE;
    d.bodyNum = DEFAULT_BODY_NUM;
    return d;
}

// ---- skins ------------------------------------------------------------------------------------

constexpr int SKIN_PX = 128;
constexpr float SKIN_R = 58;  // picture radius in pixels: the hit radius in world units
// A radius of 58 around the centre of a 128 pixel canvas leaves 6 pixels on each side, room for
// the 2.5 pixel outline.
const Vector2 SKIN_CENTER{SKIN_PX / 2.0f, SKIN_PX / 2.0f};

// The base colour of body picture k. Patterns other than Bands, Gradient and Rainbow use color1
// here and get their second colour from PaintPattern.
Color BodyColor(const SkinLook& look, int k, int bodyNum) {
    const Color c1 = Rgb(look.color1), c2 = Rgb(look.color2);
    switch (look.pattern) {
        case SkinPattern::Bands: return k % 2 == 0 ? c1 : c2;
        case SkinPattern::Gradient: {
            // Ping-pong so that the wrap from the last picture to the first stays smooth.
            const int n = std::max(bodyNum, 2);
            // With four pictures t runs 0, 0.5, 1, 0.5 and then starts again at 0.
            const float t = 1 - std::fabs(2.0f * static_cast<float>(k % n) / static_cast<float>(n) - 1);
            return Color::Lerp(c1, c2, t);
        }
        // Takes just the hue of color1; saturation and value are fixed. The wheel is divided by at
        // least 6, so four pictures step by 60 degrees and show part of it, while twelve step by
        // 30 and go all the way round.
        case SkinPattern::Rainbow:
            return Hsv(HueOf(c1) + static_cast<float>(k) * 360.0f / static_cast<float>(std::max(bodyNum, 6)), 0.75f,
                       0.95f);
        default: return c1;
    }
}

// The pattern painted over a filled disc (or the tail's drop) of radius R around c.
void PaintPattern(SpriteCanvas& cv, const SkinLook& look, int skinId, int k, Vector2 c, float R) {
    // The base shape has to be on the canvas already, since this adds color2 on top of it. Sizes
    // are fractions of R, so the smaller tail gets a smaller pattern.
    const Color c2 = Rgb(look.color2);
    switch (look.pattern) {
        case SkinPattern::Stripes: cv.Stripes(0, R * 0.55f, R * 0.16f, c2); break;
        case SkinPattern::Dots: cv.Dots(R * 0.5f, R * 0.11f, c2, Blend::Atop, {c.x, c.y + R * 0.25f}); break;
        // Two sets of stripes at right angles make the checks.
        case SkinPattern::Checker:
            cv.Stripes(45, R * 0.62f, R * 0.2f, c2);
            cv.Stripes(135, R * 0.62f, R * 0.2f, c2);
            break;
        case SkinPattern::Zigzag: {
            // A zigzag band across the body, kept inside the disc.
            const float w = R * 0.16f, amp = R * 0.18f;
            Vector2 prev{c.x - R * 0.78f, c.y};
            for (int i = 1; i <= 6; ++i) {
                // Six pieces, each 0.26 R wide, run from 0.78 R left of the centre to 0.78 R right
                // of it. The first point is at centre height, then odd points lie above it and
                // even ones below.
                const Vector2 next{c.x - R * 0.78f + R * 1.56f * static_cast<float>(i) / 6.0f,
                                   c.y + (i % 2 ? amp : -amp)};
                cv.DrawLine(prev, next, w, c2);
                prev = next;
            }
            break;
        }
        case SkinPattern::Scales:
            for (int row = -2; row <= 2; ++row)
                for (int col = -2; col <= 2; ++col) {
                    const float s = R * 0.36f, r = R * 0.2f;
                    // Odd rows shift by half a column so the rings overlap like scales. For row -1
                    // the remainder is -1, which still counts as true, so negative rows shift too.
                    const Vector2 p{c.x + (static_cast<float>(col) + (row % 2 ? 0.5f : 0.0f)) * s,
                                    c.y + static_cast<float>(row) * s * 0.8f};
                    // Skips rings that would cross the edge. With R = 58 a ring has radius 11.6,
                    // so its centre must lie within 43.4 of c: row 0, column 2 at 41.76 is drawn,
                    // row 2, column 2 at about 53.5 is not.
                    if (Vector2::Distance(p, c) + r + 3 < R) cv.StrokeCircle(p, r, R * 0.05f, c2);
                }
            break;
        case SkinPattern::Spots:
            for (int i = 0; i < 4; ++i) {
                // The seed differs for each picture of a skin while k stays below 16; from there
                // on it would repeat the next skin's seeds. The head and the first body picture
                // both use k = 0 and share a layout.
                const std::uint32_t h = Mix(static_cast<std::uint32_t>(skinId * 16 + k), static_cast<std::uint32_t>(i));
                // A spot's centre is at most 0.5 R out and its longer half-axis at most 0.286 R,
                // so it ends within 0.786 R and stays on the disc.
                const float ang = Unit(h) * 6.2831853f, dist = Unit(h >> 16) * R * 0.5f;
                const float rs = R * (0.12f + 0.1f * Unit(h >> 8));
                cv.FillEllipse({c.x + std::cos(ang) * dist, c.y + std::sin(ang) * dist}, {rs * 1.3f, rs}, c2,
                               Unit(h >> 4) * 180.0f);
            }
            break;
        // A faint ring at 35 percent alpha, so color2 still shows on a solid skin.
        case SkinPattern::Solid: cv.FillRing(c, R * 0.62f, R * 0.5f, WithAlpha(c2, 0.35f)); break;
        default: break;  // bands, gradient and rainbow are colour runs over the pictures
    }
}

// Runs after the pattern so that the light and the dark rim cover it too. Atop blending keeps both
// gradients on what is already painted; the outline comes last, in the base colour at half
// brightness.
void Shading(SpriteCanvas& cv, Vector2 c, float R, Color base) {
    cv.RadialGradient({c.x - R * 0.3f, c.y + R * 0.35f}, R * 1.25f, Color{1, 1, 1, 0.4f}, Color{1, 1, 1, 0},
                      Blend::Atop);
    cv.RadialGradient(c, R, Color{0, 0, 0, 0}, Color{0, 0, 0, 0.28f}, Blend::Atop);
    cv.Outline(2.5f, Shade(base, 0.5f));
}

void PaintEyes(SpriteCanvas& cv, const SkinLook& look, Vector2 c, float R) {
    // The third colour of the look is used for the eye rings and the nostrils.
    const Color ring = Rgb(look.color3);
    // The pupil sits 0.08 R forward of the eye's centre, toward +y, which is the front of the
    // head. The glint is shifted to the same side in both eyes rather than mirrored, as if lit
    // from one direction.
    for (const float side : {-1.0f, 1.0f}) {
        const Vector2 eye{c.x + side * R * 0.4f, c.y + R * 0.3f};
        cv.FillCircle(eye, R * 0.27f, Color::white());
        cv.StrokeCircle(eye, R * 0.27f, 2.5f, ring);
        cv.FillCircle({eye.x, eye.y + R * 0.08f}, R * 0.14f, Color{0.05f, 0.05f, 0.08f, 1});
        cv.FillCircle({eye.x - R * 0.04f, eye.y + R * 0.14f}, R * 0.045f, Color::white());
    }
    // Nostrils at the front edge.
    for (const float side : {-1.0f, 1.0f})
        cv.FillCircle({c.x + side * R * 0.13f, c.y + R * 0.78f}, R * 0.05f, WithAlpha(ring, 0.8f));
}

// ---- food -------------------------------------------------------------------------------------

constexpr int FOOD_PX = 64;

// Places the corners evenly on a circle of radius r, the first at rotDeg. Four sides at 90 degrees
// stand on a corner; six at 0 have flat edges at top and bottom.
void ShapePolygon(SpriteCanvas& cv, Vector2 c, float r, int sides, float rotDeg, Color color) {
    std::array<Vector2, 12> pts{};
    // The corner array holds 12 points, so a larger count must be cut down before the loop writes
    // to it. Fewer than 3 corners would enclose nothing.
    sides = std::clamp(sides, 3, 12);
    for (int i = 0; i < sides; ++i) {
        const float a = (rotDeg + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * 0.017453292f;
        pts[static_cast<std::size_t>(i)] = {c.x + std::cos(a) * r, c.y + std::sin(a) * r};
    }
    cv.FillPolygon(std::span<const Vector2>(pts.data(), static_cast<std::size_t>(sides)), color);
}

// Fades to the same colour at alpha 0, so the hue does not shift toward black on the way out.
void Glow(SpriteCanvas& cv, Vector2 c, float r, Color color) {
    cv.RadialGradient(c, r, WithAlpha(color, 0.55f), WithAlpha(color, 0.0f));
}

// ---- backgrounds ------------------------------------------------------------------------------

// Flat-top hexagons: 8 columns 32 px apart and 5 rows 37 px apart tile 256 x 185 pixels.
constexpr int HEX_W = 256, HEX_H = 185;

}  // namespace

// ---- table --------------------------------------------------------------------------------------

const Data::GetSkinConfig& SkinTable() {
    SkinTableHolder& h = Holder();
    if (!h.loaded) {
        // Set before loading, so a missing table file is looked for once and not at each call. The
        // table then stays empty and SkinRecord supplies the sizes.
        h.loaded = true;
        if (auto text = Engine::Resources::LoadText(Data::SKIN_TABLE_PATH)) h.table.LoadFromAsset(*text);
    }
    return h.table;
}

// Copies the table and marks it loaded, so the file is not read over it later. Sprites already
// drawn and prefabs already registered do not change, so call it before ArenaPrefabs::Register.
void SetSkinTable(const Data::GetSkinConfig& table) {
    Holder().table = table;
    Holder().loaded = true;
}

// ---- paths ----------------------------------------------------------------------------------------

std::string HeadPath(int skinId) { return "snake/Textures/" + std::to_string(skinId) + "/bodyt"; }
// k counts from 0 but the name counts from 1, after a fixed 0: k = 3 gives "body04" and k = 9
// gives "body010". SkinFromPath reads all the trailing digits and undoes the offset.
std::string BodyPath(int skinId, int k) {
    return "snake/Textures/" + std::to_string(skinId) + "/body0" + std::to_string(k + 1);
}
std::string TailPath(int skinId) { return "snake/Textures/" + std::to_string(skinId) + "/tail"; }
std::string FoodPath(int n) { return "food/Textures/food_" + std::to_string(n); }
// Types run from 2 to 6, so type 4 takes index 2 and gives "tool_mul". Other types give an empty
// path. The order has to agree with the cases of DrawTool.
std::string ToolPath(int foodType) {
    static constexpr std::array<std::string_view, 5> names = {"magnet", "magnifier", "mul", "speedUp", "coin"};
    if (foodType < 2 || foodType > 6) return {};
    return "food/Textures/tool_" + std::string(names[static_cast<std::size_t>(foodType - 2)]);
}

// ---- pictures -------------------------------------------------------------------------------------

std::shared_ptr<Engine::Sprite> DrawSkin(int skinId, SkinPart part, int bodyPicture) {
    // Works for a skin without a table row too, with the default sizes and the look the table
    // returns for that id.
    const Data::SkinData d = SkinRecord(skinId);
    const SkinLook look = SkinTable().getSkinLookById(skinId);
    SpriteCanvas cv(SKIN_PX, SKIN_PX);
    const Vector2 c = SKIN_CENTER;
    const float R = SKIN_R;
    float sizeUnits = 0;
    switch (part) {
        case SkinPart::Head: {
            const Color base = BodyColor(look, 0, d.bodyNum);
            cv.FillEllipse(c, {R * 0.96f, R}, base);
            PaintPattern(cv, look, skinId, 0, c, R);
            Shading(cv, c, R, base);
            // Eyes go on after the shading, or the gradients would tint their whites.
            PaintEyes(cv, look, c, R);
            sizeUnits = static_cast<float>(d.headSize);
            break;
        }
        case SkinPart::Body: {
            // A negative picture number becomes 0. A number past bodyNum is still drawn, as
            // BodyColor's colour runs repeat.
            const int k = std::max(bodyPicture, 0);
            const Color base = BodyColor(look, k, d.bodyNum);
            cv.FillCircle(c, R, base);
            PaintPattern(cv, look, skinId, k, c, R);
            Shading(cv, c, R, base);
            sizeUnits = static_cast<float>(d.bodySize);
            break;
        }
        case SkinPart::Tail: {
            // A drop pointing backwards (-y), the way the tail trails behind.
            const Color base = BodyColor(look, std::max(d.bodyNum - 1, 0), d.bodyNum);
            // The tail continues the colour of the last body picture. Its round part reaches 0.93
            // R forward and the triangle's tip 0.98 R back.
            cv.FillCircle({c.x, c.y + R * 0.15f}, R * 0.78f, base);
            const std::array<Vector2, 3> tip = {Vector2{c.x - R * 0.62f, c.y}, Vector2{c.x + R * 0.62f, c.y},
                                                Vector2{c.x, c.y - R * 0.98f}};
            cv.FillPolygon(tip, base);
            // Passing bodyNum as k gives the tail spots of its own, since body pictures stop at
            // bodyNum - 1. Centre and radius are reduced to fit the drop.
            PaintPattern(cv, look, skinId, d.bodyNum, {c.x, c.y + R * 0.1f}, R * 0.8f);
            Shading(cv, c, R * 0.85f, base);
            sizeUnits = static_cast<float>(d.tailSize);
            break;
        }
    }
    // A size of zero or less would make the scale below infinite or negative.
    if (sizeUnits <= 0) sizeUnits = DEFAULT_BODY_SIZE;
    // Makes the radius R span sizeUnits in the world: a head size of 30 gives 58 / 30, about 1.93
    // pixels per unit. The clear margin comes on top, so the whole 128 pixel canvas spans about 66
    // units.
    auto sprite = cv.ToSprite(R / sizeUnits);
    sprite->name = "skin" + std::to_string(skinId);
    return sprite;
}

std::shared_ptr<Engine::Sprite> DrawFood(int n) {
    // Wraps any number into the range; the second remainder is for negative ones, so with 23
    // pictures -1 becomes 22.
    n = ((n % FOOD_PICTURES) + FOOD_PICTURES) % FOOD_PICTURES;
    SpriteCanvas cv(FOOD_PX, FOOD_PX);
    const Vector2 c{FOOD_PX / 2.0f, FOOD_PX / 2.0f};
    const float R = 22;
    // 23 hues spread around the wheel (stepping by 10 keeps neighbours apart), six shapes.
    const Color col = Hsv(static_cast<float>((n * 10) % FOOD_PICTURES) * 360.0f / FOOD_PICTURES, 0.72f, 1.0f);
    // Painted first so that it lies under the shape. Its radius of 31 just fits the 32 pixels from
    // centre to edge.
    Glow(cv, c, 31, col);
    // Shape and hue both follow from n: with 23 pictures, food 1 is the five-pointed star at 10 *
    // 360 / 23, about 157 degrees.
    switch (n % 6) {
        case 0: cv.FillCircle(c, R * 0.8f, col); break;
        case 1: cv.FillStar(c, R, R * 0.48f, 5, col, 90); break;
        case 2: ShapePolygon(cv, c, R * 0.95f, 4, 90, col); break;
        case 3: ShapePolygon(cv, c, R * 0.85f, 6, 0, col); break;
        case 4:
            // Five petals 72 degrees apart, starting at the top, with a lighter centre painted
            // over the place where they meet.
            for (int i = 0; i < 5; ++i) {
                const float a = (90.0f + 72.0f * static_cast<float>(i)) * 0.017453292f;
                cv.FillCircle({c.x + std::cos(a) * R * 0.45f, c.y + std::sin(a) * R * 0.45f}, R * 0.38f, col);
            }
            cv.FillCircle(c, R * 0.3f, Shade(col, 1.5f));
            break;
        default: cv.FillStar(c, R, R * 0.3f, 8, col, 0); break;
    }
    cv.RadialGradient({c.x - 5, c.y + 6}, R * 0.7f, Color{1, 1, 1, 0.7f}, Color{1, 1, 1, 0}, Blend::Atop);
    // The whole canvas, glow included, spans FOOD_DIAMETER, so the solid shape is smaller than
    // that.
    return cv.ToSprite(FOOD_PX / FOOD_DIAMETER);
}

std::shared_ptr<Engine::Sprite> DrawSeaFood(int n) {
    constexpr int PX = 96;
    SpriteCanvas cv(PX, PX);
    const Vector2 c{PX / 2.0f, PX / 2.0f};
    if (n <= 0 || n > SEA_PICTURES) {
        // A pearl: what sea food shows until its own picture has loaded.
        cv.RadialGradient(c, 30, Color{0.8f, 0.9f, 1, 0.5f}, Color{0.8f, 0.9f, 1, 0});
        cv.FillCircle(c, 18, Color{0.96f, 0.9f, 0.95f, 1});
        cv.RadialGradient({c.x - 5, c.y + 6}, 16, Color{1, 1, 1, 0.9f}, Color{1, 1, 1, 0}, Blend::Atop);
        return cv.ToSprite(PX / SEA_DIAMETER);
    }
    static constexpr std::array<std::array<std::uint32_t, 2>, 3> palettes = {
        {{0xFF8A3D, 0xFFE0B0}, {0x3DD6FF, 0xE0F8FF}, {0xFF5FA8, 0xFFE0F0}}};
    // Each palette covers six pictures and the remainder picks the animal: n = 8 is the second
    // palette with the starfish. Three palettes reach up to n = 18, so a larger SEA_PICTURES needs
    // more rows.
    const auto& pal = palettes[static_cast<std::size_t>((n - 1) / 6)];
    const Color main = Rgb(pal[0]), light = Rgb(pal[1]), dark = Shade(Rgb(pal[0]), 0.45f);
    switch ((n - 1) % 6) {
        case 0: {  // fish
            const std::array<Vector2, 3> tail = {Vector2{c.x - 18, c.y}, Vector2{c.x - 40, c.y + 18},
                                                 Vector2{c.x - 40, c.y - 18}};
            cv.FillPolygon(tail, dark);
            cv.FillEllipse({c.x + 4, c.y}, {28, 18}, main);
            cv.Stripes(90, 14, 4, Shade(main, 0.75f));
            cv.FillCircle({c.x + 18, c.y + 5}, 5, Color::white());
            cv.FillCircle({c.x + 19, c.y + 5}, 2.5f, Color::black());
            break;
        }
        case 1:  // starfish
            cv.FillStar(c, 38, 16, 5, main, 90);
            cv.Dots(9, 1.8f, light);
            break;
        case 2: {  // shell
            cv.FillEllipse({c.x, c.y + 4}, {34, 28}, main);
            for (int i = 0; i < 7; ++i) {
                // Seven ribs fan out from 20 to 160 degrees, the middle one straight up. The block
                // painted after the loop covers the point where they start.
                const float a = (20.0f + 140.0f * static_cast<float>(i) / 6.0f) * 0.017453292f;
                cv.DrawLine({c.x, c.y - 18}, {c.x + std::cos(a) * 30, c.y + 4 + std::sin(a) * 24}, 3, light);
            }
            cv.FillRoundedRect({c.x - 10, c.y - 26, 20, 10}, 4, dark);
            break;
        }
        case 3:  // bubbles
            for (const auto& [p, r] : std::array<std::pair<Vector2, float>, 3>{
                     {{{c.x - 10, c.y - 8}, 20.0f}, {{c.x + 18, c.y + 14}, 13.0f}, {{c.x + 16, c.y - 22}, 8.0f}}}) {
                cv.FillCircle(p, r, WithAlpha(light, 0.35f));
                cv.StrokeCircle(p, r, 2.5f, main);
                cv.FillCircle({p.x - r * 0.35f, p.y + r * 0.35f}, r * 0.2f, Color::white());
            }
            break;
        case 4:  // jellyfish
            // The tentacles hang from the dome's flat edge at c.y and lean 5 pixels left and right
            // in turn.
            for (int i = 0; i < 5; ++i) {
                const float x = c.x - 20 + 10.0f * static_cast<float>(i);
                cv.DrawLine({x, c.y}, {x + (i % 2 ? 5.0f : -5.0f), c.y - 36}, 3, WithAlpha(main, 0.8f));
            }
            {
                std::array<Vector2, 14> dome{};  // the upper half of an ellipse
                for (std::size_t i = 0; i < dome.size(); ++i) {
                    // Dividing by size - 1 puts the last point exactly at 180 degrees; closing the
                    // polygon then draws the flat lower edge.
                    const float a = 3.1415927f * static_cast<float>(i) / static_cast<float>(dome.size() - 1);
                    dome[i] = {c.x + std::cos(a) * 28, c.y + std::sin(a) * 26};
                }
                cv.FillPolygon(dome, main);
            }
            cv.RadialGradient({c.x - 8, c.y + 16}, 20, WithAlpha(light, 0.8f), WithAlpha(light, 0), Blend::Atop);
            break;
        default: {  // crab
            // Legs and claws come before the body, which covers their inner ends; the eyes follow
            // after it.
            for (const float side : {-1.0f, 1.0f}) {
                for (int i = 0; i < 3; ++i)
                    cv.DrawLine({c.x + side * 12, c.y - 4.0f - 6.0f * static_cast<float>(i)},
                                {c.x + side * 38, c.y - 12.0f - 8.0f * static_cast<float>(i)}, 3, dark);
                cv.FillCircle({c.x + side * 30, c.y + 22}, 10, main);
                cv.FillCircle({c.x + side * 30, c.y + 28}, 4, Shade(main, 1.4f));
            }
            cv.FillEllipse(c, {26, 18}, main);
            for (const float side : {-1.0f, 1.0f}) {
                cv.FillCircle({c.x + side * 8, c.y + 14}, 5, Color::white());
                cv.FillCircle({c.x + side * 8, c.y + 15}, 2.5f, Color::black());
            }
            break;
        }
    }
    // Comes after all the parts so that it runs around their joint shape. The pearl has returned
    // before this and gets no outline.
    cv.Outline(2, WithAlpha(dark, 0.9f));
    return cv.ToSprite(PX / SEA_DIAMETER);
}

std::shared_ptr<Engine::Sprite> DrawTool(int foodType) {
    constexpr int PX = 128;
    SpriteCanvas cv(PX, PX);
    const Vector2 c{PX / 2.0f, PX / 2.0f};
    const float R = 56;
    // The common ground of the tool pictures: glow, filled disc, shine and white rim. It has to be
    // called before the symbol is drawn or it would cover it; the coin paints its own disc
    // instead.
    auto badge = [&](Color fill) {
        cv.RadialGradient(c, 63, WithAlpha(fill, 0.6f), WithAlpha(fill, 0));
        cv.FillCircle(c, R, fill);
        cv.RadialGradient({c.x - 16, c.y + 18}, R, Color{1, 1, 1, 0.45f}, Color{1, 1, 1, 0}, Blend::Atop);
        cv.StrokeCircle(c, R - 2, 5, Color::white());
    };
    switch (foodType) {
        case 2: {  // magnet: a red U with silver poles
            badge(Rgb(0x4A90E2));
            const Color red = Rgb(0xE53935);
            for (int i = 0; i < 12; ++i) {
                // Twelve pieces of 15 degrees make the lower half circle from 180 to 360 degrees.
                // Each piece ends at the angle where the next begins, so no gap opens between
                // them.
                const float a0 = (180.0f + 15.0f * static_cast<float>(i)) * 0.017453292f;
                const float a1 = (180.0f + 15.0f * static_cast<float>(i + 1)) * 0.017453292f;
                cv.DrawLine({c.x + std::cos(a0) * 22, c.y + 4 + std::sin(a0) * 22},
                            {c.x + std::cos(a1) * 22, c.y + 4 + std::sin(a1) * 22}, 16, red);
            }
            cv.DrawLine({c.x - 22, c.y + 4}, {c.x - 22, c.y + 28}, 16, red);
            cv.DrawLine({c.x + 22, c.y + 4}, {c.x + 22, c.y + 28}, 16, red);
            cv.FillRect({c.x - 30, c.y + 26, 16, 12}, Rgb(0xE0E0E0));
            cv.FillRect({c.x + 14, c.y + 26, 16, 12}, Rgb(0xE0E0E0));
            break;
        }
        case 3: {  // magnifier
            badge(Rgb(0xF5A623));
            // The handle is drawn first, so the lens rim covers its upper end.
            cv.DrawLine({c.x + 10, c.y - 10}, {c.x + 32, c.y - 32}, 12, Rgb(0x6D4C41));
            cv.FillCircle({c.x - 8, c.y + 8}, 24, Color{0.8f, 0.95f, 1, 0.9f});
            cv.StrokeCircle({c.x - 8, c.y + 8}, 24, 7, Rgb(0x37474F));
            cv.FillCircle({c.x - 16, c.y + 16}, 6, Color{1, 1, 1, 0.9f});
            break;
        }
        case 4:  // score multiplier
            badge(Rgb(0x8E44AD));
            // The label is fixed text in the picture and does not follow any game setting.
            cv.DrawText("x5", c, 60, Rgb(0xFFEB3B), Engine::FontStyle::Bold, 3, Rgb(0x4A148C));
            break;
        case 5: {  // speed-up: a lightning bolt
            badge(Rgb(0x2ECC71));
            // The corners follow the outline in order; swapping two would make the edges cross.
            const std::array<Vector2, 6> bolt = {Vector2{c.x + 6, c.y + 40}, Vector2{c.x - 22, c.y - 2},
                                                 Vector2{c.x - 2, c.y - 2},  Vector2{c.x - 8, c.y - 40},
                                                 Vector2{c.x + 22, c.y + 6}, Vector2{c.x + 2, c.y + 6}};
            cv.FillPolygon(bolt, Rgb(0xFFEB3B));
            break;
        }
        case 6:  // coin
            cv.RadialGradient(c, 63, Color{1, 0.85f, 0.2f, 0.6f}, Color{1, 0.85f, 0.2f, 0});
            cv.FillCircle(c, 52, Rgb(0xF9C02A));
            cv.StrokeCircle(c, 42, 5, Rgb(0xC8901A));
            cv.FillStar(c, 28, 12, 5, Rgb(0xFFF3B0), 90);
            cv.RadialGradient({c.x - 14, c.y + 16}, 44, Color{1, 1, 1, 0.5f}, Color{1, 1, 1, 0}, Blend::Atop);
            cv.Outline(2, Rgb(0x8A5A00));
            break;
        // Types outside 2 to 6 have no picture.
        default: return nullptr;
    }
    return cv.ToSprite(PX / TOOL_DIAMETER);
}

std::shared_ptr<Engine::Sprite> DrawBackgroundTile(bool sea) {
    if (!sea) {
        SpriteCanvas cv(HEX_W, HEX_H, Color::FromRGBA8(205, 214, 224));
        // Columns of flat-top hexagons are 1.5 radii apart, so 32 pixels give r = 21.33. Such a
        // hexagon is about 36.95 high, which fits the row step of 37.
        const float sx = 32, sy = static_cast<float>(HEX_H) / 5.0f, r = sx / 1.5f;
        // Starts one column and row before the tile and goes on past its far edge, so hexagons cut
        // by one edge are completed at the opposite one. The column count of 8 must stay even,
        // because odd columns are shifted by half a row.
        for (int i = -1; i <= 8; ++i)
            for (int j = -1; j <= 5; ++j) {
                const Vector2 p{static_cast<float>(i) * sx, static_cast<float>(j) * sy + (i % 2 ? sy * 0.5f : 0.0f)};
                // Drawn 2.2 pixels smaller than its cell, which leaves the canvas colour visible
                // as lines between the cells.
                ShapePolygon(cv, p, r - 2.2f, 6, 0, Color::FromRGBA8(232, 237, 243));
                cv.FillCircle({p.x - 4, p.y + 5}, r * 0.45f, Color::FromRGBA8(240, 244, 248, 150));
            }
        auto s = cv.ToSprite(1);
        s->name = "defaultBg";
        return s;
    }
    constexpr int PX = 256;
    SpriteCanvas cv(PX, PX);
    cv.LinearGradient({0, 0, PX, PX}, Color::FromRGBA8(8, 58, 112), Color::FromRGBA8(14, 86, 150));
    // Waves with a period that divides the tile, so the tiles join without a seam.
    for (int row = 0; row < 4; ++row) {
        // The lines lie at 32, 96, 160 and 224, so the step from the last one to the first of the
        // next tile is 64 as well.
        const float y0 = 32.0f + 64.0f * static_cast<float>(row);
        Vector2 prev{0, y0};
        for (int x = 4; x <= PX; x += 4) {
            const Vector2 next{static_cast<float>(x), y0 + 6.0f * std::sin(6.2831853f * static_cast<float>(x) / 128.0f +
                                                                           static_cast<float>(row))};
            cv.DrawLine(prev, next, 2.5f, Color{0.6f, 0.85f, 1, 0.18f});
            prev = next;
        }
    }
    for (int i = 0; i < 9; ++i) {
        // A fixed seed, so the bubbles sit in the same places each time the tile is drawn.
        const std::uint32_t h = Mix(77, static_cast<std::uint32_t>(i));
        // Centres lie between 20 and 236 and the radius is at most 9, so no bubble is cut by the
        // tile's edge.
        const Vector2 p{20 + Unit(h) * (PX - 40), 20 + Unit(h >> 16) * (PX - 40)};
        const float r = 3 + 6 * Unit(h >> 8);
        cv.StrokeCircle(p, r, 1.5f, Color{0.8f, 0.95f, 1, 0.3f});
    }
    auto s = cv.ToSprite(1);
    s->name = "seaBg";
    return s;
}

std::shared_ptr<Engine::Sprite> DrawInvincible() {
    constexpr int PX = 256;
    SpriteCanvas cv(PX, PX);
    const Vector2 c{PX / 2.0f, PX / 2.0f};
    // Nearly clear in the middle and denser toward the rim, so what lies under the shield stays
    // visible.
    cv.RadialGradient(c, 124, Color{0.55f, 0.9f, 1, 0.04f}, Color{0.55f, 0.9f, 1, 0.32f});
    cv.StrokeCircle(c, 122, 4, Color{1, 1, 1, 0.55f});
    cv.FillEllipse({c.x - 50, c.y + 60}, {26, 12}, Color{1, 1, 1, 0.35f}, 35);
    // One world unit per pixel: width1 = 256 > 1.
    return cv.ToSprite(1);
}

std::shared_ptr<Engine::Sprite> DrawGlare() {
    constexpr int PX = 128;
    SpriteCanvas cv(PX, PX);
    const Vector2 c{PX / 2.0f, PX / 2.0f};
    cv.RadialGradient(c, 62, Color{1, 1, 0.9f, 0.95f}, Color{1, 1, 0.8f, 0});
    cv.FillCircle(c, 16, Color{1, 1, 1, 0.9f});
    return cv.ToSprite(PX);  // one world unit across; the glare node sets its drawn size
}

// ---- registration ---------------------------------------------------------------------------------

namespace {

// For "5/body03" the skin is 5, the trailing digits "03" give 3, and body picture 2 is drawn,
// counting from 0. A path without a slash, with a negative skin or with an empty name gives
// nullptr.
std::shared_ptr<Engine::Sprite> SkinFromPath(std::string_view rest) {
    // rest = "<skin>/<name>": "tail", "...t" (head) or "...0<n>" (body picture n).
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return nullptr;
    const auto skin = ParseInt(rest.substr(0, slash));
    const std::string_view name = rest.substr(slash + 1);
    if (!skin || *skin < 0 || name.empty()) return nullptr;
    if (name == "tail") return DrawSkin(*skin, SkinPart::Tail);
    // Whatever ends in t counts as the head, so a new picture with such a name needs its own test
    // above this line.
    if (name.back() == 't') return DrawSkin(*skin, SkinPart::Head);
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    // Without trailing digits the text is empty, ParseInt fails and no picture is drawn.
    const auto n = ParseInt(name.substr(digits));
    if (!n || *n < 1) return nullptr;
    return DrawSkin(*skin, SkinPart::Body, *n - 1);
}

}  // namespace

void Register() {
    using Engine::Resources::RegisterSpriteGenerator;
    // The generator receives the full path, so the prefix is cut off before parsing.
    RegisterSpriteGenerator("snake/Textures/", [](std::string_view path) {
        return SkinFromPath(path.substr(std::string_view("snake/Textures/").size()));
    });
    // The comparison refuses a path that merely begins with the registered one.
    RegisterSpriteGenerator(std::string(INVINCIBLE_PATH),
                            [](std::string_view path) { return path == INVINCIBLE_PATH ? DrawInvincible() : nullptr; });
    RegisterSpriteGenerator(std::string(GLARE_PATH),
                            [](std::string_view path) { return path == GLARE_PATH ? DrawGlare() : nullptr; });
    RegisterSpriteGenerator("food/Textures/", [](std::string_view path) -> std::shared_ptr<Engine::Sprite> {
        const std::string_view name = path.substr(std::string_view("food/Textures/").size());
        // Must come before the "food_" test, which would try to read "sea" as a number and return
        // nothing.
        if (name == "food_sea") return DrawSeaFood(0);
        if (name.starts_with("food_")) {
            const auto n = ParseInt(name.substr(5));
            // The range is checked here because DrawFood wraps numbers and would answer one that
            // is too large with another food's picture.
            return n && *n >= 0 && *n < FOOD_PICTURES ? DrawFood(*n) : nullptr;
        }
        // Comparing with ToolPath keeps the tool names in one place.
        for (int type = 2; type <= 6; ++type)
            if (path == ToolPath(type)) return DrawTool(type);
        return nullptr;
    });
    RegisterSpriteGenerator("food/sea/tcs_fj_", [](std::string_view path) -> std::shared_ptr<Engine::Sprite> {
        const auto n = ParseInt(path.substr(std::string_view("food/sea/tcs_fj_").size()));
        // Refused here because DrawSeaFood would draw the pearl for a number out of range.
        return n && *n >= 1 && *n <= SEA_PICTURES ? DrawSeaFood(*n) : nullptr;
    });
    RegisterSpriteGenerator("map/Textures/", [](std::string_view path) -> std::shared_ptr<Engine::Sprite> {
        if (path == DEFAULT_BG_PATH) return DrawBackgroundTile(false);
        if (path == SEA_BG_PATH) return DrawBackgroundTile(true);
        return nullptr;
    });
}

}  // namespace Vermio::Game::View::ArenaSprites
