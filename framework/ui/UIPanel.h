// Panels: every screen is a UIPanel of one of three kinds, made from a layout under assets/ui/
// and driven by the UIManager.
//   UIPage    a full screen; one is current at a time and pages form a back history
//   UIWindow  a pop-up over the current page with a one-shot close callback
//   UIWidget  a small element opened over a page
// Opening shows the panel and calls OnOpen; closing hides it and calls OnClose. Screens derive
// from UIPage or UIWindow, override OnOpen/OnClose (calling the base first) and find their
// layout fields in OnBind. Subscriptions made with Listen/UntilClose end when the panel closes.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Button.h"
#include "Engine/Component.h"
#include "Engine/Event.h"
#include "Engine/Layout.h"
#include "Engine/Resources.h"

namespace Tarn::UI::Framework {

class UIPanel : public Engine::Component {
public:
    bool isOpen = false;
    bool IsOpen() const { return isOpen; }

    virtual void Open(const std::any& arg) { (void)arg; }
    virtual void Close(const std::any& arg) { (void)arg; }
    virtual void OnClose(const std::any& arg);  // base: isOpen = false, ends the subscriptions
    virtual void OnOpen(const std::any& arg);   // base: isOpen = true

    // Finds the layout fields once, after the layout is built (UIManager::Load, or the first
    // Open). Layout handlers ("onClick": "OnPlay(2)") are routed to OnHandler.
    void Bind();
    bool isBound() const { return m_bound; }

    // The element bound to `field` in this panel's layout, as its component T.
    template <typename T>
    T* FindField(std::string_view field) const {
        return Engine::FindBound<T>(gameObject(), field);
    }

    // Runs `unsubscribe` when the panel next closes (or is destroyed while open).
    void UntilClose(std::function<void()> unsubscribe);
    // Adds `listener` to `event` until the panel next closes.
    template <typename... A, typename F>
    void Listen(Engine::Event<A...>& event, F&& listener) {
        const Engine::EventHandle h = event.Add(std::forward<F>(listener));
        UntilClose([&event, h] { event.Remove(h); });
    }
    std::size_t subscriptionCount() const { return m_untilClose.size(); }

    void OnDestroy() override;

protected:
    virtual void OnBind() {}
    // A layout control raised a named handler; value as Engine::Layout::ConnectHandlers gives it.
    virtual void OnHandler(const std::string& handler, const std::string& argument, const std::any& value);
    // Shows or hides the panel's own object.
    void SetSelfActive(bool active);
    // The common opening: bound, shown, OnOpen; *openedOnce is false during that OnOpen.
    void ShowAndOpen(const std::any& arg, bool* openedOnce);
    // Keeps one click listener on `button` while `listen` is true (handle 0: none).
    static void HookClick(Engine::Button* button, Engine::EventHandle& handle, bool listen,
                          const std::function<void()>& onClick);

private:
    void EndSubscriptions();
    bool m_bound = false;
    std::vector<std::function<void()>> m_untilClose;
};

}  // namespace Tarn::UI::Framework
