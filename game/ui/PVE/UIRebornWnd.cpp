/*
 * Offers a revive while the game stays paused and makes sure the offer ends in one of two windows.
 * Coins or a finished video open the tips window, whose button lifts the pause and creates the new
 * snake; every other way out goes through showSettlement. The adsClick flag links the click
 * handlers to Update, which holds the countdown while a video is pending. Each window takes its
 * own reference to the current game on opening and drops it on closing.
 */
#include "ui/PVE/UIRebornWnd.h"

#include <cmath>

#include "Engine/Button.h"
#include "Engine/GameObject.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Text.h"
#include "Engine/Time.h"
#include "arena/data/Constants.h"
#include "modules/PVE/PVEModule.h"
#include "progression/GameTaskSystem.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "ui/PVE/PVEScreens.h"
#include "ui/PVE/PVEText.h"
#include "ui/UIManager.h"
#include "view/GameInput.h"

namespace Vermio::UI::PVE {

using Game::View::GameInput;
using Module::PVE::PVEModule;
using Tarn::UI::Framework::UIManager;

namespace {
constexpr int COST = Game::Constants::COINS_REBORN;
}

void UIRebornWnd::OnBind() {
    UIWindow::OnBind();
    num = FindField<Engine::Text>("num");
    coinsBtn = FindField<Engine::Button>("coinsBtn");
    costCoins = FindField<Engine::Text>("costCoins");
    taskCompleteTips = FindField<Engine::Text>("taskCompleteTips");
    adsBtn = FindField<RewardedAdsButton>("adsBtn");
    // Gives the button this window's object, through which the video's result can reach the onAds
    // methods.
    if (adsBtn) adsBtn->actionObject = gameObject()->GetRef();
}

void UIRebornWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "coinsBtnClick") return coinsBtnClick();
    if (handler == "adsBtnClick") return adsBtnClick();
    if (handler == "showSettlement") return showSettlement();
    UIWindow::OnHandler(handler, argument, value);
}

void UIRebornWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    adsClick = false;
    m_second = MAX_SECOND;
    // The game input stays hidden after this window closes; the tips window or the settlement's
    // "again" shows it.
    GameInput::showIt(false);
    m_game = PVEModule::CurrentGame();
    SetNumber(costCoins, COST);
    SetNumber(num, static_cast<int>(m_second));
    // The coins are tested again in coinsBtnClick, since this state is set only once, on opening.
    if (coinsBtn) coinsBtn->SetInteractable(UserManager::Instance().MainUserData()->coinNum >= COST);
    const TaskData* today = GameTaskSystem::instance ? GameTaskSystem::instance->GetTadayTask() : nullptr;
    const bool rewardWaiting = today && today->status == TaskData::STATUS_REACHED;
    SetTextIfChanged(taskCompleteTips, Tr(rewardWaiting ? "rebornNow3" : "rebornNow2"));
}

void UIRebornWnd::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    m_game.reset();
}

void UIRebornWnd::Update() {
    if (!isOpen) return;
    // The countdown waits while the video is out. The click reaches this window before the
    // button's own component asks for the video, so whether one is out is known only now; a
    // video that could not be shown lets the countdown go on.
    if (adsClick) {
        if (RewardedVideo::Pending()) return;
        adsClick = false;
    }
    m_second -= Engine::Time::deltaTime();
    // The cast drops the fraction: 4.98 shows 4, and 0.98 gives 0, which already opens the
    // settlement. The max keeps a long frame from showing a negative number.
    const int left = static_cast<int>(m_second);
    SetNumber(num, std::max(left, 0));
    if (left <= 0) showSettlement();
}

// Reads m_game to choose the event name, so it must run before Close, whose OnClose drops the
// reference.
void UIRebornWnd::CountRevive(const char* how) {
    const bool timed = m_game && m_game->IsTimelimited();
    Engine::Platform::Analytics().CountEvent(timed ? "TimeLimitReiveTimes" : "EndlessReviveTimes");
    Engine::Platform::Analytics().CountEvent(how);
}

void UIRebornWnd::coinsBtnClick() {
    adsClick = true;
    UserData& user = *UserManager::Instance().MainUserData();
    if (user.coinNum < COST) {
        // Clears the flag set above, so that Update goes on counting after a refused payment.
        adsClick = false;
        return;
    }
    CountRevive("ReviveByCoins");
    // The balance in memory is lowered first and then saved, so both hold the same amount before
    // the next window opens.
    user.coinNum -= COST;
    PrefsManager::setCoins(user.coinNum);
    UIManager::Instance().OpenWindow(PVEScreens::UIRebornTipsWnd);
    if (GameTaskSystem* tasks = GameTaskSystem::instance) {
        tasks->UpdateRebornTimes();
        tasks->UpdateCostGold(COST);
    }
    Close(std::any{});
}

void UIRebornWnd::adsBtnClick() {
    // The button's own component starts the video (after this handler); Update waits for it.
    adsClick = true;
}

void UIRebornWnd::onAdsFinished() {
    CountRevive("ReviveByAds");
    UIManager::Instance().OpenWindow(PVEScreens::UIRebornTipsWnd);
    // A video revive counts towards the reborn task but spends no coins, so UpdateCostGold is not
    // called as it is in coinsBtnClick.
    if (GameTaskSystem* tasks = GameTaskSystem::instance) tasks->UpdateRebornTimes();
    Close(std::any{});
}

void UIRebornWnd::onAdsSkipped() { showSettlement(); }
void UIRebornWnd::onAdsFailed() { showSettlement(); }

void UIRebornWnd::showSettlement() {
    // The countdown, the button and a late video result can all arrive here; once the window is
    // closed, further calls open no second settlement.
    if (!isOpen) return;
    UIManager::Instance().OpenWindow(PVEScreens::UISettlementWnd);
    Close(std::any{});
}

// ---- tips -----------------------------------------------------------------------------------

void UIRebornTipsWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    // Looked up afresh, because UIRebornWnd drops its own reference when it closes.
    m_game = PVEModule::CurrentGame();
}

void UIRebornTipsWnd::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    m_game.reset();
}

void UIRebornTipsWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "okBtnClick") return okBtnClick();
    UIWindow::OnHandler(handler, argument, value);
}

void UIRebornTipsWnd::okBtnClick() {
    GameInput::showIt(true);
    if (m_game) {
        // The pause set at the snake's death ends here, before the new snake is created. Without a
        // game the input is still shown and the window closes.
        m_game->m_pause = false;
        m_game->CreatePlayer();
    }
    Close(std::any{});
}

}  // namespace Vermio::UI::PVE
