// HomeModule: the home page's menu ("HomeModule"). It opens the modules that exist (the
// single-player and multiplayer modes, the profile and the settings) and answers every other
// name with the "模块正在开发中..." box titled with that name.
#pragma once

#include <any>
#include <string>

#include "module/BusinessModule.h"

namespace Vermio::Module {

class HomeModule : public Tarn::Module::Framework::BusinessModule {
public:
    static constexpr const char* LOG_TAG = "HomeModule";
    static constexpr const char* NAME = "HomeModule";
    static constexpr const char* FULL_NAME = "Vermio.Module.HomeModule";

    HomeModule() : BusinessModule(NAME) {}

    void OpenModule(const std::string& name, const std::any& arg);
    void TryReLogin();  // the loading page again (no screen calls it)

    static bool IsOpenable(const std::string& name);  // a module of the menu that exists
    static void Register();                           // with the module registry
};

}  // namespace Vermio::Module
