// Paths: where the game keeps its data and finds its assets, and what the system says about
// language and version.
//  - data directory: --data-dir, else $XDG_DATA_HOME/vermio, else ~/.local/share/vermio;
//    created on first request.
//  - assets directory: $VERMIO_ASSETS, else the first folder of AssetsSearchPath that exists:
//    ../share/vermio from the executable (an installed game, wherever it was moved), "assets"
//    next to the executable (or one level up), the checkout's assets/ for programs of its
//    build tree, the install prefix's share/vermio. None: an error line naming them all.
//  - system language: --lang, else the first of LANGUAGE, LC_ALL, LC_MESSAGES, LANG that is
//    set, as a short code: "en", "zh" (simplified), "zh-TW" (traditional), "th", "ja", ...
//  - application version: the build's project version.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Paths {

// --- data directory
const std::filesystem::path& DataDir();                 // created on demand (an error line if it cannot be)
void SetDataDir(std::filesystem::path dir);             // --data-dir; empty restores the default
std::filesystem::path DataFile(std::string_view name);  // DataDir() / name

// --- assets directory
const std::filesystem::path& AssetsDir();
void SetAssetsDir(std::filesystem::path dir);  // empty restores the search above

// --- language and version
std::string SystemLanguage();                             // short code, see above
void SetLanguage(std::string code);                       // --lang (any locale form); empty restores the locale
std::string LanguageFromLocale(std::string_view locale);  // "zh_HK.UTF-8" -> "zh-TW", "C" -> "en"
std::string AppVersion();                                 // e.g. "0.1.0"

std::filesystem::path ExecutableDir();  // folder of the running program
// The folders searched for the assets, in order, for a program in exeDir.
std::vector<std::filesystem::path> AssetsSearchPath(const std::filesystem::path& exeDir);

}  // namespace Engine::Paths
