// The name table loader on any text: no crash; the names it keeps are whole lines that a
// label can show, and handing them out cycles through the table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "arena/data/ConfigTables.h"
#include "arena/data/TarnRandom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ArenaFuzz::QuietLogs();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Vermio::Game::Data::GetNameConfig table;
    // The seed comes from the input's length, so a run depends on the input alone and a failing
    // input fails again when replayed.
    Tarn::TarnRandom random(Tarn::TarnRandom::Source::Seeded, static_cast<int>(size));
    const int count = table.LoadFromAsset(text, random);
    ARENA_FUZZ_CHECK(count == table.m_maxNum && count == static_cast<int>(table.m_nameList.size()));
    ARENA_FUZZ_CHECK(count <= static_cast<int>(Vermio::Game::Data::SplitTableLines(text).size()));
    for (const std::string& name : table.m_nameList) {
        ARENA_FUZZ_CHECK(!name.empty() && name.size() <= 48);
        ARENA_FUZZ_CHECK(name.find('\n') == std::string::npos && name.find('\r') == std::string::npos);
        // The name must occur in the text as one run of bytes, so a loader that altered or joined
        // characters would be caught.
        ARENA_FUZZ_CHECK(text.find(name) != std::string_view::npos);
        // The cast matters where char is signed: the byte 0xE9 would be -23 there and fail the
        // test, although it is a valid part of a UTF-8 name.
        for (const char c : name) ARENA_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    if (count > 0) {
        ARENA_FUZZ_CHECK(table.m_currentIndex >= 0 && table.m_currentIndex < count);
        const std::string first = table.getName();
        // With three names, the call above takes one, this loop takes two, and the fourth call
        // must give the first name again.
        for (int i = 1; i < count; ++i) table.getName();
        ARENA_FUZZ_CHECK(table.getName() == first);
    } else {
        ARENA_FUZZ_CHECK(table.getName().empty());
    }
    return 0;
}
