// UIDef: each screen's resource path below the UI resource root "ui/" (its layout is
// assets/ui/<path>.json).
#pragma once

namespace Vermio {

// Gathers the screen paths as compile-time constants, so that code opening a screen need not spell
// the path out. Each value is relative and carries no extension: "Home/UISetWnd" stands for
// assets/ui/Home/UISetWnd.json. The value, not the constant's name, has to match the layout file.
struct UIDef {
    static constexpr const char* UIMsgBox = "Common/UIMsgBox";
    static constexpr const char* UILoginPage = "Login/UILoginPage";
    static constexpr const char* UIHomePage = "Home/UIHomePage";
    static constexpr const char* UIChooseSkinWnd = "Home/ChooseSkin/UIChooseSkinWnd";
    static constexpr const char* UIADGoldWnd = "Home/UIADGoldWnd";
    static constexpr const char* UIPVEGamePage = "PVE/UIPVEGamePage";
    static constexpr const char* UIPVEPage = "PVE/UIPVEPage";
    static constexpr const char* UISETTLEMENTWnd = "PVE/UISettlementWnd";
    // The path does not repeat the constant's name: the layout is UIKillWnd, without "Num".
    static constexpr const char* UIKillNumWnd = "PVE/UIKillWnd";
    static constexpr const char* UIREBORNWND = "PVE/UIRebornWnd";
    static constexpr const char* UIREBORNTIPSWND = "PVE/UIRebornTipsWnd";
    static constexpr const char* UIPVPGamePage = "PVP/UIPVPGamePage";
    static constexpr const char* UIPVPRoomPage = "PVP/UIPVPRoomPage";
    static constexpr const char* UIRoomFindWnd = "PVP/UIRoomFindWnd";
    static constexpr const char* UIHostWnd = "Host/UIHostWnd";
    static constexpr const char* UIProfileWnd = "Home/UIProfileWnd";
    static constexpr const char* UIModifyNameWnd = "Home/UIModifyNameWnd";
    static constexpr const char* UISetWnd = "Home/UISetWnd";
    // The folder is lower case here, which matters on file systems that distinguish case.
    static constexpr const char* UIQuestWnd = "Home/quest/UIQuestWnd";
    static constexpr const char* UIMoreGameWnd = "Home/UIMoreGameWnd";
    static constexpr const char* UIShareWnd = "Home/UIShareWnd";
};

}  // namespace Vermio
