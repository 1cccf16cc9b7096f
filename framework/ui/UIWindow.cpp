#include "ui/UIWindow.h"

namespace Tarn::UI::Framework {

Engine::EventHandle CloseEvent::Add(Listener listener) {
    if (!listener) return 0;
    m_listeners.emplace_back(++m_next, std::move(listener));
    return m_next;
}

bool CloseEvent::Remove(Engine::EventHandle handle) {
    return std::erase_if(m_listeners, [handle](const auto& e) { return e.first == handle; }) != 0;
}

void CloseEvent::FireOnce(const std::any& arg) {
    std::vector<std::pair<Engine::EventHandle, Listener>> firing;
    firing.swap(m_listeners);
    for (auto& [handle, listener] : firing) listener(arg);
}

void UIWindow::OnBind() {
    m_btnClose = FindField<Engine::Button>("m_btnClose");
    ListenCloseButton(gameObject()->activeInHierarchy());
}

void UIWindow::Open(const std::any& arg) {
    Bind();
    m_openArg = arg;
    m_isOpenedOnce = false;
    SetSelfActive(true);
    OnOpen(arg);
    m_isOpenedOnce = true;
}

void UIWindow::Close(const std::any& arg) {
    SetSelfActive(false);
    OnClose(arg);
    if (onClose) onClose.FireOnce(arg);
}

void UIWindow::OnEnable() { ListenCloseButton(true); }
void UIWindow::OnDisable() { ListenCloseButton(false); }

void UIWindow::ListenCloseButton(bool listen) {
    if (!m_btnClose) return;
    if (listen && m_closeHandle == 0) {
        m_closeHandle = m_btnClose->onClick.Add([this] { Close(0); });
    } else if (!listen && m_closeHandle != 0) {
        m_btnClose->onClick.Remove(m_closeHandle);
        m_closeHandle = 0;
    }
}

}  // namespace Tarn::UI::Framework
