// vermio --ui-demo: the UI framework demonstration — a page made of the UI kit's pieces whose
// buttons open message boxes with one, two or three buttons, and a recycling ranking list of
// a hundred rows. Works with --headless and --script (docs/ui.md).
#include <string>

#include "AppMode.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "ui/Common/UIKit.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/UIAPI.h"
#include "ui/UIManager.h"

namespace Vermio::App {

namespace {

using Tarn::UI::Framework::UIManager;
using Tarn::UI::Framework::UIPage;

class UIDemoPage : public UIPage {
protected:
    void OnBind() override {
        UIPage::OnBind();
        m_status = FindField<Engine::Text>("txtCoins");
    }

    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override {
        if (handler != "OnShowBox") return UIPage::OnHandler(handler, argument, value);
        const auto answered = [](const std::any& a) {
            Engine::Log::Info("UIDemo: answer " + std::to_string(UI::Common::UIMsgBox::ButtonIndex(a)));
        };
        if (argument == "1") {
            UIAPI::ShowMsgBox("提示", "该功能正在开发中，敬请期待", "确定", answered);
        } else if (argument == "2") {
            UIAPI::ShowMsgBox("暂停", "是否退出这一局游戏？", "确定退出|继续游戏", answered);
        } else {
            UIAPI::ShowMsgBox("Choose a mode", "Endless play with three rebirths, or a 300-second race with one.", "Endless|Timed|Later",
                              answered);
        }
    }

private:
    Engine::Text* m_status = nullptr;
};

bool g_chosen = false;

bool BuildUiDemo() {
    UI::Common::UIKit::Install();
    Engine::Layout::RegisterComponent<UIDemoPage>("UIDemoPage");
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
