// vermio --ui-demo: the UI framework demonstration — a page made of the UI kit's pieces whose
// buttons open message boxes with one, two or three buttons, and a recycling ranking list.
// Works with --headless and --script (docs/ui.md).
#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "ui/Common/UIKit.h"
#include "ui/Demo/UIDemoPage.h"
#include "ui/UIManager.h"

namespace Vermio::App {

namespace {

using Tarn::UI::Framework::UIManager;

bool g_chosen = false;

bool BuildUiDemo() {
    UI::Common::UIKit::Install();
    UI::Demo::UIDemoPage::Register();
    Engine::GameObject* camera = Engine::GameObject::Create("Main Camera");
    camera->AddComponent<Engine::Camera>()->backgroundColor = Engine::Color::FromHex(UI::Common::Palette::Night);
    UIManager::MainPage = "Demo/UIDemoPage";
    UIManager::Instance().Init("ui/");
    UIManager::Instance().EnterMainPage();
    return UIManager::Instance().currentPage() != nullptr;
}

}  // namespace

Mode UiDemoMode() {
    return {
        .name = "ui-demo",
        .flags = {{"--ui-demo", "", "the UI framework demonstration page (kit pieces, message boxes, a recycling list)",
                   [](std::string_view) { return g_chosen = true; }}},
        .chosen = [] { return g_chosen; },
        .start = BuildUiDemo,
    };
}

}  // namespace Vermio::App
