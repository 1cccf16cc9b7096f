/*
 * Runs the loading page from a coroutine while a per-frame update draws it. OnOpen resets the
 * state and starts Loading, which raises the target m_progress stage by stage; Update moves
 * m_shown toward that target and writes it to the slider and the percent text. m_warmUp tells
 * OnClose whether an arena is left to release, and m_quitQuestion holds Loading back just before
 * OnBtnLogin.
 */
#include "ui/Login/UILoginPage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Application.h"
#include "Engine/Input.h"
#include "Engine/Time.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/data/GameDefine.h"
#include "module/ModuleManager.h"
#include "modules/LoginModule.h"
#include "modules/ModuleDef.h"
#include "progression/LocalizationManager.h"
#include "runtime/Debuger.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/UIAPI.h"

namespace Vermio::UI::Login {

using Game::GameManager;
using Tarn::Debuger;

void UILoginPage::OnBind() {
    UIPage::OnBind();
    slider = FindField<Engine::Slider>("slider");
    txtProgress = FindField<Engine::Text>("txtProgress");
    if (slider) slider->SetInteractable(false);  // it shows progress, nobody drags it
}

void UILoginPage::OnOpen(const std::any& arg) {
    UIPage::OnOpen(arg);
    // Reset before SetProgress, which can raise m_shown but never lowers it.
    m_shown = 0;
    m_quitQuestion = false;
    SetProgress(0.2f);
    Engine::StartRoutine(gameObject(), Loading());
}

Engine::Routine UILoginPage::Loading() {
    SetProgress(0.3f);
    Game::Data::GameParam param;
    param.mode = Game::Data::GameMode::EndlessPVE;
    param.limitedTime = Game::Constants::TIME_LIMIT_MAX;
    co_await Engine::NextFrame{};

    GameManager::Instance().CreateGame(param, false);
    // Set only once the arena exists and cleared only after its release, so OnClose releases the
    // warm-up arena and not a game created later.
    m_warmUp = true;
    SetProgress(0.7f);
    co_await Engine::WaitForSeconds{1.5f};

    GameManager::Instance().ReleaseGame();
    m_warmUp = false;
    SetProgress(0.9f);
    co_await Engine::WaitForSeconds{0.5f};

    // Entering the home page would close the quit question unanswered.
    while (m_quitQuestion) co_await Engine::NextFrame{};
    OnBtnLogin();
}

void UILoginPage::OnClose(const std::any& arg) {
    UIPage::OnClose(arg);
    // Closed in the middle of the warm-up (the application quits, another page opened).
    if (m_warmUp && GameManager::Instance().IsRunning()) GameManager::Instance().ReleaseGame();
    m_warmUp = false;
}

void UILoginPage::OnBtnLogin() {
    Game::Constants::loadingInit = false;
    using Tarn::Module::Framework::ModuleManager;
    auto* login = ModuleManager::HasInstance()
                      ? ModuleManager::Instance().GetModule<Module::LoginModule>(ModuleDef::LoginModule)
                      : nullptr;
    if (!login) return;  // the page stays open
    Debuger::Log("progress OnBtnLogin");
    login->Login(0, "", "");
}

void UILoginPage::SetProgress(float value) {
    m_progress = std::clamp(value, 0.0f, 1.0f);
    // A later stage leaves m_shown to Update: at stage 0.7 with 0.25 shown, max(0.25, 0.2) keeps
    // 0.25.
    m_shown = std::max(m_shown, std::min(m_progress, 0.2f));  // the first stage shows at once
}

// Going from 0.3 to stage 0.7 takes 0.4 / 1.5, about 0.27 s, in unscaled time, so the game's time
// scale does not slow the bar. The text is rounded: 0.457 reads "46%".
void UILoginPage::Update() {
    if (!isOpen) return;
    // The bar catches up with the current stage instead of jumping.
    m_shown = std::min(m_progress, m_shown + BarSpeed * Engine::Time::unscaledDeltaTime());
    if (slider) slider->SetValue(m_shown, false);
    if (txtProgress) txtProgress->SetText(std::to_string(static_cast<int>(std::lround(m_shown * 100))) + "%");
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape) && !m_quitQuestion) AskQuit();
}

void UILoginPage::AskQuit() {
    const LocalizationManager& texts = LocalizationManager::GetInstance();
    // Raised before the box opens, so Loading waits and Update opens no second box; the callback
    // lowers it whichever button was pressed.
    m_quitQuestion = true;
    // The order of the captions sets the button index: "sure" comes first, so index 0 below means
    // quit.
    const std::string captions = texts.GetText("sure") + "|" + texts.GetText("cancle");
    UIAPI::ShowMsgBox("Vermio", texts.GetText("quitGame"), captions, [this](const std::any& a) {
        m_quitQuestion = false;
        if (Common::UIMsgBox::ButtonIndex(a) == 0) Engine::Application::Quit();
    });
}

}  // namespace Vermio::UI::Login
