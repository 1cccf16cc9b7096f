/*
 * Chooses a language table from the system language, loads it and answers lookups by key.
 * GetInstance goes through init, which builds the object on first use, and Reset drops it so that
 * the next call reads the language again. When the table is missing, lookups give null or an empty
 * string.
 */
#include "progression/LocalizationManager.h"

#include <utility>

#include "Engine/Paths.h"
#include "Engine/Resources.h"
#include "runtime/Debuger.h"

namespace Vermio {

void LocalizationManager::init() {
    if (!_instance) _instance = std::make_unique<LocalizationManager>(ReadLanguage());
}

LocalizationManager& LocalizationManager::GetInstance() {
    init();
    return *_instance;
}

// References from GetInstance and pointers from GetValue must not be used after this.
void LocalizationManager::Reset() { _instance.reset(); }

LocalizationManager::LocalizationManager(std::string languageName) : language(std::move(languageName)) {
    const auto text = Engine::Resources::LoadText(std::string(preDir) + language);
    if (!text) {
        Tarn::Debuger::LogError(LOG_TAG, "the language table {0}{1} is missing; texts will be empty", preDir, language);
        return;
    }
    ParseTable(*text, dic);
    Tarn::Debuger::Log(LOG_TAG, "language {0}: {1} texts", language, dic.size());
}

const std::string* LocalizationManager::GetValue(std::string_view key) const {
    const auto it = dic.find(key);
    return it == dic.end() ? nullptr : &it->second;
}

std::string LocalizationManager::GetText(std::string_view key) const {
    const std::string* value = GetValue(key);
    return value ? *value : std::string();
}

std::string LocalizationManager::LanguageFor(std::string_view code) {
    // The locale is normalized first, so the comparisons need just the short codes. A code without
    // a match falls back to English.
    const std::string normal = Engine::Paths::LanguageFromLocale(code);
    if (normal == "zh-TW") return chineseTra;
    if (normal == "th") return thai;
    if (normal == "zh") return chinese;
    if (normal == "ja") return japanese;
    return english;
}

std::string LocalizationManager::ReadLanguage() { return LanguageFor(Engine::Paths::SystemLanguage()); }

// Reads one entry per line, with or without a final newline. The value ends at a second equals
// sign, so "a=b=c" stores "b" under "a". Lines without an equals sign are skipped, and a repeated
// key keeps its last value.
void LocalizationManager::ParseTable(std::string_view text, std::map<std::string, std::string, std::less<>>& out) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t first = line.find('=');
        if (first == std::string_view::npos) continue;
        const std::string_view rest = line.substr(first + 1);
        const std::string_view value = rest.substr(0, rest.find('='));
        out.insert_or_assign(std::string(line.substr(0, first)), std::string(value));
    }
}

std::string LocalizationManager::Format(std::string_view text, const std::vector<std::string>& args) {
    return Tarn::Debuger::Format(text, args);
}

}  // namespace Vermio
