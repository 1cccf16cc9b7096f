// AppConfig: the stored application configuration, the file "AppConfig.data" in the data
// directory (one Protocol Buffers record, game/proto/AppConfig.proto). It holds the logged-in
// user's record (the same object as UserManager's after login) and two sound switches that the
// game does not read (the preferences hold the switches in use). Only Save is used, at login.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "progression/UserData.h"

namespace Vermio {

class AppConfig {
public:
    static constexpr const char* LOG_TAG = "AppConfig";
    static constexpr const char* FILE_NAME = "AppConfig.data";

    std::shared_ptr<UserData> mainUserData = std::make_shared<UserData>();
    bool enableBgMusic = true;
    bool enableSoundEffect = true;

    static AppConfig& Value();  // made on first use
    static std::string Path();  // <data dir>/AppConfig.data
    static void Init();         // reads Path(); keeps Value when missing, empty or undecodable
    static bool Save();         // writes Value to Path() (atomically); false with a log line

    // The file's bytes and back (the fuzzers and tests use these too).
    static std::vector<std::uint8_t> Encode(const AppConfig& config);
    static std::optional<AppConfig> Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace Vermio
