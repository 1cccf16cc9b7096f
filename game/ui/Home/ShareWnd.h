// ShareWnd: the share window ("Home/UIShareWnd"): the best length, a boast about the total
// kills and a QR code of the game's store page; "share" hides the two buttons, takes the
// picture of the screen at the end of the frame and hands it to the platform's share with the
// game's hashtag. The desktop share saves the picture and the text in the data directory; the
// window then says where (or why it failed).
#pragma once

#include <optional>
#include <string>

#include "Engine/Button.h"
#include "Engine/Image.h"
#include "Engine/Platform/Bitmap.h"
#include "Engine/Platform/Share.h"
#include "Engine/Text.h"
#include "services/ShareTexts.h"
#include "ui/UIWindow.h"

namespace Vermio::UI::Home {

class ShareWnd : public Tarn::UI::Framework::UIWindow {
public:
    static constexpr const char* LOG_TAG = "ShareWnd";

    Engine::Image* bg = nullptr;  // not used
    Engine::Text* record = nullptr;
    Engine::Text* desc = nullptr;
    Engine::Button* shareBtn = nullptr;
    Engine::Button* cancelBtn = nullptr;
    Engine::Image* qrCode = nullptr;  // the store page as a QR code
    std::optional<Engine::Bitmap> screenShot;
    bool shoot = false;  // stays false: the picture is never drawn here
    ShareTexts texts;

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void Share();

    // What the last share reported (tests and the message).
    const std::optional<Engine::Platform::ShareResult>& lastResult() const { return m_lastResult; }

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    std::optional<Engine::Platform::ShareResult> m_lastResult;
};

}  // namespace Vermio::UI::Home
