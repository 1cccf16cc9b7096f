// Text helpers of the single-player screens: texts change only when their words do (a text
// that stays the same costs nothing per frame), numbers are written without building strings,
// and every visible word comes from the language table.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "Engine/Text.h"
#include "services/LocalizationManager.h"

namespace Vermio::UI::PVE {

inline void SetTextIfChanged(Engine::Text* text, std::string_view value) {
    if (text != nullptr && text->text() != value) text->SetText(std::string(value));
}

inline void SetNumber(Engine::Text* text, long long value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    SetTextIfChanged(text, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

// "mm:ss": whole minutes (not wrapped at 60) and seconds, two digits each below 10.
inline std::string_view FormatClock(int seconds, char (&buffer)[16]) {
    if (seconds < 0) seconds = 0;
    const int m = seconds / 60;
    const int s = seconds % 60;
    char* p = buffer;
    if (m < 10) *p++ = '0';
    p = std::to_chars(p, buffer + 12, m).ptr;
    *p++ = ':';
    *p++ = static_cast<char>('0' + s / 10);
    *p++ = static_cast<char>('0' + s % 10);
    return {buffer, static_cast<std::size_t>(p - buffer)};
}

// The text of a language key ("" when the table lacks it).
inline std::string Tr(std::string_view key) { return LocalizationManager::GetInstance().GetText(key); }

}  // namespace Vermio::UI::PVE
