// Apps: finding and starting other installed programs, and opening links.
// An app is named by its package name (a phone's "com.maker.game") or command name. The
// desktop service finds it as a desktop entry "<name>.desktop" in the XDG application
// folders or as an executable on PATH, and starts it with posix_spawn and an argument
// list (never through a shell). Links (http, https, mailto) open with xdg-open.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Engine::Platform {

class IAppLauncher {
public:
    virtual ~IAppLauncher() = default;
    virtual bool IsInstalled(std::string_view name) = 0;  // false for a malformed name
    virtual bool Launch(std::string_view name) = 0;       // true once started
    virtual bool OpenUrl(std::string_view url) = 0;       // true once handed to the system
};

IAppLauncher& Apps();
void SetApps(std::unique_ptr<IAppLauncher> apps);  // nullptr restores the default

// A name that may be looked up: letters, digits, '.', '_', '-', not starting with '.' or '-'.
bool IsValidAppName(std::string_view name);

}  // namespace Engine::Platform
