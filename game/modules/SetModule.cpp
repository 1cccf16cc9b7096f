/*
 * Opens the settings window through the UI manager, and registers the module under its full name
 * for creation.
 */
#include "modules/SetModule.h"

#include "module/ModuleManager.h"
#include "ui/UIManager.h"

namespace Vermio::Module {

void SetModule::Show(std::any) { Tarn::UI::Framework::UIManager::Instance().OpenWindow("Home/UISetWnd"); }

void SetModule::Register() { Tarn::Module::Framework::ModuleRegistry::Register<SetModule>(FULL_NAME); }

}  // namespace Vermio::Module
