// QR codes: text to picture and picture to text (zxing-cpp). The codec's defaults decide
// the error-correction level and the quiet zone. Results carry the codec's failure text so
// callers can log it in their own words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Engine/Platform/Bitmap.h"

namespace Engine::Qr {

struct EncodeResult {
    std::optional<Bitmap> bitmap;  // width x height, black modules on white
    std::string error;             // why there is no bitmap
};

struct DecodeResult {
    bool found = false;  // a code was read
    std::string text;    // its text (UTF-8)
    std::string error;   // set when reading failed for another reason than "no code"
};

EncodeResult Encode(std::string_view text, int width, int height);  // UTF-8 text
DecodeResult Decode(const Bitmap& bitmap);
DecodeResult DecodeFile(const std::filesystem::path& file);  // any picture file SDL_image reads

}  // namespace Engine::Qr
