#include "ui/UIPage.h"

#include "ui/UIManager.h"

namespace Tarn::UI::Framework {

void UIPage::OnBind() {
    m_btnGoBack = FindField<Engine::Button>("m_btnGoBack");
    ListenBackButton(gameObject()->activeInHierarchy());
}

void UIPage::Open(const std::any& arg) {
    Bind();
    m_openArg = arg;
    m_isOpenedOnce = false;
    SetSelfActive(true);
    OnOpen(arg);
    m_isOpenedOnce = true;
}

void UIPage::Close(const std::any& arg) {
    SetSelfActive(false);
    OnClose(arg);
}

void UIPage::OnEnable() { ListenBackButton(true); }
void UIPage::OnDisable() { ListenBackButton(false); }

void UIPage::ListenBackButton(bool listen) {
    if (!m_btnGoBack) return;
    if (listen && m_goBackHandle == 0) {
        m_goBackHandle = m_btnGoBack->onClick.Add([] { UIManager::Instance().GoBackPage(); });
    } else if (!listen && m_goBackHandle != 0) {
        m_btnGoBack->onClick.Remove(m_goBackHandle);
        m_goBackHandle = 0;
    }
}

}  // namespace Tarn::UI::Framework
