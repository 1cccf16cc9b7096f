/*
 * Opens and closes a pop-up and tells one-shot listeners about the close. The close button is
 * hooked only while the window is enabled.
 */
#include "ui/UIWindow.h"

namespace Tarn::UI::Framework {

Engine::EventHandle CloseEvent::Add(Listener listener) {
    if (!listener) return 0;
    // Counting up first makes the first handle 1, leaving 0 to mean no listener.
    m_listeners.emplace_back(++m_next, std::move(listener));
    return m_next;
}

bool CloseEvent::Remove(Engine::EventHandle handle) {
    return std::erase_if(m_listeners, [handle](const auto& e) { return e.first == handle; }) != 0;
}

void CloseEvent::FireOnce(const std::any& arg) {
    std::vector<std::pair<Engine::EventHandle, Listener>> firing;
    // Once taken out, a listener can no longer be stopped: Remove called during the firing does
    // not find it.
    firing.swap(m_listeners);
    for (auto& [handle, listener] : firing) listener(arg);
}

void UIWindow::OnBind() {
    m_btnClose = FindField<Engine::Button>("m_btnClose");
    // On an object already active, OnEnable may have passed while m_btnClose was still null, so
    // the hook is made here.
    ListenCloseButton(gameObject()->activeInHierarchy());
}

void UIWindow::Open(const std::any& arg) {
    m_openArg = arg;
    ShowAndOpen(arg, &m_isOpenedOnce);
}

void UIWindow::Close(const std::any& arg) {
    SetSelfActive(false);
    OnClose(arg);
    if (onClose) onClose.FireOnce(arg);
}

void UIWindow::OnEnable() { ListenCloseButton(true); }
void UIWindow::OnDisable() { ListenCloseButton(false); }

void UIWindow::ListenCloseButton(bool listen) {
    HookClick(m_btnClose, m_closeHandle, listen, [this] { Close(0); });
}

}  // namespace Tarn::UI::Framework
