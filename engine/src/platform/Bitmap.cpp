/*
 * Loads, saves, scales and compares pictures held as tightly packed RGBA rows, four bytes per
 * pixel, using SDL and SDL_image for the file formats. Files and in-memory data both pass through
 * one conversion step, so the rest of the code sees a single pixel layout. Failures come back as
 * an empty optional or false, with the reason in the caller's error string if one was given.
 */
#include "Engine/Platform/Bitmap.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Engine {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Takes ownership of a loaded surface and copies it out as RGBA rows.
std::optional<Bitmap> FromSurface(SDL_Surface* loaded, std::string* error) {
    // Ownership is taken before anything else, so every return below frees the surface. A null
    // pointer means the load itself failed.
    Surface source(loaded);
    if (!source) {
        SetError(error, IMG_GetError());
        return std::nullopt;
    }
    // ABGR8888 on a little-endian machine is the byte order R, G, B, A.
    Surface rgba(SDL_ConvertSurfaceFormat(source.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        SetError(error, SDL_GetError());
        return std::nullopt;
    }
    Bitmap out;
    out.width = rgba->w;
    out.height = rgba->h;
    // The cast to size_t comes first so that the whole product is computed in that type, not in
    // int.
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    SDL_LockSurface(rgba.get());
    // Rows are copied one at a time because SDL may pad them: pitch can be larger than width * 4,
    // while the Bitmap has no padding.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.At(0, y),
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(out.width) * 4);
    SDL_UnlockSurface(rgba.get());
    return out;
}

}  // namespace

Bitmap Bitmap::Filled(int width, int height, std::uint32_t rgba8) {
    Bitmap b;
    // A zero or negative size gives an empty bitmap, not an error.
    if (width <= 0 || height <= 0) return b;
    b.width = width;
    b.height = height;
    b.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Red sits in the top byte and alpha in the lowest: 0xFF8000FF becomes the bytes 255, 128, 0,
    // 255.
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(rgba8 >> 24), static_cast<std::uint8_t>(rgba8 >> 16),
                                static_cast<std::uint8_t>(rgba8 >> 8), static_cast<std::uint8_t>(rgba8)};
    for (std::size_t i = 0; i < b.rgba.size(); i += 4) std::memcpy(&b.rgba[i], px, 4);
    return b;
}

std::optional<Bitmap> LoadBitmap(const std::filesystem::path& file, std::string* error) {
    return FromSurface(IMG_Load(file.c_str()), error);
}

std::optional<Bitmap> DecodeBitmap(std::span<const std::uint8_t> encoded, std::string* error) {
    if (encoded.empty()) {
        SetError(error, "no picture data");
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    if (!rw) {
        SetError(error, SDL_GetError());
        return std::nullopt;
    }
    // The 1 makes SDL_image close rw itself, also when decoding fails, so it must not be closed
    // here. The encoded bytes are not copied and only need to last until this call returns.
    return FromSurface(IMG_Load_RW(rw, 1), error);
}

bool SavePng(const Bitmap& bitmap, const std::filesystem::path& file, std::string* error) {
    // SDL reads height rows of width * 4 bytes from the buffer, so a shorter one has to be turned
    // away first.
    if (bitmap.empty() || bitmap.rgba.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4) {
        SetError(error, "empty or malformed picture");
        return false;
    }
    // The surface borrows the bitmap's pixels and freeing it leaves them alone. The cast is needed
    // because SDL takes a non-const pointer.
    Surface surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(bitmap.rgba.data()), bitmap.width,
                                                       bitmap.height, 32, bitmap.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        SetError(error, SDL_GetError());
        return false;
    }
    if (IMG_SavePNG(surface.get(), file.c_str()) != 0) {
        SetError(error, IMG_GetError());
        return false;
    }
    return true;
}

Bitmap Resized(const Bitmap& bitmap, int width, int height) {
    if (bitmap.empty() || width <= 0 || height <= 0) return {};
    Bitmap out = Bitmap::Filled(width, height, 0);
    for (int y = 0; y < height; ++y) {
        // Nearest-neighbour sampling, rounded down: shrinking 4 rows to 2 takes rows 0 and 2,
        // growing 2 to 4 takes 0, 0, 1, 1. The result stays below bitmap.height, and long long
        // keeps the product from overflowing int.
        const int sy = static_cast<int>(static_cast<long long>(y) * bitmap.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * bitmap.width / width);
            std::memcpy(out.At(x, y), bitmap.At(sx, sy), 4);
        }
    }
    return out;
}

BitmapDiff CompareBitmaps(const Bitmap& a, const Bitmap& b, int tolerance) {
    BitmapDiff d;
    d.sameSize = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size();
    if (!d.sameSize) return d;
    d.picture = a;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.At(x, y);
            const std::uint8_t* q = b.At(x, y);
            int worst = 0;
            // A pixel's difference is its largest channel difference, alpha included, not a sum:
            // (10, 20, 30, 255) against (12, 20, 25, 255) gives 5.
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int{p[c]} - int{q[c]}));
            d.largest = std::max(d.largest, worst);
            std::uint8_t* out = d.picture.At(x, y);
            // A difference equal to the tolerance still counts as a match.
            if (worst > tolerance) {
                ++d.differing;
                out[0] = 255, out[1] = 0, out[2] = 0, out[3] = 255;
            } else {
                // Light grey, so the red stands out and the picture stays recognisable.
                const auto grey = static_cast<std::uint8_t>(160 + (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100 * 95 / 255);
                // The weights add up to 100, so black gives 160 and white gives 160 + 255 * 95 /
                // 255 = 255.
                out[0] = out[1] = out[2] = grey;
                out[3] = 255;
            }
        }
    return d;
}

}  // namespace Engine
