// UIAPI: the game's shortcuts over the UI framework.
#pragma once

#include <string>

#include "ui/UIWindow.h"

namespace Vermio {

class UIAPI {
public:
    static constexpr const char* MsgBoxPath = "Common/UIMsgBox";

    // Opens the message box; onCloseEvent gets the close argument once, when this box closes
    // (the pressed button's index, UIMsgBox::CancelIndex when another box replaced it, or no
    // value when a page change closed it). A box still open is closed with CancelIndex first,
    // so every callback fires once and only for its own box. nullptr if the box cannot load.
    static Tarn::UI::Framework::UIWindow* ShowMsgBox(const std::string& title, const std::string& content,
                                                     const std::string& btnText,
                                                     Tarn::UI::Framework::CloseEvent::Listener onCloseEvent = {});
};

}  // namespace Vermio
