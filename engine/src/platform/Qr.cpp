#include "Engine/Platform/Qr.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>

#include <algorithm>
#include <exception>

namespace Engine::Qr {
namespace {

constexpr int kMaxSide = 4096;  // a larger request is a mistake, not a QR code

}  // namespace

EncodeResult Encode(std::string_view text, int width, int height) {
    EncodeResult out;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        out.error = "size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
                    std::to_string(kMaxSide);
        return out;
    }
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // Plain ASCII (a room address) keeps the codec's default encoding, which every reader
        // takes; other text is written as UTF-8, marked as such inside the code.
        if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            writer.setEncoding(ZXing::CharacterSet::UTF8);
        const ZXing::BitMatrix matrix = writer.encode(std::string(text), width, height);
        // The writer grows the matrix beyond the request when the code needs more modules;
        // cutting it down to the request would make it unreadable.
        if (matrix.width() > width || matrix.height() > height) {
            out.error = "the text needs at least " + std::to_string(matrix.width()) + "x" +
                        std::to_string(matrix.height()) + " pixels";
            return out;
        }
        Bitmap bitmap = Bitmap::Filled(width, height, 0xFFFFFFFFu);
        // The matrix is centred in the requested size; rows run top to bottom like the code's.
        const int ox = (width - matrix.width()) / 2;
        const int oy = (height - matrix.height()) / 2;
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                if (matrix.get(x, y)) {
                    std::uint8_t* px = bitmap.At(ox + x, oy + y);
                    px[0] = px[1] = px[2] = 0;
                }
        out.bitmap = std::move(bitmap);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

DecodeResult Decode(const Bitmap& bitmap) {
    DecodeResult out;
    if (bitmap.empty() || bitmap.rgba.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4) {
        out.error = "empty or malformed picture";
        return out;
    }
    try {
        const ZXing::ImageView view(bitmap.rgba.data(), bitmap.width, bitmap.height, ZXing::ImageFormat::RGBX);
        ZXing::DecodeHints hints;
        hints.setTryHarder(true);
        // The global histogram reads clean pictures (a code on a screen, a screenshot); the
        // local threshold is the second try for photographs with uneven light.
        for (const ZXing::Binarizer binarizer : {ZXing::Binarizer::GlobalHistogram, ZXing::Binarizer::LocalAverage}) {
            hints.setBinarizer(binarizer);
            const ZXing::Result result = ZXing::ReadBarcode(view, hints);
            if (result.isValid()) {
                out.found = true;
                out.text = ZXing::TextUtfEncoding::ToUtf8(result.text());
                out.error.clear();
                return out;
            }
            if (result.error()) out.error = result.error().msg();
        }
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

DecodeResult DecodeFile(const std::filesystem::path& file) {
    std::string error;
    auto bitmap = LoadBitmap(file, &error);
    if (!bitmap) {
        DecodeResult out;
        out.error = "cannot read " + file.string() + ": " + error;
        return out;
    }
    return Decode(*bitmap);
}

}  // namespace Engine::Qr
