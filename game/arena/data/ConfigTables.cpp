/*
 * Turns comma-separated text into checked tables of skins, computer-snake types and names, and
 * answers lookups from them. Text is cut into lines, lines into trimmed fields, and fields into
 * numbers, colours or patterns; a row that breaks a rule is logged and skipped while the rest
 * still load. Lookups by id answer even for an unknown id, with a substitute, so a table should be
 * loaded before it is asked. The views made while parsing point into the caller's text, and only
 * parsed values or copied strings are kept.
 */
#include "arena/data/ConfigTables.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "arena/data/TarnRandom.h"
#include "runtime/Debuger.h"

namespace Vermio::Game::Data {

namespace {

constexpr const char* MISSING_TEXT = "Map data asset is null";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Comma-separated fields with empty ones dropped (a field of blanks counts as empty).
int SplitFields(std::string_view line, std::string_view* out, int max) {
    // Counting goes on past max while storing stops, so a row with too many fields is told apart
    // from a full one: 16 fields with max 15 return 16, and the caller rejects the row.
    int count = 0;
    std::size_t start = 0;
    // The <= lets a last field that is empty be visited too; it is then dropped like the others,
    // so "a,,b," gives 2 fields.
    while (start <= line.size()) {
        std::size_t end = line.find(',', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view field = Trim(line.substr(start, end - start));
        if (!field.empty()) {
            if (count < max) out[count] = field;
            ++count;
        }
        start = end + 1;
    }
    return count;
}

// from_chars takes no leading plus, so one is removed first. The whole field must be used up:
// "12x" fails although 12 was read, and a value too large for int fails through ec. On failure out
// may already have been written, so callers must drop the row.
bool ParseInt(std::string_view s, int& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), out, 10);
    return result.ec == std::errc{} && result.ptr == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    // from_chars also accepts "inf" and "nan". They are refused here because comparisons with NaN
    // are false, which would let it slip through the range rules of the tables.
    return result.ec == std::errc{} && result.ptr == s.data() + s.size() && std::isfinite(out);
}

// The # is optional, but exactly six hex digits must follow, so the result fits 24 bits: "#E94B3C"
// gives 0xE94B3C.
bool ParseColor(std::string_view s, std::uint32_t& out) {
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6) return false;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return result.ec == std::errc{} && result.ptr == s.data() + s.size();
}

// Valid UTF-8 without control characters: what a name label can show.
bool IsShowableText(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        // The lead byte's high bits tell how many continuation bytes follow, and its low bits
        // start the code point. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9.
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence has index i + extra, so a sequence cut off by the end of
        // the text is refused before it is read.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point each length may encode, indexed by extra. It refuses overlong forms
        // such as C0 80, which would bring in a zero character past the control check above;
        // surrogates and values over 0x10FFFF go as well.
        static constexpr std::array<std::uint32_t, 4> minimum = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[static_cast<std::size_t>(extra)] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// A limit in bytes, not characters: 48 bytes hold 16 characters of three bytes each.
constexpr std::size_t NAME_MAX_BYTES = 48;

// A table component's start: its text is loaded, or a warning says there is none.
template <typename Table>
void StartTable(Table& table, const std::string& text) {
    if (text.empty()) {
        Tarn::Debuger::LogWarning(Table::LOG_TAG, MISSING_TEXT);
        return;
    }
    table.LoadFromAsset(text);
}

// The look of a skin row without look columns: spread over patterns and hues by id.
SkinLook DefaultLook(int id) {
    static constexpr std::array<std::uint32_t, 8> palette = {0xE94B3C, 0x3C8DE9, 0x4BE96B, 0xE9D43C,
                                                             0xB04BE9, 0x3CE9D8, 0xE97F3C, 0xE93C9B};
    // The sign is dropped so that the remainders below are valid indices for a negative id too. Id
    // 9 takes palette entry 1 for color1 and entry (1 + 9 + 3) % 8 = 5 for color2.
    const auto n = static_cast<std::uint32_t>(id < 0 ? -id : id);
    SkinLook look;
    look.pattern = static_cast<SkinPattern>(n % static_cast<std::uint32_t>(SkinPattern::Count));
    look.color1 = palette[n % palette.size()];
    look.color2 = palette[(n / palette.size() + n + 3) % palette.size()];
    look.color3 = 0x202020;
    return look;
}

}  // namespace

std::vector<std::string_view> SplitTableLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Running to i == size closes a last line that has no line break. Empty lines are dropped, so
    // "\r\n" makes no extra line and callers count non-empty lines only. The views are valid as
    // long as text is.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i > start) lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

std::string_view SkinPatternName(SkinPattern pattern) {
    static constexpr std::array<std::string_view, static_cast<int>(SkinPattern::Count)> names = {
        "solid", "stripes", "bands", "dots", "gradient", "checker", "zigzag", "scales", "rainbow", "spots"};
    const int i = static_cast<int>(pattern);
    // A value outside the enum gives an empty view instead of reading past the table.
    return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string_view{};
}

// The inverse of SkinPatternName, using the same table so the two cannot drift apart. The match is
// exact, including case, and out is left alone when nothing matches.
bool ParseSkinPattern(std::string_view name, SkinPattern& out) {
    for (int i = 0; i < static_cast<int>(SkinPattern::Count); ++i) {
        if (SkinPatternName(static_cast<SkinPattern>(i)) == name) {
            out = static_cast<SkinPattern>(i);
            return true;
        }
    }
    return false;
}

// ---- skins ----------------------------------------------------------------------------------

void GetSkinConfig::Start() { StartTable(*this, m_skinConfig); }

// Adds to what is already loaded without clearing it, so loading the same text again reports its
// ids as duplicates and returns 0.
int GetSkinConfig::LoadFromAsset(std::string_view text) {
    const auto lines = SplitTableLines(text);
    int added = 0;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string line(lines[n]);
        std::array<std::string_view, 15> f;
        const int count = SplitFields(lines[n], f.data(), static_cast<int>(f.size()));
        // A row has 11 numbers, optionally followed by a pattern and three colours. This check
        // also guarantees that the fields read below were filled.
        if (count != 11 && count != 15) {
            Tarn::Debuger::LogError(LOG_TAG, "LoadFromAsset() line {0}: {1} fields, 11 or 15 expected: {2}", n + 1,
                                    count, line);
            continue;
        }
        std::array<int, 11> v{};
        bool ok = true;
        for (std::size_t i = 0; i < v.size() && ok; ++i) {
            ok = ParseInt(f[i], v[i]);
            if (!ok) Tarn::Debuger::LogError(LOG_TAG, "LoadFromAsset() line {0}: bad number '{1}'", n + 1, f[i]);
        }
        if (!ok) continue;
        // Filled by position: the column order must match the member order of SkinData, and
        // changing one alone would silently mix up the values.
        SkinData d{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
        // The first broken rule ends the chain and becomes the logged reason; null means the row
        // is good.
        const char* rule = nullptr;
        if (d.id < 0) rule = "negative id";
        else if (d.headSize <= 0 || d.bodySize <= 0 || d.tailSize <= 0) rule = "sizes must be positive";
        else if (d.bodyNum < 1) rule = "bodyNum must be at least 1";
        else if (d.skeletonToMuscleNodes < 1 || d.skeletonToMuscleNodes > d.skeletonToMuscleNodesMax)
            rule = "key-node spacing must satisfy 1 <= skeletonToMuscleNodes <= skeletonToMuscleNodesMax";
        else if (m_mapSkin.count(d.id) != 0) rule = "duplicate id";
        // Starts from the look derived from the id, which stays for an 11-field row and is fully
        // replaced by a valid 15-field one.
        SkinLook look = DefaultLook(d.id);
        if (rule == nullptr && count == 15) {
            if (!ParseSkinPattern(f[11], look.pattern)) rule = "unknown pattern";
            else if (!ParseColor(f[12], look.color1) || !ParseColor(f[13], look.color2) ||
                     !ParseColor(f[14], look.color3))
                rule = "colours must be #RRGGBB";
        }
        if (rule != nullptr) {
            Tarn::Debuger::LogError(LOG_TAG, "LoadFromAsset() line {0}: {1}: {2}", n + 1, rule, line);
            continue;
        }
        // Both maps get the id together, so every skin with data also has a look.
        m_mapSkin.emplace(d.id, d);
        m_mapLook.emplace(d.id, look);
        ++added;
    }
    return added;
}

// An unknown id is logged and answered with the map's first entry, or with m_none when the map is
// empty, so the caller gets a usable reference either way.
const SkinData& GetSkinConfig::getSkinDataById(int skinid) const {
    const auto found = m_mapSkin.find(skinid);
    if (found != m_mapSkin.end()) return found->second;
    Tarn::Debuger::LogError(LOG_TAG, "getSkinDataById() no skin {0}", skinid);
    return m_mapSkin.empty() ? m_none : m_mapSkin.begin()->second;
}

// Unlike the data lookup this logs nothing: an unknown id gets the look worked out from its
// number.
SkinLook GetSkinConfig::getSkinLookById(int skinid) const {
    const auto found = m_mapLook.find(skinid);
    return found != m_mapLook.end() ? found->second : DefaultLook(skinid);
}

// ---- computer-snake types -------------------------------------------------------------------

void GetAIConfig::Start() { StartTable(*this, m_AIConfig); }

int GetAIConfig::LoadFromAsset(std::string_view text) {
    const auto lines = SplitTableLines(text);
    // Counts the lines after the header before any is checked, whereas the return value counts
    // only accepted rows.
    m_allTypeNum = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
    int added = 0;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string line(lines[n]);
        std::array<std::string_view, 7> f;
        const int count = SplitFields(lines[n], f.data(), static_cast<int>(f.size()));
        if (count != 7) {
            Tarn::Debuger::LogError(LOG_TAG, "LoadFromAsset() line {0}: {1} fields, 7 expected: {2}", n + 1, count,
                                    line);
            continue;
        }
        AIData d;
        // Parsing stops at the first bad field and leaves the later members at their defaults, so
        // parsed has to be tested before the range rules look at d.
        const bool parsed = ParseInt(f[0], d.id) && ParseInt(f[1], d.headDistance) && ParseInt(f[2], d.attackHead) &&
                            ParseFloat(f[3], d.eatBodyTime) && ParseFloat(f[4], d.eatNormalMinTime) &&
                            ParseFloat(f[5], d.eatNormalMaxTime) && ParseInt(f[6], d.avoidCollide);
        const char* rule = nullptr;
        if (!parsed) rule = "bad number";
        else if (d.id < 0) rule = "negative id";
        else if (d.headDistance < 1) rule = "headDistance must be at least 1";
        else if (d.attackHead < 0 || d.attackHead > 10000 || d.avoidCollide < 0 || d.avoidCollide > 10000)
            rule = "attackHead and avoidCollide are chances out of 10000";
        else if (d.eatBodyTime < 0 || d.eatNormalMinTime < 0 || d.eatNormalMaxTime < d.eatNormalMinTime ||
                 d.eatBodyTime > 60 || d.eatNormalMaxTime > 60)
            rule = "times must satisfy 0 <= eatNormalMinTime <= eatNormalMaxTime <= 60, 0 <= eatBodyTime <= 60";
        else if (m_mapAI.count(d.id) != 0) rule = "duplicate id";
        if (rule != nullptr) {
            Tarn::Debuger::LogError(LOG_TAG, "LoadFromAsset() line {0}: {1}: {2}", n + 1, rule, line);
            continue;
        }
        m_mapAI.emplace(d.id, d);
        ++added;
    }
    return added;
}

const AIData& GetAIConfig::getAIDataById(int id) const {
    const auto found = m_mapAI.find(id);
    if (found != m_mapAI.end()) return found->second;
    Tarn::Debuger::LogError(LOG_TAG, "getAIDataById() no type {0}", id);
    return m_mapAI.empty() ? m_none : m_mapAI.begin()->second;
}

// ---- names ------------------------------------------------------------------------------------

void GetNameConfig::Start(Tarn::TarnRandom& random) {
    if (m_nameConfig.empty()) {
        Tarn::Debuger::LogWarning(LOG_TAG, MISSING_TEXT);
        return;
    }
    LoadFromAsset(m_nameConfig, random);
}

int GetNameConfig::LoadFromAsset(std::string_view text, Tarn::TarnRandom& random) {
    m_nameList.clear();
    const auto lines = SplitTableLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].size() > NAME_MAX_BYTES || !IsShowableText(lines[n])) {
            Tarn::Debuger::LogError(LOG_TAG, "LoadFromAsset() line {0}: not a showable name of at most {1} bytes",
                                    n + 1, NAME_MAX_BYTES);
            continue;
        }
        m_nameList.emplace_back(lines[n]);
    }
    m_maxNum = static_cast<int>(m_nameList.size());
    // Only a starting point is drawn; getName then walks the list in order from there, so names
    // repeat only after the whole list was used.
    m_currentIndex = random.Range(0, m_maxNum);
    return m_maxNum;
}

const std::string& GetNameConfig::getName() {
    if (m_maxNum <= 0) {
        Tarn::Debuger::LogError(LOG_TAG, "getName() the name table is empty");
        return m_empty;
    }
    // Steps before reading, so the first name is the one after the drawn index. With 5 names,
    // index 4 becomes 5 and wraps to 0. The returned reference lasts until the list is loaded
    // again.
    m_currentIndex = m_currentIndex + 1;
    if (m_currentIndex >= m_maxNum || m_currentIndex < 0) m_currentIndex = 0;
    return m_nameList[static_cast<std::size_t>(m_currentIndex)];
}

}  // namespace Vermio::Game::Data
