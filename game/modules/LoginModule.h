// LoginModule ("LoginModule"): shows the loading page and logs the player in as a guest from
// the stored preferences (no account service is asked), then enters the home page.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "module/BusinessModule.h"
#include "progression/UserData.h"

namespace Vermio::Module {

class LoginModule : public Tarn::Module::Framework::BusinessModule {
public:
    static constexpr const char* LOG_TAG = "LoginModule";
    static constexpr const char* FULL_NAME = "Vermio.Module.LoginModule";

    LoginModule();
    static void Register();  // with the module registry (AppMain's module list calls it)

    void Show(std::any arg) override;  // opens the loading page
    // The arguments are ignored: a guest login from local data.
    void Login(std::uint32_t id, const std::string& name, const std::string& pwd);
    void OnLoginSuccess(std::shared_ptr<UserData> ud);
};

}  // namespace Vermio::Module
