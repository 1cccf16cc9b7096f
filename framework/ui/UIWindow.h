// UIWindow: a pop-up over the current page. Closing hides it, calls OnClose and then fires
// the onClose listeners once with the close argument: each registration fires at most once,
// and a listener that registers again (opening the window anew) stays for the next close.
// An optional close button (layout field "m_btnClose") closes it with the argument 0.
#pragma once

#include <any>
#include <functional>
#include <utility>
#include <vector>

#include "Engine/Button.h"
#include "ui/UIPanel.h"

namespace Tarn::UI::Framework {

// One-shot multicast close callback taking the close argument.
class CloseEvent {
public:
    using Listener = std::function<void(const std::any& arg)>;
    Engine::EventHandle Add(Listener listener);
    bool Remove(Engine::EventHandle handle);
    std::size_t Count() const { return m_listeners.size(); }
    explicit operator bool() const { return !m_listeners.empty(); }
    // Takes every listener out, then calls them in the order added.
    void FireOnce(const std::any& arg);

private:
    std::vector<std::pair<Engine::EventHandle, Listener>> m_listeners;
    Engine::EventHandle m_next = 0;
};

class UIWindow : public UIPanel {
public:
    CloseEvent onClose;

    void Open(const std::any& arg) override;
    void Close(const std::any& arg) override;

    const std::any& openArg() const { return m_openArg; }
    bool isOpenedOnce() const { return m_isOpenedOnce; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnBind() override;

    Engine::Button* m_btnClose = nullptr;
    std::any m_openArg;
    bool m_isOpenedOnce = false;

private:
    void ListenCloseButton(bool listen);
    Engine::EventHandle m_closeHandle = 0;
};

}  // namespace Tarn::UI::Framework
