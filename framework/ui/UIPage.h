// UIPage: a full screen. Only one page is current; the UIManager keeps the back history.
// An optional back button (layout field "m_btnGoBack") calls UIManager::GoBackPage while the
// page is active.
#pragma once

#include "Engine/Button.h"
#include "ui/UIPanel.h"

namespace Tarn::UI::Framework {

class UIPage : public UIPanel {
public:
    void Open(const std::any& arg) override;
    void Close(const std::any& arg) override;

    const std::any& openArg() const { return m_openArg; }
    bool isOpenedOnce() const { return m_isOpenedOnce; }  // false only inside the first OnOpen of an Open

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnBind() override;

    Engine::Button* m_btnGoBack = nullptr;
    std::any m_openArg;
    bool m_isOpenedOnce = false;

private:
    void ListenBackButton(bool listen);
    Engine::EventHandle m_goBackHandle = 0;
};

}  // namespace Tarn::UI::Framework
