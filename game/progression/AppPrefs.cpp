/*
 * Forwards typed preference reads and writes to the engine's store, after GetKey has put the
 * shared prefix in front of the key.
 */
#include "progression/AppPrefs.h"

#include <utility>

#include "Engine/PlayerPrefs.h"

namespace Vermio {
namespace {
std::string& Prefix() {
    static std::string prefix;
    return prefix;
}
}  // namespace

// Affects later calls only: values stored under an earlier prefix are not moved and will no longer
// be found, so set it before the first access.
void AppPrefs::Init(std::string keyPrefix) { Prefix() = std::move(keyPrefix); }

std::string AppPrefs::GetKey(std::string_view key) {
    // The underscore is added even when the prefix is empty. Prefix "app" and key "nickname" give
    // "app_nickname".
    std::string full = Prefix();
    full += '_';
    full += key;
    return full;
}

int AppPrefs::GetInt(std::string_view key, int defaultValue) {
    return Engine::PlayerPrefs::GetInt(GetKey(key), defaultValue);
}
float AppPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Engine::PlayerPrefs::GetFloat(GetKey(key), defaultValue);
}
std::string AppPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Engine::PlayerPrefs::GetString(GetKey(key), defaultValue);
}
bool AppPrefs::HasKey(std::string_view key) { return Engine::PlayerPrefs::HasKey(GetKey(key)); }
bool AppPrefs::SetInt(std::string_view key, int value) { return Engine::PlayerPrefs::SetInt(GetKey(key), value); }
bool AppPrefs::SetFloat(std::string_view key, float value) { return Engine::PlayerPrefs::SetFloat(GetKey(key), value); }
bool AppPrefs::SetString(std::string_view key, std::string_view value) {
    return Engine::PlayerPrefs::SetString(GetKey(key), value);
}
// Clears the entire store, including keys written without this prefix.
void AppPrefs::DeleteAll() { Engine::PlayerPrefs::DeleteAll(); }
void AppPrefs::Save() { Engine::PlayerPrefs::Save(); }

}  // namespace Vermio
