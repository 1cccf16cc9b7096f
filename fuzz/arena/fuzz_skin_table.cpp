// The skin table loader on any text: it never crashes, and every record it keeps satisfies the
// table's rules, so the arena can rely on them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "arena/data/ConfigTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ArenaFuzz::QuietLogs();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Vermio::Game::Data::GetSkinConfig table;
    const int added = table.LoadFromAsset(text);
    ARENA_FUZZ_CHECK(added == static_cast<int>(table.m_mapSkin.size()));
    ARENA_FUZZ_CHECK(added <= static_cast<int>(Vermio::Game::Data::SplitTableLines(text).size()));
    for (const auto& [id, skin] : table.m_mapSkin) {
        ARENA_FUZZ_CHECK(id == skin.id && id >= 0);
        ARENA_FUZZ_CHECK(skin.bodyNum >= 1);
        ARENA_FUZZ_CHECK(skin.skeletonToMuscleNodes >= 1 &&
                         skin.skeletonToMuscleNodes <= skin.skeletonToMuscleNodesMax);
        ARENA_FUZZ_CHECK(skin.headSize > 0 && skin.bodySize > 0 && skin.tailSize > 0);
        ARENA_FUZZ_CHECK(&table.getSkinDataById(id) == &skin);
        const auto look = table.getSkinLookById(id);
        ARENA_FUZZ_CHECK(static_cast<int>(look.pattern) >= 0 && look.pattern < Vermio::Game::Data::SkinPattern::Count);
        ARENA_FUZZ_CHECK(look.color1 <= 0xFFFFFF && look.color2 <= 0xFFFFFF && look.color3 <= 0xFFFFFF);
    }
    // Loading the same text again adds nothing (every id is taken).
    ARENA_FUZZ_CHECK(table.LoadFromAsset(text) == 0);
    table.getSkinDataById(-12345);  // unknown: an error line and a neutral record
    return 0;
}
