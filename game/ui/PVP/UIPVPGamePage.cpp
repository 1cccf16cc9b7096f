#include "ui/PVP/UIPVPGamePage.h"

#include <cinttypes>
#include <cstdio>

#include "Engine/Log.h"
#include "Engine/Time.h"
#include "arena/GameManager.h"
#include "modules/PVP/PVPModule.h"
#include "progression/UserManager.h"
#include "runtime/TimeUtils.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/UIAPI.h"
#include "ui/UIManager.h"

namespace Vermio::UI::PVP {

using Module::PVP::PVPGame;
using Module::PVP::PVPModule;

void UIPVPGamePage::OnBind() {
    UIPage::OnBind();
    m_txtUserInfo = FindField<Engine::Text>("txtUserInfo");
    m_btnReady = FindField<Engine::Button>("btnReady");
    m_txtTimeInfo = FindField<Engine::Text>("txtTimeInfo");
}

void UIPVPGamePage::OnOpen(const std::any& arg) {
    UIPage::OnOpen(arg);
    ForgetGame();
    PVPModule* module = PVPModule::Find();
    Attach(module ? module->GetGame() : nullptr);
    if (m_game) {
        m_hDie = m_game->onMainPlayerDie.Add([this] { OnMainPlayerDie(); });
        m_hEnd = m_game->onGameEnd.Add([this] { OnGameEnd(); });
    }
    const auto& user = UserManager::Instance().MainUserData();
    if (m_txtUserInfo) m_txtUserInfo->SetText(user ? user->name : std::string());
    if (m_txtTimeInfo) m_txtTimeInfo->SetText("");
    if (m_btnReady) m_btnReady->gameObject()->SetActive(true);
}

void UIPVPGamePage::Attach(PVPGame* game) {
    m_game = game;
    if (m_btnReady) m_btnReady->gameObject()->SetActive(true);
}

void UIPVPGamePage::OnClose(const std::any& arg) {
    UIPage::OnClose(arg);
    ForgetGame();
}

// The game's handlers are removed only while it still runs: a stopped game has dropped them
// itself, and the module may already have freed it.
void UIPVPGamePage::ForgetGame() {
    PVPModule* module = PVPModule::Find();
    if (m_game && module && module->GetGame() == m_game) {
        m_game->onMainPlayerDie.Remove(m_hDie);
        m_game->onGameEnd.Remove(m_hEnd);
    }
    m_game = nullptr;
    m_hDie = m_hEnd = 0;
}

void UIPVPGamePage::OnBtnReady() {
    m_createdAt = Engine::Time::unscaledTime();
    if (m_btnReady) m_btnReady->gameObject()->SetActive(false);
    if (m_game) m_game->CreatePlayer();
}

void UIPVPGamePage::OnMainPlayerDie() {
    UIAPI::ShowMsgBox("死亡！！！", "是否重生继续游戏？", "确定退出|继续游戏",
                      [this](const std::any& a) { OnDeathAnswer(a); });
}

void UIPVPGamePage::OnDeathAnswer(const std::any& answer) {
    if (!m_game) return;
    const int index = Common::UIMsgBox::ButtonIndex(answer);
    // A box replaced by the end box or closed by a page change is no answer: nothing to do.
    if (index < 0) return;
    if (index != 0) {
        m_game->RebornPlayer();
    } else {
        m_game->GameExit();
    }
}

std::string UIPVPGamePage::ResultText(const PVPGame& game) {
    std::string text = "显示游戏积分...";
    const int seconds = game.GetElapsedTime();
    text += "\n" + Tarn::TimeUtils::GetTimeString("%hh:%mm:%ss", seconds);
    for (const auto& player : game.m_listPlayerData) {
        text += "\n[" + std::to_string(player.id) + "] " + player.name;
    }
    if (game.FinalHash() != 0) {
        // As the final log line writes it, so the two can be compared.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, game.FinalHash());
        text += "\nhash " + std::string(hex);
    }
    return text;
}

void UIPVPGamePage::OnGameEnd() {
    if (!m_game) return;
    const std::string result = ResultText(*m_game);
    m_game = nullptr;  // stopped by the module: its handlers are gone with it
    m_hDie = m_hEnd = 0;
    if (m_btnReady) m_btnReady->gameObject()->SetActive(false);  // no snake to create any more
    UIAPI::ShowMsgBox("游戏结束", result, "确定",
                      [](const std::any&) { Tarn::UI::Framework::UIManager::Instance().GoBackPage(); });
}

void UIPVPGamePage::Update() {
    UIPage::Update();
    if (!m_game) return;
    PVPModule* module = PVPModule::Find();
    // The module stops the game from inside its end event, before this page hears it.
    if (module && module->GetGame() != m_game) return OnGameEnd();
    // The create-snake button is there while the player has no snake: before the round's start
    // creates one, and after a death that was not answered with a rebirth.
    const bool noSnake = Game::GameManager::Instance().GetPlayer(m_game->m_mainPlayerId) == nullptr &&
                         Engine::Time::unscaledTime() - m_createdAt > 1.0f;
    if (m_btnReady && m_btnReady->gameObject()->activeSelf() != noSnake) m_btnReady->gameObject()->SetActive(noSnake);
    const int seconds = m_game->IsTimelimited() ? m_game->GetRemainTime() : m_game->GetElapsedTime();
    const std::string text = Tarn::TimeUtils::GetTimeString("%hh:%mm:%ss", seconds);
    if (m_txtTimeInfo && m_txtTimeInfo->text() != text) m_txtTimeInfo->SetText(text);
}

void UIPVPGamePage::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "OnBtnReady") return OnBtnReady();
    UIPage::OnHandler(handler, argument, value);
}

}  // namespace Vermio::UI::PVP
