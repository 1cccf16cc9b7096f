// "AppConfig.data": any bytes decode or are refused without failing, and what decodes comes
// back unchanged after being written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzQuiet.h"
#include "progression/AppConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzQuiet();
    const auto config = Vermio::AppConfig::Decode(std::span<const std::uint8_t>(data, size));
    // A refusal is a valid outcome; only bytes that decode go on to the round trip.
    if (!config) return 0;
    const std::vector<std::uint8_t> bytes = Vermio::AppConfig::Encode(*config);
    const auto again = Vermio::AppConfig::Decode(bytes);
    if (!again) std::abort();
    // Both user records are dereferenced without a test, so Decode must supply one whenever it
    // succeeds.
    const Vermio::UserData& a = *config->mainUserData;
    const Vermio::UserData& b = *again->mainUserData;
    if (a.id != b.id || a.name != b.name || a.level != b.level || a.defaultSnakeId != b.defaultSnakeId) std::abort();
    if (config->enableBgMusic != again->enableBgMusic || config->enableSoundEffect != again->enableSoundEffect)
        std::abort();
    // Compared with the first encoding and not with the input, as different bytes may decode to
    // one configuration. This also covers encoded fields that are not compared above.
    if (Vermio::AppConfig::Encode(*again) != bytes) std::abort();
    return 0;
}
