/*
 * Finds a font face for a character, opens it at the wanted size and handles the UTF-8 text around
 * it. fontconfig names a file, SDL_ttf opens it, and FontLibrary keeps the result in a face list
 * per style, regular and bold. A lookup goes from FaceFor to BaseFace, then to CjkFace when the
 * text's language wants other regional forms; Font turns the face index into an open font. Init
 * must have run before faces exist, so the lookups call it themselves, while Info and faceCount do
 * not. The Fonts functions at the end are a thin public layer over the single library.
 */
#include "render/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <optional>

#include "Engine/Log.h"
#include "Engine/Paths.h"

namespace Engine {

namespace detail {

namespace {

// That is 8 + 4 - 1 = 11, so BaseFace stops adding faces once a style has 3 + 11 = 14. CjkFace
// does not check this limit.
constexpr int kMaxExtraFaces = 8 + kCjkForms - 1;  // the regional CJK faces come on top
// Counts the sized fonts of both styles together. The probe fonts stay open besides and are not
// counted.
constexpr int kMaxOpenFonts = 48;
// Whether a face has a glyph does not depend on the size, so one small size serves for lookups.
constexpr int kProbePixels = 16;

// Asks fontconfig for the closest font. family and lang may be null, and mustHave 0 means that no
// character is required. The family is a wish: another family may come back and is accepted if it
// has the character.
std::optional<Fonts::FaceInfo> Match(const char* family, bool bold, const char* lang, char32_t mustHave) {
    FcPattern* pat = FcPatternCreate();
    if (family) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcCharSet* want = nullptr;
    if (mustHave) {
        want = FcCharSetCreate();
        FcCharSetAddChar(want, mustHave);
        FcPatternAddCharSet(pat, FC_CHARSET, want);
    }
    // Both substitutions have to run before FcFontMatch: the first applies the user's
    // configuration, the second fills in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::optional<Fonts::FaceInfo> out;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        int index = 0;
        FcCharSet* cs = nullptr;
        const bool hasFile = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetString(match, FC_FAMILY, 0, &fam);
        // fontconfig returns its nearest font even when that lacks the character, so the coverage
        // is checked here.
        const bool covers = !mustHave || (FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch &&
                                          FcCharSetHasChar(cs, mustHave));
        // file and fam point into the match pattern, so they are copied out before it is
        // destroyed.
        if (hasFile && covers)
            out = Fonts::FaceInfo{reinterpret_cast<const char*>(file), index,
                                  fam ? reinterpret_cast<const char*>(fam) : ""};
        FcPatternDestroy(match);
    }
    if (want) FcCharSetDestroy(want);
    FcPatternDestroy(pat);
    return out;
}

}  // namespace

FontLibrary& FontLibrary::Get() {
    static FontLibrary lib;
    return lib;
}

bool FontLibrary::ready() {
    Init();
    return m_ready;
}

void FontLibrary::Init() {
    if (m_initDone) return;
    // Set before the work starts, so a failed start is not tried again at each lookup.
    m_initDone = true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("Engine::Fonts cannot start SDL_ttf: ") + TTF_GetError());
        return;
    }
    if (!FcInit()) {
        Log::Error("Engine::Fonts fontconfig did not start; no text will show");
        return;
    }
    struct Slot {
        const char* families[4];
        const char* lang;
        char32_t probe;
        const char* what;
    };
    // The probe is a character the font must have to fill the slot. Families are tried in order up
    // to a null entry or the end of the four.
    static const Slot kSlots[] = {
        {{"DejaVu Sans", "sans-serif", nullptr, nullptr}, nullptr, U'A', "Latin"},
        {{"Noto Sans CJK SC", "Noto Sans CJK JP", "sans-serif", nullptr}, "zh-cn", U'中', "CJK"},
        {{"Loma", "Garuda", "Waree", "sans-serif"}, "th", U'ก', "Thai"},
    };
    // Runs parallel to kSlots: a new slot needs its tag at the same position.
    static const char* const kScripts[] = {"Latn", "Hani", "Thai"};
    // Style 0 is regular and 1 is bold, the same numbering as in Set.
    for (int style = 0; style < 2; ++style) {
        StyleFaces& set = m_styles[style];
        for (const Slot& slot : kSlots) {
            std::optional<Fonts::FaceInfo> info;
            for (const char* fam : slot.families) {
                if (!fam) break;
                if ((info = Match(fam, style == 1, slot.lang, slot.probe))) break;
            }
            if (!info) {
                // Warned about for the regular style only, so one missing font does not give two
                // messages.
                if (style == 0)
                    Log::Warning(std::string("Engine::Fonts no ") + slot.what +
                                 " font installed; such text will not show");
                // An empty face has a null probe, which Info, HasGlyph and Font treat as no face.
                set.faces.push_back({});  // keep the slot numbering
                continue;
            }
            const int face = AddFace(set, *info);
            // The slot's position in kSlots selects its tag: the Thai row is at 2 and gets "Thai".
            if (face < 0) set.faces.push_back({});
            else set.faces[static_cast<std::size_t>(face)].script = kScripts[&slot - kSlots];
        }
    }
    // Only the regular Latin face decides. A missing CJK, Thai or bold font leaves the library
    // usable.
    m_ready = !m_styles[0].faces.empty() && m_styles[0].faces[0].probe;
    if (!m_ready) Log::Error("Engine::Fonts the Latin font could not be opened; no text will show");
}

// Returns the index of an already listed face with the same file and index, else opens the file
// and appends it; -1 when it cannot be opened. Callers keep indices, not references, because
// push_back may move the faces.
int FontLibrary::AddFace(StyleFaces& set, Fonts::FaceInfo info) {
    for (std::size_t i = 0; i < set.faces.size(); ++i)
        if (set.faces[i].info.file == info.file && set.faces[i].info.index == info.index) return static_cast<int>(i);
    TTF_Font* probe = TTF_OpenFontIndex(info.file.c_str(), kProbePixels, info.index);
    if (!probe) {
        Log::Warning("Engine::Fonts cannot open " + info.file + ": " + TTF_GetError());
        return -1;
    }
    set.faces.push_back({std::move(info), probe, {}, 0});
    return static_cast<int>(set.faces.size()) - 1;
}

// Empty placeholder faces are counted too.
int FontLibrary::faceCount(FontStyle style) const { return static_cast<int>(Set(style).faces.size()); }

const Fonts::FaceInfo* FontLibrary::Info(int face, FontStyle style) const {
    const StyleFaces& set = Set(style);
    if (face < 0 || face >= static_cast<int>(set.faces.size()) || !set.faces[face].probe) return nullptr;
    return &set.faces[face].info;
}

bool FontLibrary::HasGlyph(int face, FontStyle style, char32_t cp) {
    Init();
    StyleFaces& set = Set(style);
    if (face < 0 || face >= static_cast<int>(set.faces.size()) || !set.faces[face].probe) return false;
    return TTF_GlyphIsProvided32(set.faces[face].probe, cp) != 0;
}

int FontLibrary::CjkFace(StyleFaces& set, FontStyle style, int form) {
    // A reference into the table, so the assignments below also store the answer for the next
    // call.
    int& face = set.cjkFaces[form];
    if (face != -2) return face;
    struct Regional {
        const char* family;
        const char* lang;
    };
    static const Regional kRegional[kCjkForms] = {
        {nullptr, nullptr}, {"Noto Sans CJK TC", "zh-tw"}, {"Noto Sans CJK JP", "ja"}, {"Noto Sans CJK KR", "ko"}};
    // Stored before the search, so a form without a font is searched for once and then stays at
    // -1.
    face = -1;
    // The generic family is the second choice; the language still steers fontconfig towards the
    // right regional face.
    for (const char* family : {kRegional[form].family, "sans-serif"}) {
        if (auto info = Match(family, style == FontStyle::Bold, kRegional[form].lang, U'中')) {
            face = AddFace(set, *info);
            if (face >= 0) break;
        }
    }
    if (face >= 0) set.faces[static_cast<std::size_t>(face)].script = "Hani";
    return face;
}

int FontLibrary::FaceFor(char32_t cp, FontStyle style, int form) {
    Init();
    StyleFaces& set = Set(style);
    const int face = BaseFace(cp, style);
    // The CJK slot holds the simplified forms; another language's text takes its own face
    // of the same font (for the characters that face has).
    if (face == 1 && form > kCjkSimplified && form < kCjkForms) {
        // A regional face without the character is passed over, and the face found first is used.
        const int regional = CjkFace(set, style, form);
        if (regional >= 0 && HasGlyph(regional, style, cp)) return regional;
    }
    return face;
}

// The first face in list order that has the character wins. Only when none has it is fontconfig
// asked for a further one.
int FontLibrary::BaseFace(char32_t cp, FontStyle style) {
    StyleFaces& set = Set(style);
    if (auto it = set.byCodePoint.find(cp); it != set.byCodePoint.end()) return it->second;
    int found = -1;
    for (int i = 0; i < static_cast<int>(set.faces.size()); ++i)
        if (HasGlyph(i, style, cp)) {
            found = i;
            break;
        }
    // Control characters and the space (up to 0x20) are not worth a search for another font.
    if (found < 0 && cp > 0x20 && static_cast<int>(set.faces.size()) < 3 + kMaxExtraFaces) {
        if (auto info = Match(nullptr, style == FontStyle::Bold, nullptr, cp)) {
            const int f = AddFace(set, *info);
            if (f >= 0 && HasGlyph(f, style, cp)) found = f;
        }
    }
    // A miss is stored as -1 as well, so fontconfig is not asked again for the same missing
    // character.
    set.byCodePoint.emplace(cp, found);
    return found;
}

// The library owns the returned font. A later call may close it to make room, so fetch it again
// for each use instead of storing it.
TTF_Font* FontLibrary::Font(int face, FontStyle style, int pixels, int outline) {
    Init();
    StyleFaces& set = Set(style);
    if (face < 0 || face >= static_cast<int>(set.faces.size()) || !set.faces[face].probe) return nullptr;
    Face& f = set.faces[face];
    static std::uint32_t clock = 0;
    f.lastUse = ++clock;
    // The outline is part of the key because it is a setting of the opened font. 24 pixels with
    // outline 2 give 24 * 256 + 2 = 6146; the low byte holds outlines from 0 to 255.
    const std::uint64_t key = static_cast<std::uint64_t>(pixels) << 8 | static_cast<std::uint64_t>(outline & 0xFF);
    if (auto it = f.sizes.find(key); it != f.sizes.end()) return it->second;
    if (m_openFonts >= kMaxOpenFonts) {
        // Close every size of the face used longest ago (other than this one).
        Face* oldest = nullptr;
        for (StyleFaces& s : m_styles)
            for (Face& other : s.faces)
                if (&other != &f && !other.sizes.empty() && (!oldest || other.lastUse < oldest->lastUse))
                    oldest = &other;
        // When no other face has open sizes, this face gives up its own.
        if (!oldest) oldest = &f;
        for (auto& [k, font] : oldest->sizes) TTF_CloseFont(font);
        m_openFonts -= static_cast<int>(oldest->sizes.size());
        oldest->sizes.clear();
    }
    TTF_Font* font = TTF_OpenFontIndex(f.info.file.c_str(), pixels, f.info.index);
    if (!font) {
        Log::Warning("Engine::Fonts cannot open " + f.info.file + " at " + std::to_string(pixels) +
                     " px: " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    if (f.script) TTF_SetFontScriptName(font, f.script);
    f.sizes.emplace(key, font);
    ++m_openFonts;
    return font;
}

// Any code other than the three below gets the simplified forms.
int CjkFormOf(std::string_view language) {
    const std::string code = language.empty() ? Paths::SystemLanguage() : Paths::LanguageFromLocale(language);
    if (code == "zh-TW") return kCjkTraditional;
    if (code == "ja") return kCjkJapanese;
    if (code == "ko") return kCjkKorean;
    return kCjkSimplified;
}

int FontLibrary::Measure(int face, FontStyle style, int pixels, std::string_view utf8) {
    TTF_Font* font = Font(face, style, pixels);
    if (!font || utf8.empty()) return 0;
    // SDL_ttf needs a terminated string, which a string_view does not promise. The member buffer
    // keeps its capacity between calls.
    m_measureScratch.assign(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, m_measureScratch.c_str(), &w, &h) != 0) return 0;
    return w;
}

void FontLibrary::Shutdown() {
    // Fonts have to be closed before TTF_Quit. A second call finds empty lists and a cleared flag,
    // so it does nothing.
    for (StyleFaces& s : m_styles) {
        for (Face& f : s.faces) {
            for (auto& [k, font] : f.sizes) TTF_CloseFont(font);
            if (f.probe) TTF_CloseFont(f.probe);
        }
        s.faces.clear();
        s.byCodePoint.clear();
    }
    m_openFonts = 0;
    if (m_initDone) {
        if (TTF_WasInit()) TTF_Quit();
        FcFini();
    }
    m_initDone = m_ready = false;
}

// The library lives to the end of the process; closing everything there keeps leak checkers quiet.
FontLibrary::~FontLibrary() { Shutdown(); }

// ---- UTF-8 ----------------------------------------------------------------------------------

char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    // i must be below s.size(). It moves forward by at least one byte on every path, which lets
    // the loops over a text end.
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // Each continuation byte adds six bits: E4 B8 AD starts with 4, becomes 0x138 and then 0x4E2D
    // (中). When one is missing, only the lead byte is consumed, so E4 B8 at the end of a text
    // gives two U+FFFD.
    for (int k = 1; k < len; ++k) {
        if (!cont(i + k)) {
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // Rejects values written with more bytes than needed, such as C0 80 for 0, along with
    // surrogates and values past the Unicode range.
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

// The inverse of DecodeUtf8 for valid code points: U+00E9 becomes C3 A9. The value is not checked,
// so pass nothing above 0x10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t CountCodePoints(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        DecodeUtf8(s, i);
        ++n;
    }
    return n;
}

std::size_t ByteOffsetOfCodePoint(std::string_view s, std::size_t index) {
    std::size_t i = 0;
    // An index past the end gives s.size(). In "aé中" index 2 gives byte 3, after one byte and two
    // bytes.
    for (std::size_t n = 0; n < index && i < s.size(); ++n) DecodeUtf8(s, i);
    return i;
}

bool IsCombining(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) ||                  // Latin diacritics
           cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) ||  // Thai vowels above and below
           (cp >= 0x0E47 && cp <= 0x0E4E) ||                  // Thai tone marks
           (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x20D0 && cp <= 0x20FF) || cp == 0x3099 ||
           cp == 0x309A ||                                    // kana voicing marks
           (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200D ||  // variation selectors, joiner
           (cp >= 0xFE20 && cp <= 0xFE2F);
}

// The kana voicing marks U+3099 and U+309A lie in these ranges and also count as combining, so the
// two tests can both hold.
bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
           (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace detail

namespace Fonts {

// Null when no face has the character. The pointer leads into the face list, so it holds until a
// later lookup adds a face or the library shuts down.
const FaceInfo* FaceFor(char32_t codePoint, FontStyle style, std::string_view language) {
    auto& lib = detail::FontLibrary::Get();
    const int f = lib.FaceFor(codePoint, style, detail::CjkFormOf(language));
    return f < 0 ? nullptr : lib.Info(f, style);
}

const FaceInfo* PrimaryFace(int slot) {
    // ready() comes first because it loads the faces; Info alone would find an empty list.
    return detail::FontLibrary::Get().ready() ? detail::FontLibrary::Get().Info(slot, FontStyle::Normal) : nullptr;
}

bool available() { return detail::FontLibrary::Get().ready(); }

}  // namespace Fonts

}  // namespace Engine
