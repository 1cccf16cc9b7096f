// The computer-snake table loader on any text: no crash, and every record it keeps is usable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "arena/data/ConfigTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ArenaFuzz::QuietLogs();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Vermio::Game::Data::GetAIConfig table;
    const int added = table.LoadFromAsset(text);
    const int lines = static_cast<int>(Vermio::Game::Data::SplitTableLines(text).size());
    // The first line is not counted as a type: three lines give 2 and one line gives 0. The guard
    // makes text without lines give 0 instead of -1.
    ARENA_FUZZ_CHECK(table.getTypeNum() == (lines > 0 ? lines - 1 : 0));
    ARENA_FUZZ_CHECK(added == static_cast<int>(table.m_mapAI.size()) && added <= table.getTypeNum());
    for (const auto& [id, ai] : table.m_mapAI) {
        ARENA_FUZZ_CHECK(id == ai.id && id >= 0);
        ARENA_FUZZ_CHECK(ai.headDistance >= 1);
        ARENA_FUZZ_CHECK(ai.attackHead >= 0 && ai.attackHead <= 10000 && ai.avoidCollide >= 0 &&
                         ai.avoidCollide <= 10000);
        // Infinity would pass the range tests that follow, since 0 <= inf and inf <= inf both
        // hold, so finiteness needs a check of its own.
        ARENA_FUZZ_CHECK(std::isfinite(ai.eatBodyTime) && std::isfinite(ai.eatNormalMinTime) &&
                         std::isfinite(ai.eatNormalMaxTime));
        ARENA_FUZZ_CHECK(ai.eatBodyTime >= 0 && ai.eatNormalMinTime >= 0 && ai.eatNormalMinTime <= ai.eatNormalMaxTime);
        // Addresses are compared, so a lookup that returned an equal copy or a fallback record
        // would be caught.
        ARENA_FUZZ_CHECK(&table.getAIDataById(id) == &ai);
    }
    // Kept ids are never negative, so -1 takes the unknown-id path; here it only has to return.
    table.getAIDataById(-1);
    return 0;
}
