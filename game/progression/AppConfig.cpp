/*
 * Holds one process-wide configuration and converts it to and from a Protocol Buffers record on
 * disk. Init replaces the held value only after a complete decode, and Save writes whatever the
 * value holds at that moment.
 */
#include "progression/AppConfig.h"

#include "Engine/Paths.h"
#include "network/PBSerializer.h"
#include "progression/FileUtils.h"
#include "proto/AppConfig.pb.h"
#include "runtime/Debuger.h"

using Tarn::Network::PBSerializer;

namespace Vermio {
namespace {
AppConfig& Stored() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static AppConfig value;
    return value;
}
}  // namespace

AppConfig& AppConfig::Value() { return Stored(); }

std::string AppConfig::Path() { return Engine::Paths::DataFile(FILE_NAME).string(); }

void AppConfig::Init() {
    const auto bytes = FileUtils::ReadFile(Path());
    if (!bytes || bytes->empty()) return;
    auto decoded = Decode(*bytes);
    if (!decoded) {
        Tarn::Debuger::LogError(LOG_TAG, "Init() cannot decode {0}; keeping the current configuration", Path());
        return;
    }
    // Assigns into the same object, so references from Value() stay valid. The mainUserData
    // pointer is replaced, though, and anyone holding the old one keeps the old record.
    Stored() = std::move(*decoded);
}

bool AppConfig::Save() {
    const std::vector<std::uint8_t> bytes = Encode(Stored());
    return FileUtils::SaveFile(Path(), std::span<const std::uint8_t>(bytes)) >= 0;
}

std::vector<std::uint8_t> AppConfig::Encode(const AppConfig& config) {
    Proto::AppConfig record;
    // A null user is left out of the record; Decode then reads the message's default fields and
    // still returns a non-null user.
    if (config.mainUserData) {
        Proto::UserData* user = record.mutable_mainuserdata();
        user->set_id(config.mainUserData->id);
        user->set_name(config.mainUserData->name);
        user->set_level(config.mainUserData->level);
        user->set_defaultsnakeid(config.mainUserData->defaultSnakeId);
    }
    record.set_enablebgmusic(config.enableBgMusic);
    record.set_enablesoundeffect(config.enableSoundEffect);
    return PBSerializer::NSerialize(record);
}

std::optional<AppConfig> AppConfig::Decode(std::span<const std::uint8_t> bytes) {
    const auto record = PBSerializer::NDeserialize<Proto::AppConfig>(bytes);
    if (!record) return std::nullopt;
    AppConfig config;
    const Proto::UserData& user = record->mainuserdata();
    config.mainUserData->id = user.id();
    config.mainUserData->name = user.name();
    config.mainUserData->level = user.level();
    config.mainUserData->defaultSnakeId = user.defaultsnakeid();
    config.enableBgMusic = record->enablebgmusic();
    config.enableSoundEffect = record->enablesoundeffect();
    return config;
}

}  // namespace Vermio
