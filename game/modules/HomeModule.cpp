/*
 * Routes a menu choice by a fixed list of names: a listed module is shown with the caller's
 * argument, another name ends in a message box.
 */
#include "modules/HomeModule.h"

#include "module/ModuleManager.h"
#include "ui/UIAPI.h"
#include "ui/UIManager.h"

namespace Vermio::Module {

// The match is exact. LoginModule and HostModule are not listed, so OpenModule answers them with
// the box although AppMain creates both.
bool HomeModule::IsOpenable(const std::string& name) {
    return name == "PVEModule" || name == "PVPModule" || name == "ProfileModule" || name == "SetModule";
}

void HomeModule::OpenModule(const std::string& name, const std::any& arg) {
    if (IsOpenable(name)) {
        Tarn::Module::Framework::ModuleManager::Instance().ShowModule(name, arg);
        return;
    }
    UIAPI::ShowMsgBox(name, "模块正在开发中...", "确定");
}

void HomeModule::TryReLogin() { Tarn::UI::Framework::UIManager::Instance().OpenPage("Login/UILoginPage"); }

void HomeModule::Register() { Tarn::Module::Framework::ModuleRegistry::Register<HomeModule>(FULL_NAME); }

}  // namespace Vermio::Module
