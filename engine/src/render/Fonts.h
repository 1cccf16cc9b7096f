// The font library: faces found through fontconfig, opened with SDL_ttf per pixel size.
// Face slots per style: 0 Latin, 1 CJK (Simplified Chinese forms), 2 Thai, then faces found
// for single characters that none of those has, and the Traditional Chinese, Japanese and
// Korean faces of the CJK font when a text in one of those languages asks for them: one
// character is drawn differently in each (直, 骨, 角). Works without a window (SDL_ttf needs
// no video).
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Text.h"

namespace Engine::detail {

// Which regional forms of the shared Han characters a text wants, from its language.
enum CjkForm : int { kCjkSimplified = 0, kCjkTraditional = 1, kCjkJapanese = 2, kCjkKorean = 3, kCjkForms = 4 };
int CjkFormOf(std::string_view language);  // "ja", "zh-TW", "ko"...; empty: the screen language

class FontLibrary {
public:
    static FontLibrary& Get();
    bool ready();  // TTF initialised and the Latin face found

    // Face index, -1 when no face has it; Han and kana in the regional face of `form`.
    int FaceFor(char32_t cp, FontStyle style, int form = kCjkSimplified);
    bool HasGlyph(int face, FontStyle style, char32_t cp);
    TTF_Font* Font(int face, FontStyle style, int pixels, int outline = 0);  // nullptr on failure
    const Fonts::FaceInfo* Info(int face, FontStyle style) const;
    int faceCount(FontStyle style) const;

    int Measure(int face, FontStyle style, int pixels, std::string_view utf8);  // advance in pixels
    void Shutdown();  // closes every font (process end, tests)
    ~FontLibrary();

private:
    struct Face {
        Fonts::FaceInfo info;
        TTF_Font* probe = nullptr;                 // for glyph lookups
        std::map<std::uint64_t, TTF_Font*> sizes;  // (pixels << 8 | outline) -> font
        std::uint32_t lastUse = 0;
        const char* script = nullptr;  // ISO 15924 tag for shaping
    };
    struct StyleFaces {
        std::vector<Face> faces;
        std::unordered_map<char32_t, int> byCodePoint;  // lookup cache (order never observed)
        int cjkFaces[kCjkForms] = {1, -2, -2, -2};      // -2: not looked up yet, -1: none
    };
    int BaseFace(char32_t cp, FontStyle style);  // ignoring the regional forms
    int CjkFace(StyleFaces& set, FontStyle style, int form);
    void Init();
    int AddFace(StyleFaces& set, Fonts::FaceInfo info);
    StyleFaces& Set(FontStyle s) { return m_styles[s == FontStyle::Bold ? 1 : 0]; }
    const StyleFaces& Set(FontStyle s) const { return m_styles[s == FontStyle::Bold ? 1 : 0]; }

    bool m_initDone = false;
    bool m_ready = false;
    StyleFaces m_styles[2];
    std::string m_measureScratch;
    int m_openFonts = 0;
};

// UTF-8 helpers (invalid bytes decode as U+FFFD, one per byte).
char32_t DecodeUtf8(std::string_view s, std::size_t& i);
void AppendUtf8(std::string& out, char32_t cp);
std::size_t CountCodePoints(std::string_view s);
std::size_t ByteOffsetOfCodePoint(std::string_view s, std::size_t index);
bool IsCombining(char32_t cp);  // marks that belong to the previous character
bool IsWide(char32_t cp);       // CJK and kana: lines may break around them

}  // namespace Engine::detail
