// Text layout and rasterisation: lines, face runs and one white-on-transparent texture per
// block, cached by everything that changes the pixels (not by colour, which is a tint).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Sprite.h"
#include "Engine/Text.h"

namespace Engine::detail {

struct TextKey {
    std::string text;
    int pixels = 0;  // font size in raster pixels
    FontStyle style = FontStyle::Normal;
    int wrapPixels = -1;  // -1: no wrapping
    int align = 0;        // 0 left, 1 centre, 2 right (inside the block)
    int spacingPercent = 100;
    int outline = 0;  // outline pixels (a separate block)
    int cjk = -1;     // CjkForm of the text; -1: the screen language's
    bool operator==(const TextKey&) const = default;
};

struct TextLine {
    int firstCodePoint = 0;
    int codePointCount = 0;  // trailing spaces included
    float x = 0;             // pixels from the block's left edge
    float width = 0;         // without trailing spaces
    float top = 0;           // pixels from the block's top
};

struct TextBlock {
    TextKey key;
    int width = 0, height = 0;  // pixels (without the outline margin)
    int lineHeight = 0;
    int ascent = 0;
    float maxLineWidth = 0;
    std::vector<TextLine> lines;
    std::shared_ptr<Texture> texture;  // width + 2*outline by height + 2*outline; null when empty
    bool rasterised = false;
};

// Layout (and, when raster is true, the texture) for a key; shared and cached.
std::shared_ptr<const TextBlock> LayoutText(const TextKey& key, bool raster);
// Caret stops of a single line: x offset in pixels before each code point (size n + 1).
std::vector<float> CaretStops(const std::string& text, int pixels, FontStyle style, int cjk = -1);
void ClearTextCache();
std::size_t textCacheSize();

}  // namespace Engine::detail
