// UISetWnd: the settings ("Home/UISetWnd"): music, sound, left- or right-handed controls, a
// link to rate the game, a mail to the makers and the version. Every switch is stored at once.
#pragma once

#include "Engine/Button.h"
#include "Engine/Text.h"
#include "Engine/Toggle.h"
#include "ui/UIWindow.h"

namespace Vermio::UI::Home {

class UISetWnd : public Tarn::UI::Framework::UIWindow {
public:
    Engine::Toggle* musicToggle = nullptr;
    Engine::Toggle* soundToggle = nullptr;
    Engine::Toggle* leftToggle = nullptr;
    Engine::Toggle* rightToggle = nullptr;
    Engine::Button* rateBtn = nullptr;
    Engine::Button* contactUsBtn = nullptr;
    Engine::Text* versionTxt = nullptr;

    void OnOpen(const std::any& arg) override;
    void OnMusicToggleClick(bool on);
    void OnSoundToggleClick(bool on);
    void OnLeftToggleClick(bool left);
    void OnContactUs();
    void OnRateGame();

    static std::string ContactLink();  // "mailto:{address}?subject={subject}", the subject percent-encoded

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    bool m_connected = false;  // the toggles report to the handlers (after the stored values are shown)
};

}  // namespace Vermio::UI::Home
