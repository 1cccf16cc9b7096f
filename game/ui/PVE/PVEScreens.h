// The single-player screens: resource paths, and the one call that registers their layout
// component types and pictures (the application's screen list calls it at start-up).
#pragma once

namespace Vermio::UI::PVE {

struct PVEScreens {
    static constexpr const char* UIPVEGamePage = "PVE/UIPVEGamePage";
    static constexpr const char* UIKillWnd = "PVE/UIKillWnd";
    static constexpr const char* UIRebornWnd = "PVE/UIRebornWnd";
    static constexpr const char* UIRebornTipsWnd = "PVE/UIRebornTipsWnd";
    static constexpr const char* UISettlementWnd = "PVE/UISettlementWnd";
    static constexpr const char* UIShareWnd = "Home/UIShareWnd";

    static void Register();  // idempotent
};

}  // namespace Vermio::UI::PVE
