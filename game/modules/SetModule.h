// SetModule ("SetModule"): opens the settings window.
#pragma once

#include <any>

#include "module/BusinessModule.h"

namespace Vermio::Module {

class SetModule : public Tarn::Module::Framework::BusinessModule {
public:
    static constexpr const char* NAME = "SetModule";
    static constexpr const char* FULL_NAME = "Vermio.Module.SetModule";

    SetModule() : BusinessModule(NAME) {}
    static void Register();

    void Show(std::any arg) override;  // opens "Home/UISetWnd"
};

}  // namespace Vermio::Module
