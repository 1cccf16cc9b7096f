// The multiplayer game page ("PVP/UIPVPGamePage"), over the arena: this user's name, the game
// clock (remaining time in a time-limited game, else the elapsed time), the button that creates
// the snake, the death box with rebirth, and the end box with the result, after which the page
// goes back to the room.
#pragma once

#include <any>
#include <string>

#include "Engine/Button.h"
#include "Engine/Event.h"
#include "Engine/Text.h"
#include "modules/PVP/PVPGame.h"
#include "ui/UIPage.h"

namespace Vermio::UI::PVP {

class UIPVPGamePage : public Tarn::UI::Framework::UIPage {
public:
    // The game the page shows and acts on (OnOpen takes the module's running game).
    void Attach(Module::PVP::PVPGame* game);
    void OnBtnReady();
    void OnMainPlayerDie();
    void OnGameEnd();
    // The death box's answer: the second button reborns the snake, anything else leaves.
    void OnDeathAnswer(const std::any& answer);

    Module::PVP::PVPGame* game() const { return m_game; }
    std::string TimeText() const { return m_txtTimeInfo ? m_txtTimeInfo->text() : std::string(); }
    static std::string ResultText(const Module::PVP::PVPGame& game);

    void Update() override;

protected:
    void OnBind() override;
    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    void ForgetGame();

    Engine::Text* m_txtUserInfo = nullptr;
    Engine::Button* m_btnReady = nullptr;
    Engine::Text* m_txtTimeInfo = nullptr;
    Module::PVP::PVPGame* m_game = nullptr;
    Engine::EventHandle m_hDie = 0, m_hEnd = 0;
    float m_createdAt = -10;  // when the create-snake button was pressed (the snake arrives a moment later)
};

}  // namespace Vermio::UI::PVP
