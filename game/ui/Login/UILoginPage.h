// UILoginPage ("Login/UILoginPage"): the loading page. It creates and releases one full arena
// as a warm-up (the entity and view pools fill, the arena's resources load) while its progress
// bar steps 0.2, 0.3, 0.7, 0.9, then logs the player in, which enters the home page.
// Escape (the back key) asks whether to quit; the login waits until that question is answered.
#pragma once

#include <any>

#include "Engine/Routine.h"
#include "Engine/Slider.h"
#include "Engine/Text.h"
#include "ui/UIPage.h"

namespace Vermio::UI::Login {

class UILoginPage : public Tarn::UI::Framework::UIPage {
public:
    static constexpr const char* LOG_TAG = "UILoginPage";
    static constexpr float BarSpeed = 1.5f;  // bar units per second while it catches up with a stage

    Engine::Slider* slider = nullptr;  // the progress bar, 0..1
    Engine::Text* txtProgress = nullptr;

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;  // a warm-up arena still up is released
    void OnBtnLogin();

    float progress() const { return m_progress; }  // the current stage
    bool quitQuestionOpen() const { return m_quitQuestion; }

    void Update() override;

protected:
    void OnBind() override;

private:
    Engine::Routine Loading();
    void SetProgress(float value);
    void AskQuit();

    float m_progress = 0;
    float m_shown = 0;
    bool m_quitQuestion = false;
    bool m_warmUp = false;  // the warm-up arena is up
};

}  // namespace Vermio::UI::Login
