// PlayerPrefs: the persisted key-value preferences (integers, floats, strings by key).
// Stored in SQLite ("prefs.db" in the data directory, opened on first use). Every set is
// one committed transaction in write-ahead-log mode, synced before it returns, so a value is
// kept even if the process is killed (or the machine loses power) right after the call.
// A key holds one value of one type; reading it as another type gives the default.
// Reads never fail: a missing key or a broken store gives the default and a log line. A damaged
// file (checked on open and after the first failing read or write) is set aside and the values
// still readable are carried over into a fresh one.
// Main thread use is the norm; calls are serialised, so other threads are safe too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::PlayerPrefs {

// --- values
int GetInt(std::string_view key, int defaultValue = 0);
bool SetInt(std::string_view key, int value);  // true once durably stored
float GetFloat(std::string_view key, float defaultValue = 0.0f);
bool SetFloat(std::string_view key, float value);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
bool SetString(std::string_view key, std::string_view value);

// --- keys
bool HasKey(std::string_view key);
bool DeleteKey(std::string_view key);
bool DeleteAll();
void Save();  // sets are already durable; this only folds the log back into the file

// --- store
bool OpenFile(const std::filesystem::path& path);  // a store file of its own (tools, tests)
void UseMemoryStore();                             // an empty store that is never written (tests)
void Close();                                      // the next call reopens the data directory's store
std::filesystem::path StorePath();                 // the open file; empty for the memory store

// Sound: the store works. Recovered: the file was damaged, is kept aside, and the store
// started again from what could still be read (some values may be back at their defaults).
// Unreadable: nothing can be stored this run; values set now live in memory only.
// Derived files must not be rewritten from defaults unless the store is Sound.
enum class Health { Sound, Recovered, Unreadable };
Health StoreHealth();  // of the open store (opening it when needed); reset by the next open

}  // namespace Engine::PlayerPrefs
