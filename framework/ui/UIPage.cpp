/*
 * Shows and hides a full-screen page and keeps its optional back button subscribed only while the
 * page is active.
 */
#include "ui/UIPage.h"

#include "ui/UIManager.h"

namespace Tarn::UI::Framework {

void UIPage::OnBind() {
    m_btnGoBack = FindField<Engine::Button>("m_btnGoBack");
    // OnEnable may have run before the button was looked up, so the current active state decides
    // whether to listen now.
    ListenBackButton(gameObject()->activeInHierarchy());
}

void UIPage::Open(const std::any& arg) {
    m_openArg = arg;
    ShowAndOpen(arg, &m_isOpenedOnce);
}

void UIPage::Close(const std::any& arg) {
    SetSelfActive(false);
    OnClose(arg);
}

void UIPage::OnEnable() { ListenBackButton(true); }
void UIPage::OnDisable() { ListenBackButton(false); }

void UIPage::ListenBackButton(bool listen) {
    HookClick(m_btnGoBack, m_goBackHandle, listen, [] { UIManager::Instance().GoBackPage(); });
}

}  // namespace Tarn::UI::Framework
