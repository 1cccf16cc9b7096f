// UIWidget: a small element opened over a page (no history, no close callback).
#pragma once

#include "ui/UIPanel.h"

namespace Tarn::UI::Framework {

class UIWidget : public UIPanel {
public:
    void Open(const std::any& arg) override;
    void Close(const std::any& arg) override;
    const std::any& openArg() const { return m_openArg; }

protected:
    std::any m_openArg;
};

}  // namespace Tarn::UI::Framework
