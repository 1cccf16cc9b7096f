// The framework's component types for layouts: "UIList" (props itemPath, rows, columns,
// direction "vertical"/"horizontal", buffer) and "ScrollViewContent" (props cellPath, spacing).
#pragma once

namespace Tarn::UI::Framework {

void RegisterUIComponents();  // registering again replaces the same factories

}  // namespace Tarn::UI::Framework
