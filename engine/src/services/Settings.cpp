/*
 * Answers typed lookups of settings kept as one JSON object in a single shared State. The getters
 * lock its mutex, let Find load or reload the files when needed, and convert the value found. A
 * missing key gives the caller's default silently, or an empty list from GetList and GetRecords; a
 * value of the wrong type also logs a warning. Values are layered: built-in ones first, then the
 * shipped file, then the overrides, so the last layer holding a key wins.
 */
#include "Engine/Settings.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Engine/Log.h"
#include "Engine/Paths.h"
#include "services/PathsInternal.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace Engine::Settings {
namespace {

// What holds when no file says otherwise.
json BuiltIn() { return json{{"broadcastAddress", DEFAULT_BROADCAST_ADDRESS}}; }

// The mutex guards the fields below it. It is not recursive, so code that holds it must call Find
// or LoadLocked and not a public function of this namespace, which would lock it again.
struct State {
    std::mutex mutex;
    json values = BuiltIn();
    bool loaded = false;
    bool custom = false;  // LoadFrom chose the files
    fs::path shipped, overrides;
    unsigned generation = 0;
};

State& S() {
    static State state;
    return state;
}

// Merges the top-level keys of one file into values; reports and skips a broken file.
void Merge(json& values, const fs::path& path) {
    if (path.empty()) return;
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // An empty file passes this test, because a copy of no characters marks text as failed and not
    // in; json::parse then rejects the empty text.
    if (!in) {
        Log::Error("Settings: cannot read " + path.string() + "; using the defaults for its keys");
        return;
    }
    json parsed;
    try {
        parsed = json::parse(text.str());
    } catch (const json::parse_error& e) {
        // The parser's message names the place of the fault.
        Log::Error("Settings: " + path.string() + " is not valid JSON (" + e.what() +
                   "); using the defaults for its keys");
        return;
    }
    if (!parsed.is_object()) {
        Log::Error("Settings: " + path.string() + " must hold one JSON object; using the defaults for its keys");
        return;
    }
    // Replaces whole values without merging nested objects: {"a":{"x":1,"y":2}} followed by
    // {"a":{"x":3}} leaves a with x alone.
    for (auto& [key, value] : parsed.items()) values[key] = value;
}

// The caller must hold the mutex. Values restart from BuiltIn, so a key deleted from a file does
// not survive a reload.
void LoadLocked(State& s) {
    s.values = BuiltIn();
    if (s.custom) {
        Merge(s.values, s.shipped);
        Merge(s.values, s.overrides);
    } else {
        Merge(s.values, Paths::AssetsDir() / "settings.json");
        Merge(s.values, Paths::DataDir() / "settings.json");
    }
    s.loaded = true;
    s.generation = Paths::DataDirGeneration();
}

// The value under key, or nullptr; loads or reloads first when needed.
const json* Find(State& s, std::string_view key) {
    // Files chosen by LoadFrom do not depend on the data directory, so a new generation does not
    // reload them. The pointer returned below goes into s.values and holds only until the next
    // load, so callers finish with it under the lock.
    if (!s.loaded || (!s.custom && s.generation != Paths::DataDirGeneration())) LoadLocked(s);
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : &*it;
}

void WrongType(std::string_view key, const char* wanted) {
    Log::Warning("Settings: \"" + std::string(key) + "\" is not " + wanted + "; using the default");
}

// Numbers become their JSON text, so 5 gives "5". Null, arrays and objects have no text form here
// and give nullopt.
std::optional<std::string> AsText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) return v.dump();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return std::nullopt;
}

}  // namespace

std::string GetString(std::string_view key, std::string_view defaultValue) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const json* v = Find(s, key);
    if (!v) return std::string(defaultValue);
    // AsText would turn true into "true"; a boolean is refused here but accepted as a list item or
    // record field.
    if (auto text = AsText(*v); text && !v->is_boolean()) return *text;
    WrongType(key, "a text");
    return std::string(defaultValue);
}

int GetInt(std::string_view key, int defaultValue) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const json* v = Find(s, key);
    if (!v) return defaultValue;
    if (v->is_number_integer()) {
        const auto n = v->get<long long>();
        // A number such as 3000000000 lies above INT32_MAX and falls through to the warning
        // instead of being cut down to an int.
        if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int>(n);
    } else if (v->is_string()) {
        const auto& text = v->get_ref<const std::string&>();
        int n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The whole text must be the number: "42" gives 42, while "42px" stops early and " 42"
        // fails at the space.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return n;
    }
    WrongType(key, "a whole number");
    return defaultValue;
}

bool GetBool(std::string_view key, bool defaultValue) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const json* v = Find(s, key);
    if (!v) return defaultValue;
    if (v->is_boolean()) return v->get<bool>();
    WrongType(key, "true or false");
    return defaultValue;
}

std::vector<std::string> GetList(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const json* v = Find(s, key);
    std::vector<std::string> out;
    if (!v) return out;
    if (!v->is_array()) {
        WrongType(key, "a list");
        return out;
    }
    for (const json& item : *v) {
        // One item without a text form discards the entire list, so callers don't get a shortened
        // one.
        auto text = AsText(item);
        if (!text) {
            WrongType(key, "a list of texts");
            return {};
        }
        out.push_back(std::move(*text));
    }
    return out;
}

std::vector<Record> GetRecords(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const json* v = Find(s, key);
    std::vector<Record> out;
    if (!v) return out;
    if (!v->is_array()) {
        WrongType(key, "a list of records");
        return out;
    }
    for (const json& item : *v) {
        if (!item.is_object()) {
            WrongType(key, "a list of records");
            return {};
        }
        // A field that is null, an array or an object is left out of the record without a warning,
        // whereas an item that is no object discards the whole result.
        Record record;
        for (auto& [field, value] : item.items())
            if (auto text = AsText(value)) record[field] = std::move(*text);
        out.push_back(std::move(record));
    }
    return out;
}

bool Has(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return Find(s, key) != nullptr;
}

void Reload() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
}

void LoadFrom(const fs::path& shipped, const fs::path& overrides) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Two empty paths switch back to the standard directories. With just one empty, Merge skips it
    // and the other file still counts.
    s.custom = !(shipped.empty() && overrides.empty());
    s.shipped = shipped;
    s.overrides = overrides;
    LoadLocked(s);
}

}  // namespace Engine::Settings
