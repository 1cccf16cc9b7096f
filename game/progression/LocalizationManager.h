// LocalizationManager: the screen texts of one language, chosen from the system language at
// start-up (--lang overrides it) and fixed for the run. A language table is the text asset
// "mulLan/<Language>": lines "key=value" separated by line feeds; the value is the text between
// the first and the second "=" (nothing is trimmed). Lines without "=" are skipped; of two
// lines with the same key the later one wins.
// Texts may hold {0}, {1} ... placeholders; Format fills them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vermio {

class LocalizationManager {
public:
    static constexpr const char* LOG_TAG = "LocalizationManager";
    static constexpr const char* chinese = "Chinese";
    static constexpr const char* english = "English";
    static constexpr const char* thai = "Thai";
    static constexpr const char* chineseTra = "ChineseTra";
    static constexpr const char* japanese = "Japanese";
    static constexpr const char* preDir = "mulLan/";

    std::string language = english;
    std::map<std::string, std::string, std::less<>> dic;

    static void init();                         // makes the instance if there is none
    static LocalizationManager& GetInstance();  // made (and loaded) on first use
    static void Reset();                        // drops the instance (tests, tools)

    const std::string* GetValue(std::string_view key) const;  // null when the key is missing
    std::string GetText(std::string_view key) const;          // "" when the key is missing

    static std::string ReadLanguage();                                // from the system language
    static std::string LanguageFor(std::string_view systemLanguage);  // "zh-TW" -> "ChineseTra"
    static void ParseTable(std::string_view text, std::map<std::string, std::string, std::less<>>& dic);
    static std::string Format(std::string_view text, const std::vector<std::string>& args);

    explicit LocalizationManager(std::string languageName);  // loads "mulLan/" + languageName

private:
    static inline std::unique_ptr<LocalizationManager> _instance;
};

}  // namespace Vermio
