#include "ui/UIAPI.h"

#include "ui/Common/UIMsgBox.h"
#include "ui/UIManager.h"
#include "ui/UIRoot.h"

namespace Vermio {

using Tarn::UI::Framework::UIManager;
using Tarn::UI::Framework::UIWindow;
using UI::Common::UIMsgBox;
using UI::Common::UIMsgBoxArg;

UIWindow* UIAPI::ShowMsgBox(const std::string& title, const std::string& content, const std::string& btnText,
                            Tarn::UI::Framework::CloseEvent::Listener onCloseEvent) {
    UIManager& ui = UIManager::Instance();
    // The one box object serves every message: answer the open one as cancelled before it
    // shows the next text, or its callback would take this box's answer. A callback may open
    // a box of its own; that one is cancelled in turn (bounded, in case callbacks keep at it).
    if (auto* open = Tarn::UI::Framework::UIRoot::Find<UIWindow>(MsgBoxPath)) {
        for (int guard = 0; open->IsOpen() && guard < 16; ++guard) open->Close(UIMsgBox::CancelIndex);
    }
    UIWindow* window = ui.OpenWindow(MsgBoxPath, UIMsgBoxArg{title, content, btnText});
    if (window && onCloseEvent) window->onClose.Add(std::move(onCloseEvent));
    return window;
}

}  // namespace Vermio
