// ModuleDef: the names of the business modules (ModuleManager creates and addresses them by
// these names). Activity, daily check-in, shop and share modules are named but do not exist.
#pragma once

namespace Vermio {

struct ModuleDef {
    static constexpr const char* HomeModule = "HomeModule";
    static constexpr const char* LoginModule = "LoginModule";
    static constexpr const char* ActivityModule = "ActivityModule";
    static constexpr const char* DailyCheckInModule = "DailyCheckInModule";
    static constexpr const char* ShopModule = "ShopModule";
    static constexpr const char* ShareModule = "ShareModule";
    static constexpr const char* PVEModule = "PVEModule";
    static constexpr const char* PVPModule = "PVPModule";
    static constexpr const char* HostModule = "HostModule";
    static constexpr const char* ProfileModule = "ProfileModule";
    static constexpr const char* SetModule = "SetModule";
};

}  // namespace Vermio
