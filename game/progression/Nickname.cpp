/*
 * Turns raw player input into a nickname fit to store. Clean decodes the bytes one code point at a
 * time, drops malformed bytes and control characters, then trims and cuts by whole characters;
 * Check runs Clean and refuses an empty result.
 */
#include "progression/Nickname.h"

#include <cstdint>
#include <vector>

namespace Vermio {
namespace {

// Decodes one UTF-8 sequence at `i`; returns its length, or 0 for a malformed one.
std::size_t Decode(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop reads the continuation bytes, so a sequence cut off by the end of the
    // text is not read past it.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n. C0 80 decodes to 0, which is below
    // 0x80, so it is rejected as overlong.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;  // overlong, surrogate
    return n;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

bool IsBlank(char32_t cp) { return cp == ' ' || cp == 0x3000 || cp == 0xA0; }

}  // namespace

std::string Nickname::Clean(std::string_view input) {
    struct Char {
        std::string_view bytes;
        char32_t cp;
    };
    std::vector<Char> chars;
    for (std::size_t i = 0; i < input.size();) {
        char32_t cp = 0;
        const std::size_t n = Decode(input, i, cp);
        if (n == 0) {
            // Skipping one byte only lets decoding resume at the next one: in E4 41 the E4 is
            // dropped and the "A" is kept.
            ++i;  // a stray byte
            continue;
        }
        if (!IsControl(cp)) chars.push_back({input.substr(i, n), cp});
        i += n;
    }
    // Trimming follows the removal of control characters, so a blank that stood behind one is
    // trimmed too.
    std::size_t begin = 0, end = chars.size();
    while (begin < end && IsBlank(chars[begin].cp)) ++begin;
    while (end > begin && IsBlank(chars[end - 1].cp)) --end;
    if (end - begin > static_cast<std::size_t>(MAX_CHARACTERS)) {
        end = begin + MAX_CHARACTERS;
        while (end > begin && IsBlank(chars[end - 1].cp)) --end;  // no blank left dangling by the cut
    }
    std::string out;
    for (std::size_t k = begin; k < end; ++k) out += chars[k].bytes;
    return out;
}

NicknameCheck Nickname::Check(std::string_view input) {
    NicknameCheck check;
    check.name = Clean(input);
    check.ok = !check.name.empty();
    if (!check.ok) check.errorKey = EMPTY_KEY;
    return check;
}

}  // namespace Vermio
