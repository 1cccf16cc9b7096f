#include "ui/UIWidget.h"

namespace Tarn::UI::Framework {

void UIWidget::Open(const std::any& arg) {
    Bind();
    m_openArg = arg;
    SetSelfActive(true);
    OnOpen(arg);
}

void UIWidget::Close(const std::any& arg) {
    SetSelfActive(false);
    OnClose(arg);
}

}  // namespace Tarn::UI::Framework
