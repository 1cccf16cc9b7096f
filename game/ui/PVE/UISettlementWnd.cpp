/*
 * Stores the finished game's result on opening, then lets Update count the length up on screen.
 * The buttons and the video results share the same ways out: OnBtnAgain resumes and restarts the
 * game, OnBtnBack stops it and leaves the page. Sharing tries the share window first and otherwise
 * runs a routine that captures the screen, so its later steps must check that this window still
 * exists. The count of "again" presses is static and so carries over from one settlement to the
 * next.
 */
#include "ui/PVE/UISettlementWnd.h"

#include <cstdlib>

#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/Share.h"
#include "Engine/Routine.h"
#include "Engine/Screenshot.h"
#include "Engine/Text.h"
#include "arena/GameManager.h"
#include "modules/PVE/PVEModule.h"
#include "progression/GameTaskSystem.h"
#include "runtime/Debuger.h"
#include "services/AudioChannels.h"
#include "services/LocalizationManager.h"
#include "ui/PVE/PVEScreens.h"
#include "ui/PVE/PVEText.h"
#include "ui/UIManager.h"
#include "view/GameInput.h"

namespace Vermio::UI::PVE {

using Game::View::GameInput;
using Module::PVE::PVEModule;
using Module::PVE::PVERecords;
using Tarn::UI::Framework::UIManager;

void UISettlementWnd::OnBind() {
    UIWindow::OnBind();
    length = FindField<Engine::Text>("length");
    killNum = FindField<Engine::Text>("killNum");
    overRate = FindField<Engine::Text>("overRate");
    adsBtn = FindField<RewardedAdsButton>("adsBtn");
    if (adsBtn) adsBtn->actionObject = gameObject()->GetRef();
}

void UISettlementWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "OnBtnAgain") return OnBtnAgain();
    if (handler == "OnBtnBack") return OnBtnBack();
    if (handler == "OnBtnShare") return OnBtnShare();
    if (handler == "OnBtnVideo") return;  // the button's RewardedAdsButton starts the video
    UIWindow::OnHandler(handler, argument, value);
}

void UISettlementWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    if (AudioChannels::instance) AudioChannels::instance->playGameOver();
    GameInput::showIt(false);
    m_game = PVEModule::CurrentGame();
    const Game::Data::PlayerData* player = Game::GameManager::Instance().GetPlayerData(1);
    // Without a current game the mode falls back to endless.
    const Game::Data::GameMode mode =
        m_game && m_game->IsTimelimited() ? Game::Data::GameMode::TimelimitPVE : Game::Data::GameMode::EndlessPVE;
    if (player) {
        // Must happen before a restart, because the game page reads the stored best again in
        // OnRestart.
        records = PVERecords::Store(mode, *player);
    } else {
        records = {};
        Tarn::Debuger::LogError(LOG_TAG, "OnOpen() the user's record is missing");
    }
    nowScore = records.length;
    scoreScroll = 0;
    // Aims at about sixty steps: 620 gives 10 a frame, while 45 gives 1. The integer division
    // keeps the step at 1 up to 119, and the lower bound of 1 keeps short lengths moving.
    scrollStep = nowScore >= 60 ? nowScore / 60 : 1;
    SetNumber(length, 0);
    SetNumber(killNum, records.kills);
    SetTextIfChanged(overRate, records.rankText);
    Engine::Log::Info(records.LogLine(mode));
    // The count must pass 3, so the settlement after the fourth "again" is the first that can show
    // the video. If none is ready the count is kept and the next settlement tries again.
    if (adAgainADCount > 3 && Engine::Platform::Ads().IsReady("video")) {
        Engine::Platform::Ads().Show("video");
        adAgainADCount = 0;
    }
}

void UISettlementWnd::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    m_game.reset();
}

void UISettlementWnd::Update() {
    if (!isOpen) return;
    // Stops once the rest is no more than one step and then shows the exact length, so it never
    // overshoots: for 620 with step 10, the count reaches 610 and the next frame shows 620.
    if (std::abs(scoreScroll - nowScore) > scrollStep) {
        scoreScroll += scrollStep;
        SetNumber(length, scoreScroll);
    } else {
        SetNumber(length, nowScore);
    }
}

void UISettlementWnd::OnBtnAgain() {
    if (!m_game) m_game = PVEModule::CurrentGame();
    if (m_game) {
        // The pause set at the death or the end of the game is lifted before the restart.
        m_game->m_pause = false;
        m_game->RestartPlayer();
    }
    GameInput::showIt(true);
    Close(std::any{});
    ++adAgainADCount;
}

void UISettlementWnd::OnBtnBack() {
    // The local copy keeps the game alive through both calls, even if one of them leads to this
    // window closing and m_game being reset.
    if (const std::shared_ptr<Module::PVE::PVEGame> game = m_game) {
        game->Stop();
        game->Terminate();
    }
    UIManager::Instance().GoBackPage();
    Close(std::any{});
}

void UISettlementWnd::onAdsFailed() {
    Tarn::Debuger::LogWarning(LOG_TAG, "onAdsFailed() the video failed: the settlement stays");
}

void UISettlementWnd::OnBtnShare() {
    Engine::Platform::Analytics().CountEvent("shareInSettlement");
    // Without the share window (it belongs to the home screens) the result is shared directly.
    if (!UIManager::Instance().OpenWindow(PVEScreens::UIShareWnd)) ShareWithNative();
}

namespace {
// The routine outlives the call that starts it, so wnd is a bare pointer that may be used only
// after alive has been tested. That is done again after each wait: once the frame ends, and once
// the share result comes back.
Engine::Routine CaptureAtEndOfFrame(UISettlementWnd* wnd, Engine::Ref<Engine::GameObject> alive) {
    // The capture has to wait until the frame is fully drawn.
    co_await Engine::WaitForEndOfFrame{};
    if (!alive.Get()) co_return;
    Engine::Platform::ShareRequest request;
    request.text = LocalizationManager::Format(Tr("shareSettlementTips"), {std::to_string(wnd->nowScore)});
    // If the capture fails, the request goes out with the text alone.
    if (auto shot = Engine::CaptureScreen()) request.image = std::move(*shot);
    Engine::Platform::Share().Share(std::move(request), [wnd, alive](const Engine::Platform::ShareResult& r) {
        if (!alive.Get()) return;
        if (r.success) {
            wnd->OnShareSuccess(r.platform);
        } else {
            wnd->OnShareCancel(r.platform);
        }
    });
}
}  // namespace

void UISettlementWnd::ShareWithNative() {
    Engine::StartRoutine(gameObject(), CaptureAtEndOfFrame(this, gameObject()->GetRef()));
}

void UISettlementWnd::OnShareSuccess(const std::string& platform) {
    Tarn::Debuger::Log(LOG_TAG, "shareSucess:" + platform);
    // Only a share reported as successful counts towards the share task; OnShareCancel just logs.
    if (GameTaskSystem::instance) GameTaskSystem::instance->UpdateTaskShareTimes();
    Engine::Platform::Analytics().CountEvent("shareInSettlement");
}

void UISettlementWnd::OnShareCancel(const std::string& platform) {
    Tarn::Debuger::Log(LOG_TAG, "OnShareCancel:" + platform);
}

}  // namespace Vermio::UI::PVE
