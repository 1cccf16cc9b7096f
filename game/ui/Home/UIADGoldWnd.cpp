/*
 * Connects the coin button to a rewarded video and closes the window on whatever outcome is
 * reported. A finished video is paid for first; a skipped or failed one pays nothing.
 */
#include "ui/Home/UIADGoldWnd.h"

#include "progression/PrefsManager.h"
#include "progression/Shop.h"
#include "ui/Home/HomeUi.h"

namespace Vermio::UI::Home {

void UIADGoldWnd::OnBind() {
    UIWindow::OnBind();
    coinsBtn = FindField<Engine::Button>("coinsBtn");
    tisp = FindField<Engine::Text>("tisp");
    if (coinsBtn) {
        auto* video = coinsBtn->GetComponent<RewardedAdsButton>();
        // A video component already in the layout is reused, so the button never carries two from
        // here.
        if (!video) video = coinsBtn->gameObject()->AddComponent<RewardedAdsButton>();
        video->myPlacementId = PLACEMENT;
        video->actionObject = gameObject()->GetRef();
    }
}

void UIADGoldWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    _target = arg;
    SetText(tisp, Loc("freeGoldTips", {std::to_string(PrefsManager::getTodayADGoldTimes())}));
}

void UIADGoldWnd::onAdsFinished() {
    Shop::PayFreeGoldVideo();
    Close(std::any());
}

void UIADGoldWnd::onAdsSkipped() { Close(std::any()); }
void UIADGoldWnd::onAdsFailed() { Close(std::any()); }

}  // namespace Vermio::UI::Home
