// Settings: the build's settings, read from assets/settings.json and overridden key by key
// by <data dir>/settings.json (so a player or a test can change one without touching the
// shipped file). A file that is missing is skipped; one that is not valid JSON is reported
// in one log line and skipped, so its keys keep their defaults. Read on first use and again
// after the data directory changes.
// Keys in use: "adsGameId", "webServiceUrl", "webServiceAppId", "shareHashtag",
// "promotedGames" (list of records: name, package, storeUrl, event), "broadcastAddress"
// (default DEFAULT_BROADCAST_ADDRESS), "feedbackAddress", "feedbackSubject", "storeUrl", and the
// stand-ins' own keys (see docs/services.md).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Settings {

using Record = std::map<std::string, std::string>;  // one object of a list, its fields as text

// "broadcastAddress" when no file sets it: the limited broadcast of the local network.
inline constexpr const char* DEFAULT_BROADCAST_ADDRESS = "255.255.255.255";

// --- values (a wrong type gives the default and a warning)
std::string GetString(std::string_view key, std::string_view defaultValue = {});  // numbers as decimal text
int GetInt(std::string_view key, int defaultValue = 0);                           // also a decimal text
bool GetBool(std::string_view key, bool defaultValue = false);
std::vector<std::string> GetList(std::string_view key);  // a list of texts (numbers as text)
std::vector<Record> GetRecords(std::string_view key);    // a list of objects
bool Has(std::string_view key);

// --- sources
void Reload();  // read both files again
// Reads these two files instead of the usual ones (tools, tests); an empty path is skipped.
void LoadFrom(const std::filesystem::path& shipped, const std::filesystem::path& overrides);

}  // namespace Engine::Settings
