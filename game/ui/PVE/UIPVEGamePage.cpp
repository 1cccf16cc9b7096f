/*
 * Keeps the in-game display in step with the running single-player game along two paths: events
 * subscribed in OnOpen, which bring ranking, deaths, kills and power-ups, and a poll in Update for
 * the clock and the time left on the rings. OnBind builds rows and dots once, OnOpen hides them,
 * and each ranking event shows the ones it needs. m_game is held from OnOpen to OnClose and ties
 * the methods together. The page sets the game's pause flag for the pause box, the reborn offer
 * and the settlement, but clears it itself only from the pause box.
 */
#include "ui/PVE/UIPVEGamePage.h"

#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/RectTransform.h"
#include "Engine/Resources.h"
#include "Engine/Text.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/entity/SnakeNode.h"
#include "arena/player/SnakePlayer.h"
#include "modules/PVE/PVEModule.h"
#include "progression/PrefsManager.h"
#include "ui/Common/UIKit.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/PVE/CountDown.h"
#include "ui/PVE/PVEScreens.h"
#include "ui/PVE/PVEText.h"
#include "ui/PVE/UIRankItem.h"
#include "ui/PVE/killInfo.h"
#include "ui/UIAPI.h"
#include "ui/UIManager.h"

namespace Vermio::UI::PVE {

using Game::GameManager;
using Game::Player::SnakePlayer;
using Module::PVE::PVEGame;
using Module::PVE::PVEModule;
using Tarn::UI::Framework::UIManager;

namespace {

// Both anchors sit at the parent's centre, so the position that PlaceDot sets later is an offset
// from the middle of the map. The dot starts hidden and is no raycast target, so it cannot catch a
// click meant for something under it.
Engine::RectTransform* MakeDot(Engine::GameObject* parent, const char* name, const char* sprite, Engine::Color color,
                               float size) {
    Engine::GameObject* go = Engine::GameObject::Create(name, parent);
    auto* image = go->AddComponent<Engine::Image>();
    image->SetSprite(Engine::Resources::LoadSprite(sprite));
    image->color = color;
    image->raycastTarget = false;
    Engine::RectTransform* rt = image->rectTransform();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetSizeDelta({size, size});
    go->SetActive(false);
    return rt;
}

}  // namespace

void UIPVEGamePage::OnBind() {
    UIPage::OnBind();
    bestScore = FindField<Engine::Text>("bestScore");
    nowLength = FindField<Engine::Text>("nowLength");
    killNum = FindField<Engine::Text>("killNum");
    txtTimeInfo = FindField<Engine::Text>("txtTimeInfo");
    if (auto* box = FindField<Engine::RectTransform>("timeBox")) timeBox = box->gameObject();
    if (auto* rt = FindField<Engine::RectTransform>("rankbg")) rankbg = rt->gameObject();
    map = FindField<Engine::Image>("map");
    magnetCDScript = FindField<CountDown>("magnetCDScript");
    magnifierCDScript = FindField<CountDown>("magnifierCDScript");
    mulCDScript = FindField<CountDown>("mulCDScript");
    speedUpCDScript = FindField<CountDown>("speedUpCDScript");
    ki = FindField<killInfo>("ki");

    // The rows and dots are made once and reused by every game the page shows.
    if (rankbg) {
        // Row i sits 26 units below the one before it, so row 3 is at -78. If a row cannot be made
        // the loop stops and the remaining entries stay null, which is why later code tests a row
        // before using it.
        for (int i = 0; i < RANK_ROWS; ++i) {
            Engine::GameObject* row = Engine::Resources::Instantiate("PVE/UIRankItem", rankbg);
            if (!row) break;
            if (auto* rt = row->GetComponent<Engine::RectTransform>()) rt->SetAnchoredPosition({0, -26.0f * i});
            rankItem[static_cast<std::size_t>(i)] = row->GetComponent<UIRankItem>();
            row->SetActive(false);
        }
        // Rank r is shown in row r - 1 whichever snake holds it, so the three medals are loaded
        // here once and stay with their rows.
        for (int r = 1; r <= 3; ++r)
            if (UIRankItem* row = rankItem[static_cast<std::size_t>(r - 1)]) row->setRankNum(r);
    }
    if (map) {
        Engine::GameObject* m = map->gameObject();
        // OnPlayerRank indexes these dots by the rank itself, not by rank - 1, so rank 10 needs an
        // eleventh entry. Lowering MINI_DOTS to RANK_SHOWN would send that access past the end of
        // the array.
        for (int i = 0; i < MINI_DOTS; ++i)
            miniMapItems[static_cast<std::size_t>(i)] =
                MakeDot(m, "snakeItem", "ui/Textures/PVE/dot", Engine::Color::white(), 7);
        dot3 = MakeDot(m, "dot3", "ui/Textures/PVE/dot", Common::Palette::Of(Common::Palette::Bronze), 10);
        dot2 = MakeDot(m, "dot2", "ui/Textures/PVE/dot", Common::Palette::Of(Common::Palette::Silver), 10);
        dot1 = MakeDot(m, "dot1", "ui/Textures/PVE/dot", Common::Palette::Of(Common::Palette::Gold), 11);
        dotme = MakeDot(m, "dotme", "ui/Textures/PVE/dot_me", Engine::Color::white(), 14);
    }
}

void UIPVEGamePage::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "OnBtnPauseGame") return OnBtnPauseGame();
    if (handler == "OnBtnReady") return OnBtnReady();
    UIPage::OnHandler(handler, argument, value);
}

void UIPVEGamePage::OnOpen(const std::any& arg) {
    UIPage::OnOpen(arg);
    // The page is reused, so the reborn count, rows, dots, rings and kill feed of the previous
    // game are cleared before the new game is looked up. They are therefore also cleared when
    // there is no game.
    m_reborenCurrentTime = 0;
    for (UIRankItem* row : rankItem)
        if (row) row->gameObject()->SetActive(false);
    for (Engine::RectTransform* d : {dotme, dot1, dot2, dot3})
        if (d) d->gameObject()->SetActive(false);
    for (Engine::RectTransform* d : miniMapItems)
        if (d) d->gameObject()->SetActive(false);
    for (CountDown* c : {magnetCDScript, magnifierCDScript, mulCDScript, speedUpCDScript})
        if (c) c->setLeftTime(0);
    if (ki) ki->Clear();

    m_game = PVEModule::CurrentGame();
    // Leaving here means no subscriptions and no statistics page: m_statPage stays empty, so
    // OnClose sends no PageEnd without its PageBegin.
    if (!m_game) {
        Tarn::Debuger::LogError("UIPVEGamePage", "OnOpen() no running single-player game");
        return;
    }
    PVEGame& g = *m_game;
    Listen(g.onMainPlayerDie, [this] { OnMainPlayerDie(); });
    Listen(g.onPlayerRank, [this](const PVEGame::RankList& list) { OnPlayerRank(list); });
    Listen(g.onGameEnd, [this] { OnGameEnd(); });
    Listen(g.onMyKillInfo, [this](std::uint32_t killer, std::uint32_t killed) { OnMyKillInfo(killer, killed); });
    Listen(g.onRestart, [this] { OnRestart(); });
    Listen(g.onMagnet, [this](float s) { OnMagnet(s); });
    Listen(g.onMagnifier, [this](float s) { OnMagnifier(s); });
    Listen(g.onMul, [this](float s) { OnMul(s); });
    Listen(g.onSpeedUp, [this](float s) { OnSpeedUp(s); });

    // Must be set before StatisticsPage, which picks the name from it. The name is kept in
    // m_statPage so that PageEnd gets the same one as PageBegin.
    isTimeLimit = g.IsTimelimited();
    m_statPage = StatisticsPage();
    Engine::Platform::Analytics().PageBegin(m_statPage);
    if (isTimeLimit) {
        bestScoreNum = PrefsManager::GetLimitMaxLength();
        REBORNMAXTIME = Game::Constants::TIME_LIMIT_REBORN_TIMES;
    } else {
        bestScoreNum = PrefsManager::GetUnlimitMaxLength();
        REBORNMAXTIME = Game::Constants::UNLIMIT_REBORN_TIMES;
    }
    SetNumber(bestScore, bestScoreNum);
    SetNumber(nowLength, Game::Constants::SNAKE_INIT_NODES);
    SetNumber(killNum, 0);
    // Map units per arena unit: a picture 150 wide over an arena 300 wide gives 0.5. The width
    // alone sets the rate, and PlaceDot uses it for both axes. The test on mapSize.x keeps a zero
    // width out of the division; the rate then keeps its earlier value.
    if (map && g.m_context && g.m_context->mapSize.x > 0)
        bigMiniRate = map->rectTransform()->size().x / g.m_context->mapSize.x;
    if (timeBox) timeBox->SetActive(isTimeLimit);
    if (txtTimeInfo) {
        txtTimeInfo->gameObject()->SetActive(isTimeLimit);
        SetTextIfChanged(txtTimeInfo, FormatClock(g.GetRemainTime(), m_clock));
    }
    // Comes last, so that any event raised while the snake is created finds the page subscribed
    // and its numbers already reset.
    g.CreatePlayer();
}

void UIPVEGamePage::OnClose(const std::any& arg) {
    UIPage::OnClose(arg);  // ends the game's subscriptions
    if (!m_statPage.empty()) Engine::Platform::Analytics().PageEnd(m_statPage);
    m_statPage.clear();
    // After this, Update and the handlers that test m_game do nothing until the next OnOpen.
    m_game.reset();
}

// ---- per frame ------------------------------------------------------------------------------

void UIPVEGamePage::Update() {
    if (!m_game || !isOpen) return;
    if (isTimeLimit) SetTextIfChanged(txtTimeInfo, FormatClock(m_game->GetRemainTime(), m_clock));
    // The player is looked up by id in each frame and the pointer is not kept. While there is no
    // player the rings are left as they are, but the clock above has already been updated.
    const SnakePlayer* me = GameManager::Instance().GetPlayer(m_game->m_mainPlayerId);
    if (!me) return;
    struct Pair {
        float left;
        CountDown* ring;
    };
    for (const Pair p : {Pair{me->magnetCD(), magnetCDScript}, Pair{me->magnifierCD(), magnifierCDScript},
                         Pair{me->speedCD(), speedUpCDScript}, Pair{me->mulCD(), mulCDScript}}) {
        // A value of -1 or less leaves the ring untouched; 0 is still written, so a ring can reach
        // its end.
        if (p.ring && p.left > -1) p.ring->leftTime = p.left;
    }
}

// ---- ranking and mini-map -------------------------------------------------------------------

void UIPVEGamePage::PlaceDot(Engine::RectTransform* dot, const SnakePlayer& snake) {
    if (!dot || !m_game || !m_game->m_context) return;
    const Game::Vec2 p = snake.Position();
    const Game::Vec2 half = m_game->m_context->mapSizeHalf;
    dot->gameObject()->SetActive(true);
    // Arena positions are shifted so that the arena's middle becomes the map's centre. With a half
    // size of 150 and a rate of 0.5, a snake at x = 200 lands at (200 - 150) * 0.5 = 25, right of
    // the centre.
    dot->SetAnchoredPosition({(p.x - half.x) * bigMiniRate, (p.y - half.y) * bigMiniRate});
}

// Reads m_game without a test, so the caller must have checked it, as OnPlayerRank does. A null
// snake leaves the lengths and the dot alone, while the kills still come from the player's data
// record.
void UIPVEGamePage::ShowUser(const SnakePlayer* me, bool placeDot) {
    const Game::Data::PlayerData* data = GameManager::Instance().GetPlayerData(m_game->m_mainPlayerId);
    if (me) {
        const int length = me->getExp();
        // Shows the larger of the stored best and the current length: with 500 stored, a length of
        // 620 shows 620. bestScoreNum itself is not changed here.
        SetNumber(bestScore, std::max(length, bestScoreNum));
        SetNumber(nowLength, length);
        if (placeDot && dotme) {
            if (me->Head()) dotme->transform()->localRotation = me->Head()->Heading();
            PlaceDot(dotme, *me);
        }
    }
    if (data) SetNumber(killNum, data->killNum);
}

void UIPVEGamePage::OnPlayerRank(const PVEGame::RankList& list) {
    if (!m_game) return;
    // All dots are hidden first and PlaceDot shows the ones in use again, so a snake that has
    // dropped out of the ranking leaves no dot behind.
    for (Engine::RectTransform* d : {dotme, dot1, dot2, dot3})
        if (d) d->gameObject()->SetActive(false);
    for (Engine::RectTransform* d : miniMapItems) {
        if (!d) continue;
        if (auto* image = d->gameObject()->GetComponent<Engine::Image>()) image->color = Engine::Color::white();
        d->gameObject()->SetActive(false);
    }
    int shown = 0;
    bool userShown = false;
    // The order of the list is taken as the ranking; nothing is sorted here.
    for (const SnakePlayer* s : list) {
        if (shown >= RANK_SHOWN) break;
        if (!s) continue;
        // Only entries that hold a snake are counted, so a null leaves no gap: for A, null, B the
        // ranks are 1 and 2. The break above keeps rank at 10 or less, which keeps both array
        // indexes below in range.
        const int rank = ++shown;
        if (s->Id() == m_game->m_mainPlayerId) {
            userShown = true;
            ShowUser(s, true);
        } else {
            // Ranks 1 to 3 have dots of their own and ranks 4 to 10 use the plain dot of the same
            // index. When the user holds a medal rank, dotme stands in for that medal's dot, which
            // stays hidden.
            Engine::RectTransform* dot = rank == 1   ? dot1
                                         : rank == 2 ? dot2
                                         : rank == 3 ? dot3
                                                     : miniMapItems[static_cast<std::size_t>(rank)];
            PlaceDot(dot, *s);
        }
        if (UIRankItem* row = rankItem[static_cast<std::size_t>(rank - 1)]) {
            row->gameObject()->SetActive(true);
            row->showInfo(rank, s->getName(), s->getExp(), s->Data().ai == 0);
        }
    }
    // Hides the rows left from an earlier, longer ranking: with 4 snakes shown, rows 4 to 10 go.
    for (int r = shown; r < RANK_ROWS; ++r)
        if (UIRankItem* row = rankItem[static_cast<std::size_t>(r)]) row->gameObject()->SetActive(false);
    // Outside the top ten the user's own numbers and dot still follow the snake.
    if (!userShown) ShowUser(GameManager::Instance().GetPlayer(m_game->m_mainPlayerId), true);
}

// ---- power-ups, kills -----------------------------------------------------------------------

void UIPVEGamePage::OnMagnet(float seconds) {
    // The event hands over the effect's seconds once; from then on Update writes the time left
    // into the ring. The three handlers below work the same way.
    if (magnetCDScript) magnetCDScript->setAllTime(seconds);
}
void UIPVEGamePage::OnMagnifier(float seconds) {
    if (magnifierCDScript) magnifierCDScript->setAllTime(seconds);
}
void UIPVEGamePage::OnMul(float seconds) {
    if (mulCDScript) mulCDScript->setAllTime(seconds);
}
void UIPVEGamePage::OnSpeedUp(float seconds) {
    if (speedUpCDScript) speedUpCDScript->setAllTime(seconds);
}

void UIPVEGamePage::OnMyKillInfo(std::uint32_t killerId, std::uint32_t killedId) {
    // The kill window opens even when a player record is missing; only the feed line needs both
    // names.
    UIManager::Instance().OpenWindow(PVEScreens::UIKillWnd, killerId);
    GameManager& gm = GameManager::Instance();
    const Game::Data::PlayerData* killer = gm.GetPlayerData(killerId);
    const Game::Data::PlayerData* killed = gm.GetPlayerData(killedId);
    if (ki && killer && killed) ki->showInfo(killer->name, killed->name);
}

// ---- pause, death, end ----------------------------------------------------------------------

void UIPVEGamePage::OnBtnPauseGame() {
    if (!m_game) return;
    m_game->m_pause = true;
    // The callback holds the game weakly, so an open message box does not keep a finished game
    // alive. If the game has gone by the time of the answer, nothing happens.
    std::weak_ptr<PVEGame> weak = m_game;
    UIAPI::ShowMsgBox(Tr("pauseTitle"), Tr("pauseText"), Tr("pauseQuit") + "|" + Tr("pauseContinue"),
                      [weak](const std::any& result) {
                          const std::shared_ptr<PVEGame> game = weak.lock();
                          if (!game) return;
                          // The index follows the order of the button texts joined with "|" above,
                          // so quit is 0. Any other result resumes the game. Swapping the texts
                          // means changing this test too.
                          if (Common::UIMsgBox::ButtonIndex(result) == 0) {
                              game->Terminate();
                          } else {
                              game->m_pause = false;
                          }
                      });
}

void UIPVEGamePage::OnBtnReady() {
    if (m_game) m_game->CreatePlayer();
}

void UIPVEGamePage::OnMainPlayerDie() {
    if (!m_game) return;
    m_game->m_pause = true;
    // The count goes up when a reborn is offered, whether or not it is taken. With a limit of 3,
    // the first three deaths open the reborn window and the fourth goes to the settlement.
    if (m_reborenCurrentTime < REBORNMAXTIME) {
        ++m_reborenCurrentTime;
        UIManager::Instance().OpenWindow(PVEScreens::UIRebornWnd);
    } else {
        UIManager::Instance().OpenWindow(PVEScreens::UISettlementWnd);
    }
}

void UIPVEGamePage::OnGameEnd() {
    // The end of the game offers no reborn, whatever the count; the pause holds until the
    // settlement's "again" clears it.
    if (m_game) m_game->m_pause = true;
    UIManager::Instance().OpenWindow(PVEScreens::UISettlementWnd);
}

// "Again" after the settlement: the settlement has just stored this game's records, so the
// best is read again, and the old game's length, kills and clock must not linger until the
// next ranking event.
void UIPVEGamePage::OnRestart() {
    m_reborenCurrentTime = 0;
    bestScoreNum = isTimeLimit ? PrefsManager::GetLimitMaxLength() : PrefsManager::GetUnlimitMaxLength();
    SetNumber(bestScore, bestScoreNum);
    SetNumber(nowLength, Game::Constants::SNAKE_INIT_NODES);
    SetNumber(killNum, 0);
    // Written from the full limit and not from the game's remaining time, so the text does not
    // depend on when the game resets its own clock.
    if (isTimeLimit) SetTextIfChanged(txtTimeInfo, FormatClock(Game::Constants::TIME_LIMIT_MAX, m_clock));
}

}  // namespace Vermio::UI::PVE
