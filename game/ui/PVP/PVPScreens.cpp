#include "ui/PVP/PVPScreens.h"

#include "module/ModuleManager.h"
#include "modules/PVP/HostModule.h"
#include "modules/PVP/PVPModule.h"
#include "ui/PVP/UIPVPRoomPage.h"
#include "ui/UIManager.h"

namespace Vermio::UI::PVP {

using Module::PVP::HostModule;
using Module::PVP::PVPModule;
using Tarn::Module::Framework::ModuleManager;

void InstallPVPScreens() {
    UIPVPRoomPage::Register();
    PVPModule::Register();
    HostModule::Register();
}

bool OpenRoomPage() {
    ModuleManager& modules = ModuleManager::Instance();
    if (modules.Domain().empty()) modules.Init("Vermio.Module");
    if (!PVPModule::Find()) modules.CreateModule(PVPModule::NAME);
    if (!HostModule::Find()) modules.CreateModule(HostModule::NAME);
    if (!PVPModule::Find() || !HostModule::Find()) return false;
    modules.ShowModule(PVPModule::NAME);
    Tarn::UI::Framework::UIManager::Instance().OpenPage(UIPVPRoomPage::PATH);
    const auto* page = Tarn::UI::Framework::UIManager::Instance().currentPage();
    return page != nullptr;
}

}  // namespace Vermio::UI::PVP
