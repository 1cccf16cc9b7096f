/*
 * Keeps the open argument before OnOpen runs, and hides the widget before OnClose runs.
 */
#include "ui/UIWidget.h"

namespace Tarn::UI::Framework {

void UIWidget::Open(const std::any& arg) {
    m_openArg = arg;
    ShowAndOpen(arg, nullptr);
}

void UIWidget::Close(const std::any& arg) {
    SetSelfActive(false);
    OnClose(arg);
}

}  // namespace Tarn::UI::Framework
