// Bitmap: an RGBA picture in memory (8 bits per channel, rows top to bottom), the form in
// which platform services exchange pictures: screenshots to share, QR codes, photographs.
// Files are read and written through SDL_image (PNG, JPEG, BMP, ...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    static Bitmap Filled(int width, int height, std::uint32_t rgba8 = 0xFFFFFFFFu);  // 0xRRGGBBAA
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* At(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Each returns nothing / false and puts the reason into *error when given.
std::optional<Bitmap> LoadBitmap(const std::filesystem::path& file, std::string* error = nullptr);
std::optional<Bitmap> DecodeBitmap(std::span<const std::uint8_t> encoded, std::string* error = nullptr);
bool SavePng(const Bitmap& bitmap, const std::filesystem::path& file, std::string* error = nullptr);
// The same picture scaled to width x height (nearest pixel); used to fit photographs.
Bitmap Resized(const Bitmap& bitmap, int width, int height);

// Two pictures compared pixel by pixel: a pixel differs when one of its channels (alpha too)
// is more than `tolerance` apart. The difference picture has a's size: a faded grey copy of a
// with every differing pixel in red (empty when the sizes differ).
struct BitmapDiff {
    bool sameSize = false;
    long differing = 0;  // pixels beyond the tolerance
    int largest = 0;     // the largest channel difference seen (0..255)
    Bitmap picture;
    bool equal() const { return sameSize && differing == 0; }
};
BitmapDiff CompareBitmaps(const Bitmap& a, const Bitmap& b, int tolerance = 0);

}  // namespace Engine
