/*
 * Takes a panel through its life: bound once, shown, opened, closed, then cut off from what it
 * subscribed to. ShowAndOpen runs the first three in that order. The base OnClose and OnDestroy
 * both go through EndSubscriptions, which empties the list, so an override must call its base or
 * the subscriptions stay.
 */
#include "ui/UIPanel.h"

#include "Engine/GameObject.h"
#include "runtime/Debuger.h"

namespace Tarn::UI::Framework {

void UIPanel::OnOpen(const std::any&) { isOpen = true; }

void UIPanel::OnClose(const std::any&) {
    isOpen = false;
    EndSubscriptions();
}

void UIPanel::Bind() {
    if (m_bound) return;
    // Set before OnBind runs, so a Bind reached from inside it returns at once.
    m_bound = true;
    Engine::Layout::ConnectHandlers(gameObject(), [this](const Engine::EventBinding& b, const std::any& value) {
        OnHandler(b.handler, b.argument, value);
    });
    OnBind();
}

void UIPanel::OnHandler(const std::string& handler, const std::string&, const std::any&) {
    Debuger::LogWarning(name(), "no handler " + handler);
}

void UIPanel::UntilClose(std::function<void()> unsubscribe) {
    if (unsubscribe) m_untilClose.push_back(std::move(unsubscribe));
}

void UIPanel::EndSubscriptions() {
    // Last made, first removed; an unsubscribe that subscribes again lands in a fresh list.
    std::vector<std::function<void()>> ending;
    ending.swap(m_untilClose);
    for (auto it = ending.rbegin(); it != ending.rend(); ++it) (*it)();
}

void UIPanel::OnDestroy() { EndSubscriptions(); }

void UIPanel::ShowAndOpen(const std::any& arg, bool* openedOnce) {
    Bind();
    if (openedOnce) *openedOnce = false;
    SetSelfActive(true);
    OnOpen(arg);
    if (openedOnce) *openedOnce = true;
}

void UIPanel::HookClick(Engine::Button* button, Engine::EventHandle& handle, bool listen,
                        const std::function<void()>& onClick) {
    if (!button) return;
    // The handle tells whether a listener is in place, so repeating a call with the same `listen`
    // neither adds a second listener nor removes one twice.
    if (listen && handle == 0) {
        handle = button->onClick.Add(onClick);
    } else if (!listen && handle != 0) {
        button->onClick.Remove(handle);
        handle = 0;
    }
}

void UIPanel::SetSelfActive(bool active) {
    if (gameObject()->activeSelf() != active) gameObject()->SetActive(active);
}

}  // namespace Tarn::UI::Framework
