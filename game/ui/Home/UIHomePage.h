// UIHomePage: the lobby between games ("Home/UIHomePage"). A lobby arena of computer snakes
// runs behind it while it is open, with the home music; it shows the nickname, the coins, the
// task badge (a reached stage waits to be collected) and the skin badge, and its buttons open
// the profile, settings, quests, skins, share and cross-promotion windows and start the two
// single-player modes.
//
// Subscriptions: the notifications "updateRedPoint" and "UpdateCoins" once, when the page is
// first bound; the profile's nickname event from each opening to its close; the share
// callbacks are replaced at each opening. A mode button hands over to the single-player module
// once: repeats before the page next opens are ignored.
#pragma once

#include <array>
#include <string>

#include "Engine/Text.h"
#include "arena/data/GameDefine.h"
#include "runtime/NotificationCenter.h"
#include "ui/UIPage.h"

namespace Vermio::UI::Home {

class UIHomePage : public Tarn::UI::Framework::UIPage, public NotificationObserver {
public:
    static constexpr const char* LOG_TAG = "UIHomePage";

    // Bound by the layout.
    Engine::Text* txtUserInfo = nullptr;
    Engine::GameObject* redPoint = nullptr;
    Engine::GameObject* modeBg = nullptr;
    Engine::Text* txtCoinsNum = nullptr;
    Engine::GameObject* skinRedPoint = nullptr;

    int skinNum = 10;  // not read
    static constexpr std::array<const char*, 7> snakePic = {
        "ui/Textures/Lobby/tcs_dt_ds04", "ui/Textures/Lobby/tcs_dt_ds01", "ui/Textures/Lobby/tcs_dt_ds02",
        "ui/Textures/Lobby/tcs_dt_ds03", "ui/Textures/Lobby/tcs_dt_ds05", "ui/Textures/Lobby/tcs_dt_ds06",
        "ui/Textures/Lobby/tcs_dt_ds07"};

    static UIHomePage* Current();  // the open home page, or none

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;

    // --- buttons
    void OnBtnUserInfo();
    void OnBtnSetting();
    void OnBtnDailyCheckIn();
    void OnBtnActivity();
    void OnBtnBuyCoin();
    void OnBtnFreeCoin();
    void OnBtnOpenModeBg();
    void OnBtnCloseModeBg();
    void OnBtnEndlessPVE();
    void OnBtnTimelimitPVE();
    void OnBtnPVP();
    void OnChooseSkin();
    void onTaskBtn();
    void onMoreGame();
    void ShareWithNative();

    // --- refreshes
    void UpdateUserInfo();
    void UpdateCoins();
    void updateRedPoint();
    void UpdateSkin() {}  // the skin chooser asks after an unlock; the page shows no skin
    void OpenModule(const std::string& name, const std::any& arg);
    void OnShareSuccess(const std::string& platform);
    void OnShareCancel(const std::string& platform);

    bool starting() const { return m_starting; }  // a mode button was pressed since the page opened
    const NotificationTable& GetNotificationTable() const override;

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    void StartMode(Game::Data::GameMode mode, const char* event);
    void StartLobby();
    void OnUpdateRedPoint(const Notification&) { updateRedPoint(); }
    void OnUpdateCoins(const Notification&) { UpdateCoins(); }

    bool m_starting = false;
};

}  // namespace Vermio::UI::Home
