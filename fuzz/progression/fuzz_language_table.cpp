// Language tables: any bytes load without failing, and every stored entry obeys the line rules
// (no line feed in a key or a value, no "=" in a value).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzQuiet.h"
#include "progression/LocalizationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzQuiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string, std::less<>> table;
    Vermio::LocalizationManager::ParseTable(text, table);
    for (const auto& [key, value] : table) {
        if (key.find('\n') != std::string::npos || key.find('=') != std::string::npos) std::abort();
        if (value.find('\n') != std::string::npos || value.find('=') != std::string::npos) std::abort();
        if (key.size() + value.size() + 1 > size) std::abort();
    }
    if (table.size() > size) std::abort();
    return 0;
}
