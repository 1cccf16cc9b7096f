// Headless engine with the UI manager initialised, and panels made from code-registered
// resources, for the UI framework tests.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/Button.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Image.h"
#include "Engine/Input.h"
#include "Engine/RectTransform.h"
#include "Engine/Resources.h"
#include "Engine/SceneManager.h"
#include "framework/LogCapture.h"
#include "ui/UIManager.h"

namespace UiTest {

using namespace Tarn::UI::Framework;

// Every OnOpen/OnClose of the test panels, in order: "open Home/PageA arg", "close Win".
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

inline std::string ArgText(const std::any& arg) {
    if (!arg.has_value()) return "-";
    if (const int* i = std::any_cast<int>(&arg)) return std::to_string(*i);
    if (const std::string* s = std::any_cast<std::string>(&arg)) return *s;
    return "?";
}

template <typename Base>
class Recorded : public Base {
public:
    std::string path;
    int opens = 0;
    void OnOpen(const std::any& arg) override {
        Base::OnOpen(arg);
        ++opens;
        Journal().push_back("open " + path + " " + ArgText(arg));
    }
    void OnClose(const std::any& arg) override {
        Base::OnClose(arg);
        Journal().push_back("close " + path + " " + ArgText(arg));
    }
};
using TestPage = Recorded<UIPage>;
using TestWindow = Recorded<UIWindow>;
using TestWidget = Recorded<UIWidget>;

// A panel resource "ui/<path>": a full-screen element with the panel component and, when
// asked, a button bound to `buttonField` ("m_btnGoBack", "m_btnClose").
template <typename P>
void RegisterPanel(const std::string& path, const std::string& buttonField = "") {
    Engine::Resources::RegisterPrefab("ui/" + path, [path, buttonField](Engine::GameObject* parent) {
        Engine::GameObject* go = Engine::GameObject::Create("made", parent);
        auto* rt = go->AddComponent<Engine::RectTransform>();
        rt->SetAnchorPreset(Engine::AnchorPreset::StretchAll);
        rt->SetSizeDelta({0, 0});
        if (!buttonField.empty()) {
            Engine::GameObject* b = Engine::GameObject::Create("Button", go);
            b->AddComponent<Engine::Image>()->rectTransform()->SetSizeDelta({120, 60});
            b->AddComponent<Engine::Button>();
            b->AddComponent<Engine::FieldBinding>()->field = buttonField;
        }
        go->AddComponent<P>()->path = path;
        return go;
    });
}

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : scope(Engine::AppOptions{.width = 1280, .height = 720}) {
        Engine::Input::ResetAll();
        Journal().clear();
        UIManager::MainScene = "Main";
        UIManager::MainPage = "Home/UIHomePage";
        UIManager::Instance().Reset();
        UIManager::Instance().Init("ui/");
        RegisterPanel<TestPage>("Home/UIHomePage");
        RegisterPanel<TestPage>("PVE/UIPVEGamePage", "m_btnGoBack");
        RegisterPanel<TestPage>("Home/UIProfilePage");
        RegisterPanel<TestWindow>("Common/UITestWindow", "m_btnClose");
        RegisterPanel<TestWidget>("Common/UITestWidget");
        scope.RunFrame();
    }
    ~UiFixture() override {
        UIManager::Instance().Reset();
        Engine::Resources::ClearRegistrations();
    }

    static UIManager& ui() { return UIManager::Instance(); }

    // The loaded panel of a path (nullptr when not loaded).
    template <typename P = UIPanel>
    static P* Panel(const std::string& path) {
        return UIRoot::Find<P>(path);
    }

    // Clicks a button the way a player does (press and release over it).
    void Click(Engine::Button* b) {
        const Engine::Vector2 at = b->GetComponent<Engine::RectTransform>()->ScreenRect().center();
        Engine::Input::InjectMouseMove(at);
        Engine::Input::InjectMouseButton(0, true, at);
        scope.RunFrame();
        Engine::Input::InjectMouseButton(0, false, at);
        scope.RunFrame();
    }

    Engine::HeadlessScope scope;
};

}  // namespace UiTest
