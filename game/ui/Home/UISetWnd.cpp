/*
 * Connects the settings window's switches and buttons to the stored preferences, the home music
 * and the system's link handling. Opening copies the stored values into the toggles with reporting
 * switched off, so that showing a value is not taken for a click. After that each toggle event
 * passes through OnHandler, which unpacks the bool and calls the matching method.
 */
#include "ui/Home/UISetWnd.h"

#include <cstdio>

#include "Engine/Paths.h"
#include "Engine/Platform/Apps.h"
#include "Engine/Settings.h"
#include "progression/PrefsManager.h"
#include "runtime/Debuger.h"
#include "services/AudioChannels.h"
#include "ui/Home/HomeUi.h"

namespace Vermio::UI::Home {

namespace {
// Percent-encodes everything but the unreserved characters and `keep`, so a setting cannot add
// further fields (or a second address) to the link.
std::string PercentEncode(std::string_view text, std::string_view keep = {}) {
    std::string out;
    // The bytes are read as unsigned so that those above 127 format as two digits: the UTF-8 bytes
    // C3 A9 become %C3%A9. A signed char would be widened to a negative int and print as eight
    // digits.
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || keep.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}
}  // namespace

void UISetWnd::OnBind() {
    UIWindow::OnBind();
    musicToggle = FindField<Engine::Toggle>("musicToggle");
    soundToggle = FindField<Engine::Toggle>("soundToggle");
    leftToggle = FindField<Engine::Toggle>("leftToggle");
    rightToggle = FindField<Engine::Toggle>("rightToggle");
    rateBtn = FindField<Engine::Button>("rateBtn");
    contactUsBtn = FindField<Engine::Button>("contactUsBtn");
    versionTxt = FindField<Engine::Text>("versionTxt");
}

void UISetWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    // The pointer is null when the value is not a bool; such a toggle event is dropped below.
    const bool* on = std::any_cast<bool>(&value);
    if (handler == "OnMusicToggleClick" || handler == "OnSoundToggleClick" || handler == "OnLeftToggleClick") {
        if (!m_connected || !on) return;
        if (handler == "OnMusicToggleClick") OnMusicToggleClick(*on);
        if (handler == "OnSoundToggleClick") OnSoundToggleClick(*on);
        if (handler == "OnLeftToggleClick") OnLeftToggleClick(*on);
        return;
    }
    if (handler == "OnContactUs") return OnContactUs();
    if (handler == "OnRateGame") return OnRateGame();
    UIWindow::OnHandler(handler, argument, value);
}

void UISetWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    // Must come before the SetIsOn calls: after an earlier opening the flag is still true, and a
    // report caused by filling in the toggles would be stored as the player's choice.
    m_connected = false;
    if (musicToggle) musicToggle->SetIsOn(PrefsManager::IsBgMusicOpen(), false);
    if (soundToggle) soundToggle->SetIsOn(PrefsManager::IsGameSoundOpen(), false);
    const bool left = PrefsManager::IsOpLeftHand();
    if (leftToggle) leftToggle->SetIsOn(left, false);
    // The right toggle always starts as the opposite of the left. Only the left one has a handler
    // here, and its value alone is stored.
    if (rightToggle) rightToggle->SetIsOn(!left, false);
    m_connected = true;
    SetText(versionTxt, "v" + std::string(Engine::Paths::AppVersion()));
}

// The preference is stored even without an AudioChannels instance; only the immediate start or
// stop of the music needs one.
void UISetWnd::OnMusicToggleClick(bool on) {
    if (on) {
        PrefsManager::OpenBgMusic();
    } else {
        PrefsManager::CloseBgMusic();
        // Off takes effect at once for the home music; on starts it again.
        if (AudioChannels::instance) AudioChannels::instance->StopHomeMusic();
    }
    if (on && AudioChannels::instance) AudioChannels::instance->PlayHomeMusic();
}

void UISetWnd::OnSoundToggleClick(bool on) {
    if (on) PrefsManager::OpenGameSound();
    else PrefsManager::CloseGameSound();
}

void UISetWnd::OnLeftToggleClick(bool left) { PrefsManager::SetOpLeftHand(left); }

// Keeps the @ of the address readable, which would otherwise become %40. In the subject everything
// reserved is encoded, so "a b&c" turns into "a%20b%26c".
std::string UISetWnd::ContactLink() {
    const std::string address = Engine::Settings::GetString("feedbackAddress");
    const std::string subject = Engine::Settings::GetString("feedbackSubject");
    return "mailto:" + PercentEncode(address, "@") + "?subject=" + PercentEncode(subject);
}

void UISetWnd::OnContactUs() {
    const std::string link = ContactLink();
    // A failure is only logged; the player sees no message.
    if (!Engine::Platform::Apps().OpenUrl(link))
        Tarn::Debuger::LogWarning("UISetWnd", "OnContactUs() could not open " + link);
}

void UISetWnd::OnRateGame() {
    // The setting is passed on unchanged as a whole link; PercentEncode would turn its colon and
    // slashes into %3A and %2F.
    const std::string link = Engine::Settings::GetString("storeUrl");
    if (!Engine::Platform::Apps().OpenUrl(link))
        Tarn::Debuger::LogWarning("UISetWnd", "OnRateGame() could not open " + link);
}

}  // namespace Vermio::UI::Home
