/*
 * Sets up, opens and closes the multiplayer room screens. InstallPVPScreens registers the types
 * that OpenRoomPage later creates by name, so it has to run first. EnterFromHome goes through the
 * same OpenRoomPage, one frame late, and EndPVPScreens undoes the whole.
 */
#include "ui/PVP/PVPScreens.h"

#include "Engine/Routine.h"
#include "arena/GameManager.h"
#include "module/ModuleManager.h"
#include "modules/PVP/HostModule.h"
#include "modules/PVP/PVPModule.h"
#include "runtime/MonoHelper.h"
#include "ui/Host/UIHostWnd.h"
#include "ui/PVP/UIPVPRoomPage.h"
#include "ui/UIManager.h"

namespace Vermio::UI::PVP {

using Module::PVP::HostModule;
using Module::PVP::PVPModule;
using Tarn::Module::Framework::ModuleManager;

namespace {

Engine::Routine OpenAfterOneFrame() {
    co_await Engine::NextFrame{};
    OpenRoomPage();
}

}  // namespace

void InstallPVPScreens() {
    UIPVPRoomPage::Register();
    PVPModule::Register();
    HostModule::Register();
}

bool OpenRoomPage() {
    ModuleManager& modules = ModuleManager::Instance();
    // An empty domain means the manager has not been initialised yet; one already set is kept.
    if (modules.Domain().empty()) modules.Init("Vermio.Module");
    if (!PVPModule::Find()) modules.CreateModule(PVPModule::NAME);
    if (!HostModule::Find()) modules.CreateModule(HostModule::NAME);
    // Looked up again because creation may have failed; nothing is opened with only one module
    // present.
    if (!PVPModule::Find() || !HostModule::Find()) return false;
    modules.ShowModule(PVPModule::NAME);
    Tarn::UI::Framework::UIManager::Instance().OpenPage(UIPVPRoomPage::PATH);
    const auto* page = Tarn::UI::Framework::UIManager::Instance().currentPage();
    return page != nullptr;
}

void EndPVPScreens() {
    Host::UIHostWnd::Announcer().Stop();
    // At shutdown a manager is touched only if it exists.
    if (Tarn::UI::Framework::UIManager::HasInstance()) Tarn::UI::Framework::UIManager::Instance().Reset();
    if (!ModuleManager::HasInstance()) return;
    if (PVPModule* pvp = PVPModule::Find()) ModuleManager::Instance().ReleaseModule(pvp);
    if (HostModule* host = HostModule::Find()) ModuleManager::Instance().ReleaseModule(host);
}

void EnterFromHome() {
    Game::GameManager::Instance().ReleaseGame();
    // Returns before the page opens, so OpenRoomPage's result is not reported here.
    Tarn::MonoHelper::StartCoroutine(OpenAfterOneFrame());
}

}  // namespace Vermio::UI::PVP
