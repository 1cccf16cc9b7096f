// UIADGoldWnd: the free-gold window ("Home/UIADGoldWnd"): watch a video for 1000 coins, as
// many times a day as the allowance says. The video button plays its own placement; only its
// outcome, while this window is open, reaches this window, and it pays only within the day's
// allowance (Shop::PayFreeGoldVideo).
#pragma once

#include <any>

#include "Engine/Button.h"
#include "Engine/Text.h"
#include "services/RewardedAdsButton.h"
#include "ui/UIWindow.h"

namespace Vermio::UI::Home {

class UIADGoldWnd : public Tarn::UI::Framework::UIWindow, public IRewardedVideoReceiver {
public:
    static constexpr const char* PLACEMENT = "rewardedVideo";

    Engine::Button* coinsBtn = nullptr;
    Engine::Text* tisp = nullptr;
    std::any _target;

    void OnOpen(const std::any& arg) override;
    void onAdsFinished() override;
    void onAdsSkipped() override;
    void onAdsFailed() override;
    void adsBtnClick() {}  // the video starts from the button's own component

protected:
    void OnBind() override;
};

}  // namespace Vermio::UI::Home
