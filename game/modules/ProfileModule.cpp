/*
 * Opens the profile window and passes nickname changes on to listeners, each tied to the lifetime
 * of a panel.
 */
#include "modules/ProfileModule.h"

#include "module/ModuleManager.h"
#include "ui/UIManager.h"

namespace Vermio::Module {

using Tarn::Module::Framework::ModuleRegistry;
using Tarn::UI::Framework::UIManager;

void ProfileModule::Show(std::any) { UIManager::Instance().OpenWindow("Home/UIProfileWnd"); }

void ProfileModule::updateNickName() {
    if (onModifyName) onModifyName();
}

void ProfileModule::ListenNameChange(Tarn::UI::Framework::UIPanel& panel, std::function<void()> listener) {
    auto* module = Tarn::Module::Framework::ModuleManager::Instance().GetModule<ProfileModule>(NAME);
    // Without the module nothing is added, and the listener is dropped silently.
    if (!module) return;
    const Engine::EventHandle handle = module->onModifyName.Add(std::move(listener));
    // The handle alone is captured, because a module pointer could dangle by the time the panel
    // closes.
    panel.UntilClose([handle] {
        if (auto* m = Tarn::Module::Framework::ModuleManager::Instance().GetModule<ProfileModule>(NAME))
            m->onModifyName.Remove(handle);
    });
}

void ProfileModule::Register() { ModuleRegistry::Register<ProfileModule>(FULL_NAME); }

}  // namespace Vermio::Module
