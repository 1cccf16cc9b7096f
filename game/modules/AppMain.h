// AppMain: the application object. Its start hook runs the start-up sequence once, in the
// order of Steps(): logging, languages, ads, the services (modules, network, UI, user, the
// arena's services and views, game manager, tasks and sound), the business modules, and
// "Show" to the login module, which opens the loading page. Its pause hook ends the
// statistics page "InApp" when the application goes to the background and begins it again
// when it returns.
//
// Module classes and screen classes are listed once each, here, in RegisterModuleClasses and
// RegisterScreens; a new module or screen adds its line there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Engine/Component.h"

namespace Vermio::Module {

class AppMain : public Engine::Component {
public:
    static constexpr const char* LOG_TAG = "AppMain";
    static constexpr const char* ModuleDomain = "Vermio.Module";

    std::string gameId;     // the ads service's game id (setting "adsGameId")
    bool testMode = false;  // not used: ads always start with test mode off
    std::string myPlacementId = "rewardedVideo";

    struct Step {
        const char* name;
        std::function<void(AppMain&)> run;
    };
    static const std::vector<Step>& Steps();                   // the start-up sequence, in order
    static const std::vector<const char*>& BusinessModules();  // created in this order

    static void RegisterModuleClasses();  // every business module class, with the registry
    static void RegisterScreens();        // every screen class, with the layout loader

    void Start() override;  // the start-up sequence (once)
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;  // ends the "InApp" page
    void OnDestroy() override;          // the multiplayer screens and modules end in order
    void Update() override {}
    void sendHeartBeat() {}

    bool started() const { return m_started; }

private:
    void InitServices();
    void InitBusiness();
    bool m_started = false;
    bool m_inApp = false;
};

}  // namespace Vermio::Module
