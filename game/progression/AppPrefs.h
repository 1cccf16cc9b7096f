// AppPrefs: the engine's persisted preferences under the application's key prefix.
// Every key is stored as prefix + "_" + key. The game never sets a prefix, so its keys are
// stored with a leading underscore ("_nickname"). Sets are durable when they return.
#pragma once

#include <string>
#include <string_view>

namespace Vermio {

class AppPrefs {
public:
    static void Init(std::string keyPrefix);
    static std::string GetKey(std::string_view key);  // prefix + "_" + key

    // --- values (absent keys give the default; the one-argument forms 0, 0.0 or "")
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static bool SetInt(std::string_view key, int value);  // true once stored
    static bool SetFloat(std::string_view key, float value);
    static bool SetString(std::string_view key, std::string_view value);

    // --- the whole store (no prefix)
    static void DeleteAll();
    static void Save();
};

}  // namespace Vermio
