// QRCodeUtils: a text as a QR code picture and back, over the engine's codec (Engine/Platform/
// Qr.h). The multiplayer host shows its room as a code and the room finder reads one; both
// log here under "QRCodeUtils". Failures are logged and give no picture or an empty text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Engine/Platform/Bitmap.h"

namespace Tarn::Codec {

class QRCodeUtils {
public:
    static constexpr const char* LOG_TAG = "QRCodeUtils";

    // width x height pixels, black modules on white; nothing on failure.
    static std::optional<Engine::Bitmap> EncodeToImage(std::string_view content, int width, int height);
    // The text of the code in the picture; "" when there is none or reading failed.
    static std::string DecodeFromImage(const Engine::Bitmap& image);
};

}  // namespace Tarn::Codec
