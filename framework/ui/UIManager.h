// UIManager: loads panels by resource path, opens and closes them, keeps the page history and
// switches scenes for pages that live in another scene.
//   UIManager::Instance().Init("ui/");
//   UIManager::Instance().OpenPage("Home/UIHomePage");              // in MainScene
//   UIManager::Instance().OpenWindow("Common/UIMsgBox", arg);
// Panels are made on first use under the scene's UIRoot and then reused; opening brings a panel
// to the front, closing only hides it, and a page change closes every open panel. Page
// requests made while a scene switch is pending wait for it and then run in order.
#pragma once

#include <any>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Event.h"
#include "Engine/Ref.h"
#include "module/Module.h"
#include "runtime/Debuger.h"
#include "runtime/TypeName.h"
#include "ui/UIPage.h"
#include "ui/UIPanel.h"
#include "ui/UIRoot.h"
#include "ui/UIWidget.h"
#include "ui/UIWindow.h"

namespace Tarn::UI::Framework {

struct UIPageTrack {
    std::string name;   // page resource path
    std::string scene;  // scene name
    bool operator==(const UIPageTrack&) const = default;
};

class UIManager : public Tarn::Module::Framework::ServiceModule<UIManager> {
public:
    static constexpr const char* LOG_TAG = "UIManager";
    static inline std::string MainScene = "Main";
    static inline std::string MainPage = "UIMainPage";

    void Init(const std::string& uiResRoot);

    // ---- pages ----
    void OpenPage(const std::string& page, const std::any& arg = {});  // in MainScene
    void OpenPage(const std::string& scene, const std::string& page, const std::any& arg);
    void GoBackPage();     // the previous page, or the main page when there is none
    void EnterMainPage();  // clears the history

    // ---- windows and widgets ----
    UIWindow* OpenWindow(const std::string& name, const std::any& arg = {});  // nullptr if loading failed
    UIWidget* OpenWidget(const std::string& name, const std::any& arg = {});

    // ---- loading ----
    template <typename T>
    T* Load(const std::string& name);  // the panel, made on first use; nullptr + error
    template <typename T>
    T* Open(const std::string& name, const std::any& arg);
    void CloseAllLoadedPanels();  // every open panel, in load order, with no argument

    // ---- state ----
    const std::vector<UIPageTrack>& pageTrackStack() const { return m_pageTrackStack; }  // bottom first
    const UIPageTrack* currentPage() const { return m_hasCurrentPage ? &m_currentPage : nullptr; }
    bool isSceneSwitchPending() const { return !m_pendingPages.empty(); }
    std::vector<UIPanel*> loadedPanels();  // alive ones, in load order

    // Tests and restarts: forgets the history, the pending switches and the loaded panels.
    void Reset();

private:
    friend class Tarn::Module::Framework::ServiceModule<UIManager>;
    UIManager() = default;

    struct PendingPage {
        UIPageTrack track;
        std::any arg;
    };

    void OpenPageWorker(const std::string& scene, const std::string& page, const std::any& arg);
    void OnSceneLoaded(const std::string& scene);
    Engine::GameObject* Instantiate(const std::string& name, Engine::GameObject* root);
    void Remember(UIPanel* panel);
    static void BringToFront(UIPanel* panel);

    std::vector<UIPageTrack> m_pageTrackStack;
    UIPageTrack m_currentPage;
    bool m_hasCurrentPage = false;
    // The scene switch being waited for (front) and the page requests made meanwhile: the
    // pending scene callback, kept in order instead of replaced.
    std::deque<PendingPage> m_pendingPages;
    std::vector<Engine::Ref<UIPanel>> m_listLoadedPanel;
    Engine::EventHandle m_sceneLoadedHandle = 0;
};

// ---- template definitions -----------------------------------------------------------------
template <typename T>
T* UIManager::Load(const std::string& name) {
    T* panel = UIRoot::Find<T>(name);
    if (!panel) {
        Engine::GameObject* root = UIRoot::FindUIRoot();
        Engine::GameObject* made = root ? Instantiate(name, root) : nullptr;
        if (made) {
            panel = made->GetComponent<T>();
            if (!panel) {
                Debuger::LogError(LOG_TAG, "Load() Prefab没有增加对应组件: " + name);
                Engine::GameObject::Destroy(made);
            }
        }
    }
    if (panel) {
        panel->Bind();
        Remember(panel);
    }
    return panel;
}

template <typename T>
T* UIManager::Open(const std::string& name, const std::any& arg) {
    T* panel = Load<T>(name);
    if (!panel) {
        Debuger::LogError(LOG_TAG, "Open() Failed! Name:{0}", name);
        return nullptr;
    }
    BringToFront(panel);
    panel->Open(arg);
    return panel;
}

}  // namespace Tarn::UI::Framework
