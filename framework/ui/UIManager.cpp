/*
 * Opens pages, windows and widgets over one list of loaded panels and one queue of waiting page
 * requests. The public page calls update the history and then pass to OpenPageWorker, which opens
 * the page at once or queues it and starts a scene load. OnSceneLoaded opens the page that load
 * was for and replays the requests queued behind it. Init must run before a page in another scene
 * is opened, because it subscribes to the scene event.
 */
#include "ui/UIManager.h"

#include <algorithm>

#include "Engine/SceneManager.h"

namespace Tarn::UI::Framework {

namespace {
// Log text of an open argument: its value when it is a plain one, else its type.
std::string ArgText(const std::any& arg) {
    if (!arg.has_value()) return "null";
    if (const auto* s = std::any_cast<std::string>(&arg)) return *s;
    // any_cast matches the exact type only, so a string literal passed as the argument arrives as
    // const char* and needs its own test.
    if (const auto* c = std::any_cast<const char*>(&arg)) return *c ? *c : "null";
    if (const auto* i = std::any_cast<int>(&arg)) return std::to_string(*i);
    return arg.type().name();
}
}  // namespace

void UIManager::Init(const std::string& uiResRoot) {
    CheckSingleton();
    UIRes::UIResRoot = uiResRoot;
    // The stored handle keeps a repeated Init from adding a second listener; the resource root is
    // still updated.
    if (m_sceneLoadedHandle == 0) {
        m_sceneLoadedHandle = Engine::SceneManager::sceneLoaded().Add([](const std::string& scene) {
            if (HasInstance()) Instance().OnSceneLoaded(scene);
        });
    }
    UIRoot::Ensure();
}

void UIManager::Reset() {
    // Panels are only forgotten here, not destroyed, and the scene listener stays subscribed.
    m_pageTrackStack.clear();
    m_currentPage = {};
    m_hasCurrentPage = false;
    m_pendingPages.clear();
    m_listLoadedPanel.clear();
}

void UIManager::OpenPage(const std::string& page, const std::any& arg) { OpenPage(MainScene, page, arg); }

void UIManager::OpenPage(const std::string& scene, const std::string& page, const std::any& arg) {
    Debuger::Log(LOG_TAG, "OpenPage() scene:{0}, page:{1}, arg:{2} ", scene, page, ArgText(arg));
    // Only the page being left is pushed: opening A, B and C in turn leaves A and B on the stack
    // with C current.
    if (m_hasCurrentPage) m_pageTrackStack.push_back(m_currentPage);
    OpenPageWorker(scene, page, arg);
}

void UIManager::GoBackPage() {
    Debuger::Log(LOG_TAG, "GoBackPage()");
    if (m_pageTrackStack.empty()) {
        EnterMainPage();
        return;
    }
    // Copied because pop_back destroys the element. The page being left is not pushed, and the
    // earlier page reopens with an empty argument.
    const UIPageTrack track = m_pageTrackStack.back();
    m_pageTrackStack.pop_back();
    OpenPageWorker(track.scene, track.name, {});
}

void UIManager::EnterMainPage() {
    m_pageTrackStack.clear();
    OpenPageWorker(MainScene, MainPage, {});
}

void UIManager::OpenPageWorker(const std::string& scene, const std::string& page, const std::any& arg) {
    Debuger::Log(LOG_TAG, "OpenPageWorker() scene:{0}, page:{1}, arg:{2} ", scene, page, ArgText(arg));
    // Recorded before the page is shown, so a request made while its scene loads still puts this
    // page into the history.
    m_currentPage = {page, scene};
    m_hasCurrentPage = true;
    if (!m_pendingPages.empty()) {
        // A scene switch is on its way: this page opens after it, in request order.
        Debuger::LogWarning(LOG_TAG,
                            "OpenPageWorker() waits for the scene " + m_pendingPages.front().track.scene + ": " + page);
        m_pendingPages.push_back({{page, scene}, arg});
        return;
    }
    // The target page may be among the open panels; it is then closed and opened again with the
    // new argument.
    CloseAllLoadedPanels();
    if (Engine::SceneManager::ActiveSceneName() == scene) {
        Open<UIPage>(page, arg);
        return;
    }
    // Queued before LoadScene is called, because OnSceneLoaded recognises the awaited scene by the
    // front entry. If the load cannot start, the entry is taken back so that later requests do not
    // wait for it.
    m_pendingPages.push_back({{page, scene}, arg});
    if (!Engine::SceneManager::LoadScene(scene)) {
        Debuger::LogError(LOG_TAG, "OpenPageWorker() cannot load the scene " + scene + " for " + page);
        m_pendingPages.pop_front();
    }
}

void UIManager::OnSceneLoaded(const std::string& scene) {
    UIRoot::Ensure();
    // Panels that went away with the old scene leave the list here.
    std::erase_if(m_listLoadedPanel,
                  [](const Engine::Ref<UIPanel>& p) { return !p.Get() || p.Get()->gameObject()->isDestroying(); });
    // A load that no page request is waiting for leaves the queue untouched.
    if (m_pendingPages.empty() || m_pendingPages.front().track.scene != scene) return;
    // Taken off the queue before Open, because a page request made during opening checks the queue
    // to decide whether to wait.
    PendingPage loaded = std::move(m_pendingPages.front());
    m_pendingPages.pop_front();
    Open<UIPage>(loaded.track.name, loaded.arg);
    // Requests made while this scene was loading, in order; one that needs another scene
    // becomes the new pending switch and keeps the rest waiting behind it.
    std::deque<PendingPage> waiting;
    // The swap empties the queue, so OpenPageWorker acts on a request instead of queueing it
    // again. Suppose X needs this scene, Y another one and Z comes last: X opens, Y starts the
    // next load, and Z is put back behind Y.
    waiting.swap(m_pendingPages);
    while (!waiting.empty()) {
        PendingPage next = std::move(waiting.front());
        waiting.pop_front();
        // OpenPageWorker is called rather than OpenPage because the history was already updated
        // when the request came in.
        OpenPageWorker(next.track.scene, next.track.name, next.arg);
        if (!m_pendingPages.empty()) {
            for (auto& rest : waiting) m_pendingPages.push_back(std::move(rest));
            break;
        }
    }
}

UIWindow* UIManager::OpenWindow(const std::string& name, const std::any& arg) {
    Debuger::Log(LOG_TAG, "OpenWindow() " + name);
    return Open<UIWindow>(name, arg);
}

UIWidget* UIManager::OpenWidget(const std::string& name, const std::any& arg) {
    Debuger::Log(LOG_TAG, "OpenWidget() " + name);
    return Open<UIWidget>(name, arg);
}

void UIManager::CloseAllLoadedPanels() {
    // The loop runs over a copy of the list, so a panel loaded from within Close cannot invalidate
    // it.
    for (UIPanel* panel : loadedPanels())
        if (panel->isOpen) panel->Close({});
}

std::vector<UIPanel*> UIManager::loadedPanels() {
    std::vector<UIPanel*> out;
    out.reserve(m_listLoadedPanel.size());
    for (const auto& ref : m_listLoadedPanel)
        if (UIPanel* p = ref.Get(); p && !p->gameObject()->isDestroying()) out.push_back(p);
    return out;
}

Engine::GameObject* UIManager::Instantiate(const std::string& name, Engine::GameObject* root) {
    Engine::GameObject* made = UIRes::Instantiate(name, root);
    if (!made) {
        Debuger::LogError(LOG_TAG, "Load() Res Not Found: " + name);
        return nullptr;
    }
    made->SetName(UIRes::ObjectName(name));
    return made;
}

void UIManager::Remember(UIPanel* panel) {
    // Load calls this for reused panels too, so the test keeps one entry per panel. Entries of
    // destroyed panels yield null and never match.
    const bool known = std::any_of(m_listLoadedPanel.begin(), m_listLoadedPanel.end(),
                                   [panel](const Engine::Ref<UIPanel>& p) { return p.Get() == panel; });
    if (!known) m_listLoadedPanel.emplace_back(panel);
}

void UIManager::BringToFront(UIPanel* panel) { panel->transform()->SetAsLastSibling(); }

}  // namespace Tarn::UI::Framework
