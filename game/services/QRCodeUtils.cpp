/*
 * Wraps the engine's QR codec and turns its result structures into plain return values, logging
 * the reason for a failure.
 */
#include "services/QRCodeUtils.h"

#include "Engine/Platform/Qr.h"
#include "runtime/Debuger.h"

namespace Tarn::Codec {

std::optional<Engine::Bitmap> QRCodeUtils::EncodeToImage(std::string_view content, int width, int height) {
    // The content itself is written to the log.
    Debuger::Log(LOG_TAG, "EncodeToImage() content:{0}, width:{1}, height:{2}", std::string(content), width, height);
    Engine::Qr::EncodeResult result = Engine::Qr::Encode(content, width, height);
    if (!result.bitmap) {
        Debuger::LogError(LOG_TAG, "EncodeToImage() " + result.error);
        return std::nullopt;
    }
    return std::move(result.bitmap);
}

std::string QRCodeUtils::DecodeFromImage(const Engine::Bitmap& image) {
    Debuger::Log(LOG_TAG, "DecodeFromImage() ");
    const Engine::Qr::DecodeResult result = Engine::Qr::Decode(image);
    if (result.found) return result.text;
    // An empty error means that the picture was read but held no code; both cases return an empty
    // string.
    if (!result.error.empty()) Debuger::LogError(LOG_TAG, "DecodeFromImage() " + result.error);
    else Debuger::LogError(LOG_TAG, "DecodeFromImage() Decode 失败！");
    return "";
}

}  // namespace Tarn::Codec
