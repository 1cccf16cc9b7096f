/*
 * Makes the single-player screens buildable by binding component names to C++ types and hooking up
 * the generated pictures. The shared kit is installed first, then the sprite generators, then the
 * component types.
 */
#include "ui/PVE/PVEScreens.h"

#include "Engine/Layout.h"
#include "services/RewardedAdsButton.h"
#include "ui/Common/UIKit.h"
#include "ui/PVE/CountDown.h"
#include "ui/PVE/PVESprites.h"
#include "ui/PVE/UIKillWnd.h"
#include "ui/PVE/UIPVEGamePage.h"
#include "ui/PVE/UIRankItem.h"
#include "ui/PVE/UIRebornWnd.h"
#include "ui/PVE/UISettlementWnd.h"
#include "ui/PVE/killInfo.h"

namespace Vermio::UI::PVE {

void PVEScreens::Register() {
    Common::UIKit::Install();
    PVESprites::Register();
    // These names are bare, unlike the "PVE/..." resource paths in the header. A new component
    // type of these screens needs its own line here.
    Engine::Layout::RegisterComponent<Vermio::UI::PVE::UIPVEGamePage>("UIPVEGamePage");
    Engine::Layout::RegisterComponent<UIRankItem>("UIRankItem");
    Engine::Layout::RegisterComponent<CountDown>("CountDown");
    Engine::Layout::RegisterComponent<killInfo>("killInfo");
    Engine::Layout::RegisterComponent<Vermio::UI::PVE::UIKillWnd>("UIKillWnd");
    Engine::Layout::RegisterComponent<Vermio::UI::PVE::UIRebornWnd>("UIRebornWnd");
    Engine::Layout::RegisterComponent<Vermio::UI::PVE::UIRebornTipsWnd>("UIRebornTipsWnd");
    Engine::Layout::RegisterComponent<Vermio::UI::PVE::UISettlementWnd>("UISettlementWnd");
    Engine::Layout::RegisterComponent<RewardedAdsButton>("RewardedAdsButton");
}

}  // namespace Vermio::UI::PVE
