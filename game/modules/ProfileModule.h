// ProfileModule ("ProfileModule"): opens the profile window; onModifyName tells the screens
// that show the nickname (the home page, the profile window) that it changed.
#pragma once

#include <any>
#include <functional>

#include "Engine/Event.h"
#include "module/BusinessModule.h"
#include "ui/UIPanel.h"

namespace Vermio::Module {

class ProfileModule : public Tarn::Module::Framework::BusinessModule {
public:
    static constexpr const char* NAME = "ProfileModule";
    static constexpr const char* FULL_NAME = "Vermio.Module.ProfileModule";

    Engine::Event<> onModifyName;

    ProfileModule() : BusinessModule(NAME) {}
    void Show(std::any arg) override;  // the window "Home/UIProfileWnd"
    void updateNickName();             // raises onModifyName when it has listeners
    static void Register();

    // Adds `listener` to onModifyName until `panel` closes. The module is looked up again when
    // the panel closes: at shutdown the modules may already be gone.
    static void ListenNameChange(Tarn::UI::Framework::UIPanel& panel, std::function<void()> listener);
};

}  // namespace Vermio::Module
