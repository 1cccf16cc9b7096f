// The platform services the engine core offers: they need no window, sound or network.
#include "Engine/Paths.h"
#include "Engine/Platform/Services.h"
#include "platform/Desktop.h"
#include "platform/ServiceSlot.h"

namespace Engine::Platform {
namespace {

// The accessors and setters below all work on these slots.
struct Core {
    Slot<IDeviceInfo> device;
    Slot<IAppLauncher> apps;
    Slot<IAnalytics> analytics;
};

Core& Services() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static Core core;
    return core;
}

}  // namespace

// The factory function is passed, not a finished service.
IDeviceInfo& Device() { return Services().device.Get(CreateDesktopDevice); }
void SetDevice(std::unique_ptr<IDeviceInfo> d) { Services().device.Set(std::move(d)); }

IAppLauncher& Apps() { return Services().apps.Get(CreateDesktopApps); }
void SetApps(std::unique_ptr<IAppLauncher> a) { Services().apps.Set(std::move(a)); }

IAnalytics& Analytics() {
    // The path is worked out inside the lambda, so DataFile is asked when the factory runs, not
    // when Analytics() is called.
    return Services().analytics.GetInDataDir([] { return CreateLogAnalytics(Paths::DataFile("analytics.log")); });
}
void SetAnalytics(std::unique_ptr<IAnalytics> a) { Services().analytics.Set(std::move(a)); }

void ResetCoreServices() {
    Core& core = Services();
    core.analytics.Set(nullptr);
    core.device.Set(nullptr);
    core.apps.Set(nullptr);
}

}  // namespace Engine::Platform
