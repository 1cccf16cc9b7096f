// The home page: what an opening shows and starts, the cross-promotion on every second opening,
// the badges, the subscriptions it keeps, the hand-off to a game and the module menu.
#include "HomeTestSupport.h"

#include "Engine/Text.h"
#include "modules/PVP/HostModule.h"
#include "modules/PVP/PVPModule.h"
#include "progression/AppPrefs.h"
#include "progression/Notifications.h"
#include "progression/PrefsManager.h"
#include "runtime/NotificationCenter.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/PVP/PVPScreens.h"
#include "ui/PVP/UIPVPRoomPage.h"

namespace HomeTest {
namespace {

using UI::Home::UIHomePage;

TEST_F(HomeFixture, AnOpeningShowsTheUserAndStartsTheLobbyArena) {
    PrefsManager::SetNickName("Ann");
    UserManager::Instance().Login();
    UIHomePage* home = OpenHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->txtUserInfo->text(), "Ann");
    EXPECT_EQ(home->txtCoinsNum->text(), "500");
    EXPECT_TRUE(gm.IsRunning());
    EXPECT_TRUE(gm.IsLobby());
    EXPECT_FALSE(Visible(home->modeBg));
    // Opening again (going back to the page) keeps the one lobby arena.
    OpenHome();
    EXPECT_TRUE(gm.IsRunning());
    EXPECT_TRUE(gm.IsLobby());
}

TEST_F(HomeFixture, TheCrossPromotionOpensOnTheSecondAndFourthOpening) {
    std::vector<bool> opened;
    for (int i = 0; i < 4; ++i) {
        OpenHome();
        opened.push_back(IsOpen(UI::Home::MoreGamePath));
    }
    EXPECT_EQ(opened, (std::vector<bool>{false, true, false, true}));
}

TEST_F(HomeFixture, BadgesFollowTheTasksAndTheSkinList) {
    UIHomePage* home = OpenHome();
    EXPECT_FALSE(Visible(home->redPoint));
    EXPECT_TRUE(Visible(home->skinRedPoint));  // no "savecount" stored: 10

    // A reached stage tells the page through "updateRedPoint".
    tasks->UpdateTaskUnlockSkin();
    EXPECT_TRUE(Visible(home->redPoint));
    tasks->GetTaskReward(*tasks->getAchievementTaskDataByType(3), false);
    EXPECT_FALSE(Visible(home->redPoint));
    EXPECT_EQ(home->txtCoinsNum->text(), "1000");  // "UpdateCoins" with the reward

    Engine::PlayerPrefs::SetInt("savecount", 11);
    OpenHome();
    EXPECT_FALSE(Visible(home->skinRedPoint));
}

TEST_F(HomeFixture, SubscriptionsAreMadeOnceAndTheNicknameListenerEndsWithThePage) {
    auto* profile = ModuleManager::Instance().GetModule<Module::ProfileModule>("ProfileModule");
    for (int i = 0; i < 3; ++i) OpenHome();
    EXPECT_EQ(NotificationCenter::instance().ObserverCount(Notifications::UpdateCoins), 1u);
    EXPECT_EQ(NotificationCenter::instance().ObserverCount(Notifications::UpdateRedPoint), 1u);
    EXPECT_EQ(profile->onModifyName.Count(), 1u);
    UIManager::Instance().OpenPage("Home/UIProfileWnd");  // any page change closes the home page
    Frames(1);
    EXPECT_EQ(profile->onModifyName.Count(), 0u);
}

TEST_F(HomeFixture, AModeButtonHandsOverOnceHoweverOftenItIsPressed) {
    struct Case {
        void (UIHomePage::*press)();
        int mode;
    };
    for (const Case c : {Case{&UIHomePage::OnBtnEndlessPVE, 0}, Case{&UIHomePage::OnBtnTimelimitPVE, 1}}) {
        if (auto game = Module::PVE::PVEModule::CurrentGame())
            ModuleManager::Instance().GetModule<Module::PVE::PVEModule>("PVEModule")->StopGame();
        pveShows.clear();
        UIHomePage* home = OpenHome();
        home->OnBtnOpenModeBg();
        EXPECT_TRUE(Visible(home->modeBg));
        (home->*c.press)();
        (home->*c.press)();  // a double click: before the hand-off has happened
        EXPECT_FALSE(Visible(home->modeBg));
        EXPECT_FALSE(gm.IsRunning());  // the lobby is released at once
        Frames(3);
        (home->*c.press)();  // and after it, while the page is still up
        Frames(3);
        EXPECT_EQ(pveShows, std::vector<int>{c.mode});
        EXPECT_TRUE(gm.IsRunning());
        EXPECT_FALSE(gm.IsLobby());
    }
}

TEST_F(HomeFixture, TheMultiplayerButtonOpensTheRoomPageAndItsBackButtonReturnsHome) {
    UI::PVP::InstallPVPScreens();
    Module::PVP::PVPModule::RoomBindAddress() = "127.0.0.1";
    UIHomePage* home = OpenHome();
    ASSERT_TRUE(gm.IsLobby());
    home->OnBtnPVP();
    home->OnBtnPVP();              // a double click hands over once
    EXPECT_FALSE(gm.IsRunning());  // a multiplayer game needs the arena to itself
    Frames(2);
    ASSERT_NE(UIManager::Instance().currentPage(), nullptr);
    EXPECT_EQ(UIManager::Instance().currentPage()->name, UI::PVP::UIPVPRoomPage::PATH);
    Module::PVP::PVPModule* pvp = Module::PVP::PVPModule::Find();
    ASSERT_NE(pvp, nullptr);
    ASSERT_NE(pvp->GetRoom(), nullptr);
    EXPECT_NE(Module::PVP::HostModule::Find(), nullptr);

    auto* room = Window<UI::PVP::UIPVPRoomPage>(UI::PVP::UIPVPRoomPage::PATH);
    ASSERT_NE(room, nullptr);
    room->OnBtnGoBack();
    Frames(1);
    EXPECT_EQ(pvp->GetRoom(), nullptr);
    EXPECT_EQ(UIManager::Instance().currentPage()->name, UI::Home::HomePagePath);
    EXPECT_TRUE(home->IsOpen());
    EXPECT_TRUE(gm.IsLobby());  // the home page's arena is back
    Module::PVP::PVPModule::RoomBindAddress() = "0.0.0.0";
}

TEST_F(HomeFixture, TheMenuOpensExistingModulesAndNamesTheOthersInABox) {
    UIHomePage* home = OpenHome();
    home->OnBtnSetting();
    Frames(1);
    EXPECT_TRUE(IsOpen(UI::Home::SetPath));
    for (const char* name : {"ActivityModule", "DailyCheckInModule", "ShopModule", "ShareModule"}) {
        home->OpenModule(name, {});
        Frames(1);
        auto* box = Window<UI::Common::UIMsgBox>("Common/UIMsgBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_arg.title, name);
        EXPECT_EQ(box->m_arg.content, "模块正在开发中...");
    }
}

}  // namespace
}  // namespace HomeTest
