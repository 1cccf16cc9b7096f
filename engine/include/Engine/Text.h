// Text: a line or a block of text inside its element's rectangle.
// Fonts are found through fontconfig: a Latin face (DejaVu Sans), a CJK face (Noto Sans CJK,
// in the face of the text's language: Simplified or Traditional Chinese, Japanese, Korean)
// and a Thai face (TLWG), tried per character in that order, then any installed face that has
// the character, so English, Chinese, Thai and Japanese mix freely in one string. Runs of one
// face are shaped by HarfBuzz (through SDL_ttf), so Thai marks sit on their consonants.
// Lines wrap at spaces, between CJK characters and, for words longer than the line, between
// characters. Glyphs are rasterised at the size they appear on screen, once per distinct text,
// size and width (a shared cache), and tinted when drawn, so colour changes cost nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Canvas.h"

namespace Engine {

namespace detail {
struct TextBlock;
}

enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class FontStyle : std::uint8_t { Normal, Bold };

class Text : public Graphic {
public:
    const std::string& text() const { return m_text; }
    void SetText(std::string text);  // UTF-8; invalid bytes show as U+FFFD
    int fontSize = 28;               // canvas units (pixels at the reference resolution)
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;       // false: lines run past the rectangle
    float lineSpacing = 1;  // multiple of the font's line height
    bool bestFit = false;   // shrink (down to minFontSize) until the text fits
    int minFontSize = 10;
    Color outlineColor = Color::clear();  // drawn when alpha > 0
    int outlineWidth = 2;                 // canvas units
    Color shadowColor = Color::clear();   // drawn when alpha > 0
    Vector2 shadowOffset{2, -2};          // canvas units
    // The text's language where it is known ("ja", "zh-TW"...): Chinese characters take that
    // language's forms. Empty: the screen language (--lang, else the system's).
    std::string language;

    // Measures in canvas units, for layout (the same fonts headless and with a window).
    float preferredWidth();   // widest line without wrapping
    float preferredHeight();  // block height at the current width
    int lineCount();          // lines at the current width
    // X offset of the caret before code point `index` on a single-line text (input fields).
    float CaretOffset(int codePointIndex);

    void Draw(detail::UiPainter& painter) override;
    ~Text() override;

private:
    const detail::TextBlock* Layout(float rasterScale, float widthUnits, int fontSize);
    std::string m_text;
    std::shared_ptr<const detail::TextBlock> m_block;  // last layout
    std::shared_ptr<const detail::TextBlock> m_drawn;  // last drawn block (skips the cache lookup)
    std::shared_ptr<const detail::TextBlock> m_outline;
    // bestFit: the size found for the last inputs; searched again only when one of them changes.
    struct Fit {
        std::string text;
        float scale = 0, width = 0, height = 0, lineSpacing = 0;
        int fontSize = 0, minFontSize = 0, cjk = -1;
        FontStyle style = FontStyle::Normal;
        bool wrap = false;
        int size = 0;  // 0: none yet
        bool operator==(const Fit&) const = default;
    } m_fit;
};

// Font lookup, exposed for tests and tools.
namespace Fonts {
struct FaceInfo {
    std::string file;
    int index = 0;  // face inside a collection (.ttc)
    std::string family;
};
// nullptr: none has it. Han characters and kana take the face of the language's regional forms
// ("ja", "zh-TW", "ko"; other languages the simplified ones); empty: the screen language.
const FaceInfo* FaceFor(char32_t codePoint, FontStyle style = FontStyle::Normal, std::string_view language = {});
const FaceInfo* PrimaryFace(int slot);  // 0 Latin, 1 CJK, 2 Thai; nullptr when not installed
bool available();                       // the Latin face was found and opens
}  // namespace Fonts

}  // namespace Engine
