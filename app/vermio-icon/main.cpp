// vermio-icon OUTDIR SIZE...: draws the desktop icon with the game's own skin pictures (the
// default skin's head, body and tail) and writes OUTDIR/<SIZE>.png for each size. Run by the
// build; the pictures are drawn large once and each size is an area-averaged reduction, so
// small icons stay smooth.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Platform/Bitmap.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteFactory.h"
#include "view/ArenaSprites.h"

namespace {

using Engine::Bitmap;
namespace Sprites = Vermio::Game::View::ArenaSprites;

constexpr int CANVAS = 512;  // drawn at this size, then reduced

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

Rgba Texel(const Engine::Texture& t, int x, int y) {
    if (x < 0 || y < 0 || x >= t.width() || y >= t.height()) return {};
    const std::uint8_t* p = t.pixels() + (static_cast<std::size_t>(y) * t.width() + x) * 4;
    const float a = p[3] / 255.0f;
    return {p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a};
}

Rgba Bilinear(const Engine::Texture& t, float x, float y) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const Rgba c[4] = {Texel(t, x0, y0), Texel(t, x0 + 1, y0), Texel(t, x0, y0 + 1), Texel(t, x0 + 1, y0 + 1)};
    const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    Rgba out;
    for (int i = 0; i < 4; ++i) {
        out.r += c[i].r * w[i];
        out.g += c[i].g * w[i];
        out.b += c[i].b * w[i];
        out.a += c[i].a * w[i];
    }
    return out;
}

// Premultiplied picture, rows top first.
struct Picture {
    int size;
    std::vector<Rgba> px;
    explicit Picture(int s) : size(s), px(static_cast<std::size_t>(s) * s) {}
    Rgba& At(int x, int y) { return px[static_cast<std::size_t>(y) * size + x]; }
};

// Draws a sprite's texture centred at (cx, cy) (pixels, y down), `diameter` pixels wide,
// turned so that the picture's up points along angle (radians, 0 = right, y down).
void Stamp(Picture& dst, const Engine::Sprite& sprite, float cx, float cy, float diameter, float angle) {
    const Engine::Texture& t = *sprite.texture();
    const float scale = static_cast<float>(t.width()) / diameter;
    // The picture's up (+y in the texture's y-up space) maps to the direction (cos, sin).
    const float ux = std::cos(angle), uy = std::sin(angle);
    const int r = static_cast<int>(diameter * 0.75f) + 2;
    for (int y = std::max(0, static_cast<int>(cy) - r); y < std::min(dst.size, static_cast<int>(cy) + r); ++y)
        for (int x = std::max(0, static_cast<int>(cx) - r); x < std::min(dst.size, static_cast<int>(cx) + r); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            // Along the up direction and across it (right-hand side).
            const float along = dx * ux + dy * uy;
            const float across = dx * -uy + dy * ux;
            const float tx = static_cast<float>(t.width()) * 0.5f - across * scale - 0.5f;
            const float ty = static_cast<float>(t.height()) * 0.5f - along * scale - 0.5f;  // rows top first
            const Rgba s = Bilinear(t, tx, ty);
            if (s.a <= 0) continue;
            Rgba& d = dst.At(x, y);
            d = {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
        }
}

Picture Background() {
    // The arena's ground colour on a rounded square, drawn with the engine's canvas.
    Engine::SpriteCanvas cv(CANVAS, CANVAS);
    const float m = CANVAS * 0.04f;
    cv.FillRoundedRect({m, m, CANVAS - 2 * m, CANVAS - 2 * m}, CANVAS * 0.2f, Engine::Color::FromRGBA8(38, 48, 66));
    cv.RadialGradient({CANVAS * 0.4f, CANVAS * 0.62f}, CANVAS * 0.6f, Engine::Color::FromRGBA8(70, 92, 120, 200),
                      Engine::Color::FromRGBA8(70, 92, 120, 0), Engine::Blend::Atop);
    Picture p(CANVAS);
    for (int y = 0; y < CANVAS; ++y)
        for (int x = 0; x < CANVAS; ++x) {
            const std::uint32_t c = cv.GetPixel(x, CANVAS - 1 - y);
            const float a = static_cast<float>(c & 0xFF) / 255.0f;
            p.At(x, y) = {static_cast<float>(c >> 24) / 255.0f * a, static_cast<float>((c >> 16) & 0xFF) / 255.0f * a,
                          static_cast<float>((c >> 8) & 0xFF) / 255.0f * a, a};
        }
    return p;
}

// The default skin's snake along an S-curve from lower left to upper right, head last.
void DrawSnake(Picture& p) {
    constexpr int SKIN = 0;
    const auto head = Sprites::DrawSkin(SKIN, Sprites::SkinPart::Head);
    const auto tail = Sprites::DrawSkin(SKIN, Sprites::SkinPart::Tail);
    constexpr int bodies = 2;  // alternating body pictures, as the skin draws them
    std::vector<std::shared_ptr<Engine::Sprite>> body;
    for (int k = 0; k < bodies; ++k) body.push_back(Sprites::DrawSkin(SKIN, Sprites::SkinPart::Body, k));

    const float s = CANVAS;
    auto point = [&](float t) {  // t 0..1 along the curve
        const float x = s * (0.22f + 0.56f * t);
        const float y = s * (0.70f - 0.40f * t) + s * 0.13f * std::sin(t * 6.2831853f);
        return std::pair{x, y};
    };
    constexpr int NODES = 15;
    const float diameter = s * 0.19f;
    // Tail first so that each node lies over the one behind it, the head on top.
    for (int i = 0; i <= NODES; ++i) {
        const float t = static_cast<float>(i) / NODES;
        const auto [x, y] = point(t);
        const auto [nx, ny] = point(std::min(1.0f, t + 0.01f));
        const auto [px, py] = point(std::max(0.0f, t - 0.01f));
        const float angle = std::atan2(ny - py, nx - px);
        const float grow = 0.8f + 0.2f * t;
        const Engine::Sprite& sprite = i == 0       ? *tail
                                       : i == NODES ? *head
                                                    : *body[static_cast<std::size_t>(i) % body.size()];
        Stamp(p, sprite, x, y, diameter * (i == NODES ? 1.15f : grow), angle);
    }
}

Bitmap Reduced(const Picture& p, int size) {
    Bitmap out = Bitmap::Filled(size, size, 0);
    const double step = static_cast<double>(p.size) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int x0 = static_cast<int>(x * step), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * step));
            const int y0 = static_cast<int>(y * step), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * step));
            Rgba sum;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const Rgba& c = p.px[static_cast<std::size_t>(yy) * p.size + xx];
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += c.a;
                }
            const float n = static_cast<float>((x1 - x0) * (y1 - y0));
            std::uint8_t* d = out.At(x, y);
            const float a = sum.a / n;
            auto channel = [&](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(a > 0 ? v / n / a : 0.0f, 0.0f, 1.0f) * 255));
            };
            d[0] = channel(sum.r);
            d[1] = channel(sum.g);
            d[2] = channel(sum.b);
            d[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vermio-icon OUTDIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long v = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || v < 8 || v > CANVAS) {
            std::fprintf(stderr, "vermio-icon: '%s' is not a size from 8 to %d\n", argv[i], CANVAS);
            return 2;
        }
        sizes.push_back(static_cast<int>(v));
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Picture picture = Background();
    DrawSnake(picture);
    for (int size : sizes) {
        std::string error;
        const std::filesystem::path file = dir / (std::to_string(size) + ".png");
        if (!Engine::SavePng(Reduced(picture, size), file, &error)) {
            std::fprintf(stderr, "vermio-icon: %s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
