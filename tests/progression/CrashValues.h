// The values the crash test writes: each slot is one preference written through PrefsManager or
// AppPrefs, and every value names its sequence number, so the checker knows which write it
// sees and whether that write is whole.
#pragma once

#include <charconv>
#include <optional>
#include <string>

#include "progression/AppPrefs.h"
#include "progression/PrefsManager.h"

namespace CrashValues {

inline constexpr int SLOTS = 6;

// A text of varying length that names seq and can be checked: "seq:<n>:" + n % 97 + 1 copies of
// a letter + ":end".
inline std::string Text(long long seq) {
    return "seq:" + std::to_string(seq) + ":" + std::string(static_cast<std::size_t>(seq % 97 + 1), 'a' + seq % 26) +
           ":end";
}

inline std::optional<long long> ParseText(const std::string& text) {
    if (!text.starts_with("seq:")) return std::nullopt;
    const std::size_t colon = text.find(':', 4);
    if (colon == std::string::npos) return std::nullopt;
    long long seq = 0;
    const auto [end, error] = std::from_chars(text.data() + 4, text.data() + colon, seq);
    if (error != std::errc() || end != text.data() + colon || Text(seq) != text) return std::nullopt;
    return seq;
}

inline bool Write(int slot, long long seq) {
    using Vermio::AppPrefs;
    using Vermio::PrefsManager;
    const int value = static_cast<int>(seq);
    switch (slot) {
        case 0: PrefsManager::setCoins(value); return PrefsManager::getCoins() == value;
        // The raw store: the nickname rules would cut these long texts.
        case 1: return AppPrefs::SetString(PrefsManager::NickName, Text(seq));
        case 2: PrefsManager::SetUnlimitMaxLength(value); return true;
        case 3: PrefsManager::SetMagnetLevel(3, value); return true;
        case 4: return AppPrefs::SetString(PrefsManager::OwnerSkinIDs, Text(seq));
        default: return AppPrefs::SetInt("TaskData_Process_24_124", value);
    }
}

// The sequence number stored in a slot, none when absent or not a whole value.
inline std::optional<long long> Read(int slot) {
    using Vermio::AppPrefs;
    using Vermio::PrefsManager;
    switch (slot) {
        case 0:
            return AppPrefs::HasKey(PrefsManager::CoinsNum) ? std::optional<long long>(PrefsManager::getCoins())
                                                            : std::nullopt;
        case 1:
            return AppPrefs::HasKey(PrefsManager::NickName) ? ParseText(AppPrefs::GetString(PrefsManager::NickName))
                                                            : std::nullopt;
        case 2:
            return AppPrefs::HasKey(PrefsManager::UnLimitMaxLength)
                       ? std::optional<long long>(PrefsManager::GetUnlimitMaxLength())
                       : std::nullopt;
        case 3:
            return AppPrefs::HasKey("magnetkey3") ? std::optional<long long>(PrefsManager::GetMagnetLevel(3))
                                                  : std::nullopt;
        case 4:
            return AppPrefs::HasKey(PrefsManager::OwnerSkinIDs)
                       ? ParseText(AppPrefs::GetString(PrefsManager::OwnerSkinIDs))
                       : std::nullopt;
        default:
            return AppPrefs::HasKey("TaskData_Process_24_124")
                       ? std::optional<long long>(AppPrefs::GetInt("TaskData_Process_24_124"))
                       : std::nullopt;
    }
}

}  // namespace CrashValues
