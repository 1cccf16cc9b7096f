// UIPVEGamePage: the HUD over a single-player game: best and current length, kills, the clock
// of time-limited games, the ranking with medals, the mini-map (the user's dot turns with the
// head), four power-up rings, the two-line kill feed and the pause button. It listens to the
// running PVEGame (until it closes), opens the kill, reborn and settlement windows and counts
// the reborns used in this game.
//
// Steady state: a frame in which no number changes allocates nothing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "modules/PVE/PVEGame.h"
#include "ui/UIPage.h"

namespace Engine {
class Text;
class Image;
class RectTransform;
class GameObject;
}  // namespace Engine

namespace Vermio::UI::PVE {

class UIRankItem;
class CountDown;
class killInfo;

class UIPVEGamePage : public Tarn::UI::Framework::UIPage {
public:
    static constexpr int RANK_ROWS = 11;
    static constexpr int RANK_SHOWN = 10;
    static constexpr int MINI_DOTS = 11;

    // ---- fields ----
    Engine::Text* bestScore = nullptr;
    Engine::Text* nowLength = nullptr;
    Engine::Text* killNum = nullptr;
    Engine::Text* txtTimeInfo = nullptr;
    Engine::GameObject* timeBox = nullptr;  // the clock's panel (time-limited games only)
    std::shared_ptr<Module::PVE::PVEGame> m_game;
    Engine::GameObject* rankbg = nullptr;
    std::array<UIRankItem*, RANK_ROWS> rankItem{};
    Engine::Image* map = nullptr;
    Engine::RectTransform* dotme = nullptr;
    Engine::RectTransform* dot1 = nullptr;
    Engine::RectTransform* dot2 = nullptr;
    Engine::RectTransform* dot3 = nullptr;
    std::array<Engine::RectTransform*, MINI_DOTS> miniMapItems{};
    float bigMiniRate = 0;
    CountDown* magnetCDScript = nullptr;
    CountDown* magnifierCDScript = nullptr;
    CountDown* mulCDScript = nullptr;
    CountDown* speedUpCDScript = nullptr;
    killInfo* ki = nullptr;
    int bestScoreNum = 0;
    int REBORNMAXTIME = 3;
    int m_reborenCurrentTime = 0;
    bool isTimeLimit = false;

    // ---- handlers ----
    void OnBtnPauseGame();
    void OnBtnReady();
    void OnMainPlayerDie();
    void OnPlayerRank(const Module::PVE::PVEGame::RankList& list);
    void OnGameEnd();
    void OnMyKillInfo(std::uint32_t killerId, std::uint32_t killedId);
    void OnRestart();
    void OnMagnet(float seconds);
    void OnMagnifier(float seconds);
    void OnMul(float seconds);
    void OnSpeedUp(float seconds);

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void Update() override;

    const char* StatisticsPage() const { return isTimeLimit ? "InTimelimitRoom" : "InEndlessRoom"; }

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    void ShowUser(const Game::Player::SnakePlayer* me, bool placeDot);
    void PlaceDot(Engine::RectTransform* dot, const Game::Player::SnakePlayer& snake);
    std::string m_statPage;
    char m_clock[16] = {};
};

}  // namespace Vermio::UI::PVE
