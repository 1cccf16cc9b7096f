// The lobby windows: profile tabs and nickname editor, settings, the skin chooser with its
// purchases and upgrade rows, the quest window's collecting and countdown, free gold, share.
#include "HomeTestSupport.h"

#include "Engine/Image.h"
#include "Engine/InputField.h"
#include "Engine/Text.h"
#include "Engine/Toggle.h"
#include "progression/AppConfig.h"
#include "progression/PrefsManager.h"
#include "progression/Shop.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/Home/ChooseSkin.h"
#include "ui/Home/ShareWnd.h"
#include "ui/Home/UIADGoldWnd.h"
#include "ui/Home/UIModifyNameWnd.h"
#include "ui/Home/UIProfileWnd.h"
#include "ui/Home/UIQuestWnd.h"
#include "ui/Home/UISetWnd.h"

namespace HomeTest {
namespace {

using namespace UI::Home;

// Drives the lobby windows much as a player would: a test prepares preferences, user data or
// tasks, opens the home page and then a window, clicks its buttons, and reads back labels,
// visibility and stored values. What a window must show on opening is set before it opens; coins
// are changed on the live user data just before the click that spends them. Preferences, user data
// and tasks are shared by the windows, so the effect of one click is often checked in several of
// them. The two helpers compare a tab caption's colour.
Engine::Color Caption(Engine::Button* tab) {
    return tab->gameObject()->GetComponentInChildren<Engine::Text>(true)->color;
}
// Channels are in the range 0 to 1, so one 8-bit step is about 0.0039 and still counts as a
// difference under the 0.001 tolerance. Alpha is not compared.
bool Same(Engine::Color a, Engine::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

// --- profile and nickname

TEST_F(HomeFixture, ProfileTabsShowTheirModesRecordsWithTheChosenCaptionWhite) {
    auto user = UserManager::Instance().MainUserData();
    // The two modes get four different numbers, so a label filled from the wrong mode or the wrong
    // record cannot pass by chance.
    user->UnlimitMaxLength = 1000;
    user->UnlimitMaxKill = 7;
    user->limitMaxLength = 200;
    user->limitMaxKill = 3;
    OpenHome();
    auto* wnd = Open<UIProfileWnd>(ProfilePath);
    ASSERT_NE(wnd, nullptr);
    const Engine::Color blue = Engine::Color::FromRGBA8(74, 172, 247);
    EXPECT_EQ(wnd->maxLength->text(), "1000");
    EXPECT_EQ(wnd->maxKill->text(), "7");
    // rfind with position 0 can match only at the start, which makes this a prefix test. The rank
    // must begin with the localised word and "5."; the digits after the point are left open.
    EXPECT_EQ(wnd->lengthRank->text().rfind(Loc("before") + "5.", 0), 0u) << wnd->lengthRank->text();
    EXPECT_TRUE(Same(Caption(wnd->unLimitBtn), Engine::Color::white()));
    EXPECT_TRUE(Same(Caption(wnd->limitBtn), blue));
    Click(wnd->limitBtn);
    EXPECT_EQ(wnd->maxLength->text(), "200");
    EXPECT_EQ(wnd->maxKill->text(), "3");
    EXPECT_EQ(wnd->lengthRank->text().rfind(Loc("before") + "1.", 0), 0u) << wnd->lengthRank->text();
    EXPECT_TRUE(Same(Caption(wnd->limitBtn), Engine::Color::white()));
    EXPECT_TRUE(Same(Caption(wnd->unLimitBtn), blue));
    // Guards the colour checks above: if blue and white compared equal, they would hold whichever
    // tab was chosen.
    EXPECT_FALSE(Same(blue, Engine::Color::white()));
}

TEST_F(HomeFixture, TheNicknameEditorTakesACleanNameAndRefusesAnEmptyOne) {
    UIHomePage* home = OpenHome();
    auto* profile = Open<UIProfileWnd>(ProfilePath);
    auto* editor = Open<UIModifyNameWnd>(ModifyNamePath);
    ASSERT_NE(editor, nullptr);
    const std::string before = UserManager::Instance().MainUserData()->name;

    // Spaces and a tab make a string that is not empty, so this passes only if blanks are stripped
    // before the emptiness check.
    editor->nickName->SetText("  \t ");
    EXPECT_FALSE(editor->OnBtnSure());
    // One frame runs before the message box is looked up and its text is read.
    Frames(1);
    auto* box = Window<UI::Common::UIMsgBox>("Common/UIMsgBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsOpen());
    EXPECT_EQ(box->m_arg.content, Loc("nicknameEmpty"));
    EXPECT_TRUE(editor->IsOpen());
    EXPECT_EQ(PrefsManager::GetNickName(), before);
    // The box is closed before the second attempt, which uses the same editor: the refusal left it
    // open.
    box->Close(0);

    // The blanks at both ends and the line break in the middle must go, while the multi-byte
    // characters stay whole.
    editor->nickName->SetText(" 蛇王\nAnn ");
    EXPECT_TRUE(editor->OnBtnSure());
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_EQ(PrefsManager::GetNickName(), "蛇王Ann");
    EXPECT_EQ(UserManager::Instance().MainUserData()->name, "蛇王Ann");
    EXPECT_EQ(AppConfig::Value().mainUserData->name, "蛇王Ann");
    EXPECT_EQ(home->txtUserInfo->text(), "蛇王Ann");  // through onModifyName
    // The profile window was opened before the editor and stays open beneath it, so its label has
    // to be refreshed in place, not by a new opening.
    EXPECT_EQ(profile->nickName->text(), "蛇王Ann");
}

// --- settings

TEST_F(HomeFixture, SettingsShowAndStoreTheSwitchesAndTheHand) {
    // With sound off and music on, the two switches start in different states, so a window that
    // mixed them up would fail.
    PrefsManager::CloseGameSound();
    OpenHome();
    auto* wnd = Open<UISetWnd>(SetPath);
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->musicToggle->isOn());
    EXPECT_FALSE(wnd->soundToggle->isOn());
    EXPECT_TRUE(wnd->leftToggle->isOn());  // left-handed unless chosen otherwise
    EXPECT_FALSE(wnd->rightToggle->isOn());
    EXPECT_EQ(Engine::FindBound<Engine::Text>(wnd->gameObject(), "versionTxt")->text(),
              "v" + Engine::Paths::AppVersion());

    // The hand toggles act as a pair: switching one on must switch the other off, and only the
    // left-hand preference is read back.
    Click(wnd->rightToggle);
    EXPECT_FALSE(PrefsManager::IsOpLeftHand());
    EXPECT_FALSE(wnd->leftToggle->isOn());
    Click(wnd->leftToggle);
    EXPECT_TRUE(PrefsManager::IsOpLeftHand());
    Click(wnd->musicToggle);
    EXPECT_FALSE(PrefsManager::IsBgMusicOpen());
    Click(wnd->soundToggle);
    EXPECT_TRUE(PrefsManager::IsGameSoundOpen());
    // Showing the stored state on the next opening changes nothing stored.
    wnd->Close(0);
    // Opening sets the toggles from the preferences. If that ran the same handlers as a click, it
    // could flip what the clicks above stored, so the preferences are read again.
    Open<UISetWnd>(SetPath);
    EXPECT_TRUE(PrefsManager::IsOpLeftHand());
    EXPECT_FALSE(PrefsManager::IsBgMusicOpen());
    EXPECT_EQ(UISetWnd::ContactLink(), "mailto:feedback@vermio.example?subject=Vermio%20feedback");
}

// --- skin chooser

TEST_F(HomeFixture, TheFirstChooserOpeningShowsTheNewestSkinAndTheNextTheSkinInUse) {
    OpenHome();
    auto* wnd = Open<ChooseSkin>(ChooseSkinPath);
    ASSERT_NE(wnd, nullptr);
    const int count = wnd->skinCount();
    ASSERT_GT(count, 10);
    EXPECT_EQ(wnd->chooseSkinId, count - 1);
    // The first opening records the number of skins. The next opening finds the same number, sees
    // nothing new and goes to the skin in use, here 0.
    EXPECT_EQ(PrefsManager::GetSaveCount(), count);
    EXPECT_TRUE(Visible(wnd->coinsBtn));  // not owned
    EXPECT_FALSE(Visible(wnd->chooseNow));
    wnd->Close(0);
    Open<ChooseSkin>(ChooseSkinPath);
    EXPECT_EQ(wnd->chooseSkinId, 0);
    EXPECT_TRUE(Visible(wnd->chooseNow));
    EXPECT_FALSE(Visible(wnd->coinsBtn));
    EXPECT_FALSE(Visible(wnd->fightBtn));
    // The arrows wrap both ways.
    Click(wnd->prevCellButton);
    // From cell 0 a step back lands on the last index, count - 1, and a step forward from there
    // returns to 0.
    EXPECT_EQ(wnd->chooseSkinId, count - 1);
    Click(wnd->nextCellButton);
    EXPECT_EQ(wnd->chooseSkinId, 0);
}

TEST_F(HomeFixture, AStoredSkinThatNoLongerExistsOpensOnTheFirstSkin) {
    // A stored count of 99 keeps the chooser from treating this as a first opening, which would
    // select the newest skin and hide the fallback under test.
    PrefsManager::SetSaveCount(99);
    PrefsManager::setSkinId(500);
    OpenHome();
    auto* wnd = Open<ChooseSkin>(ChooseSkinPath);
    // Both the skin in use and the selected cell must fall back to 0, since id 500 matches no
    // cell.
    EXPECT_EQ(wnd->_skinid, 0);
    EXPECT_EQ(wnd->chooseSkinId, 0);
}

TEST_F(HomeFixture, BuyingASkinWithExactlyEnoughAndOneCoinShort) {
    PrefsManager::SetSaveCount(99);
    OpenHome();
    auto* wnd = Open<ChooseSkin>(ChooseSkinPath);
    wnd->carousel().SelectCell(4);
    auto& user = *UserManager::Instance().MainUserData();

    // The price is 1500. At 1499 the click must take nothing and grant nothing, and it opens the
    // free gold window instead.
    user.coinNum = 1499;
    Click(wnd->coinsBtn);
    EXPECT_EQ(user.coinNum, 1499);
    EXPECT_FALSE(Shop::OwnsSkin(4));
    EXPECT_TRUE(IsOpen(ADGoldPath));  // videos remain today
    Window<UIADGoldWnd>(ADGoldPath)->Close(0);
    // The upgrade rows of a skin not owned are shut, with that skin's own texts.
    for (LevelUp* row : wnd->lup4) {
        EXPECT_FALSE(row->updateBtn->interactable());
        EXPECT_EQ(row->levelInfo->text(), "0/10");
    }

    // Cell 4 is still selected, so the same button now buys: 1500 - 1500 leaves 0, and the new
    // balance has to reach the user data, the preferences and the labels of both windows.
    user.coinNum = 1500;
    Click(wnd->coinsBtn);
    EXPECT_EQ(user.coinNum, 0);
    EXPECT_EQ(PrefsManager::getCoins(), 0);
    EXPECT_EQ(PrefsManager::getSkinId(), 4);
    // Skin 0 is owned from the start, and the purchase appends 4 behind it.
    EXPECT_EQ(PrefsManager::GetOwnerSkinIDs(), (std::vector<int>{0, 4}));
    EXPECT_TRUE(Visible(wnd->chooseNow));
    EXPECT_FALSE(Visible(wnd->coinsBtn));
    EXPECT_EQ(wnd->allCoins->text(), "0");
    EXPECT_EQ(Home()->txtCoinsNum->text(), "0");
    for (LevelUp* row : wnd->lup4) EXPECT_TRUE(row->updateBtn->interactable());
    // The progress is 1 after two clicks on the buy button, so the refused attempt was not
    // counted.
    EXPECT_EQ(tasks->getAchievementTaskDataByType(3)->process, 1);

    // Using skin 0 again and back adds nothing to the owned list.
    wnd->carousel().SelectCell(0);
    Click(wnd->fightBtn);
    wnd->carousel().SelectCell(4);
    Click(wnd->fightBtn);
    // Reads the raw stored text, where a skin added a second time would show up as "0,4,4".
    EXPECT_EQ(AppPrefs::GetString(PrefsManager::OwnerSkinIDs), "0,4");
}

TEST_F(HomeFixture, AnUpgradeRowBuysUpToMaxAndThenShutsItsButton) {
    PrefsManager::SetSaveCount(99);
    // Level 9 is one below the top, so a single purchase reaches 10 and the row must change from a
    // price to the maximum text.
    PrefsManager::SetMagnetLevel(0, 9);
    OpenHome();
    auto* wnd = Open<ChooseSkin>(ChooseSkinPath);
    LevelUp* magnet = wnd->lup4[0];
    EXPECT_EQ(magnet->levelUpCoins->text(), "5000");
    auto& user = *UserManager::Instance().MainUserData();
    user.coinNum = 5000;
    Click(magnet->updateBtn);
    EXPECT_EQ(user.coinNum, 0);
    EXPECT_EQ(PrefsManager::GetMagnetLevel(0), 10);
    EXPECT_EQ(magnet->levelInfo->text(), Loc("max"));
    EXPECT_FALSE(magnet->updateBtn->interactable());
    EXPECT_EQ(wnd->allCoins->text(), "0");
    // The sixth video of a day is not offered: the row shows the day's limit instead.
    PrefsManager::getTodayADGoldTimes();  // today's reset first, as a video would
    PrefsManager::setTodayADGoldTimes(0);
    // The balance is 0 after the first upgrade, so this row cannot be paid for. With videos left,
    // the shortage would open the free gold window, as it does in the skin purchase test.
    Click(wnd->lup4[1]->updateBtn);
    EXPECT_FALSE(IsOpen(ADGoldPath));
    auto* box = Window<UI::Common::UIMsgBox>("Common/UIMsgBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_arg.content, Loc("freeGoldOutLimitNote"));
    EXPECT_EQ(PrefsManager::GetMagnifierLevel(0), 0);
}

// --- free gold

TEST_F(HomeFixture, TheFreeGoldWindowPaysAFinishedVideoOnlyWithinTheDaysAllowance) {
    OpenHome();
    auto& user = *UserManager::Instance().MainUserData();
    auto* wnd = Open<UIADGoldWnd>(ADGoldPath);
    EXPECT_EQ(wnd->tisp->text(), Loc("freeGoldTips", {"5"}));
    // Calls the finish callback directly, so no video has to play. It pays 1500 coins and closes
    // the window.
    wnd->onAdsFinished();
    EXPECT_EQ(user.coinNum, 1500);
    EXPECT_FALSE(wnd->IsOpen());
    // The number counts videos still allowed, not videos watched. At 0 a finished video pays
    // nothing and the balance stays at 1500.
    PrefsManager::setTodayADGoldTimes(0);
    Open<UIADGoldWnd>(ADGoldPath)->onAdsFinished();
    EXPECT_EQ(user.coinNum, 1500);
    Open<UIADGoldWnd>(ADGoldPath)->onAdsSkipped();
    EXPECT_FALSE(IsOpen(ADGoldPath));
}

// --- quests

TEST_F(HomeFixture, CollectingTheDailyTaskCountsDownToMidnightAndANewTaskComesAtZero) {
    dailyDraw = 2;                             // type 3: unlock a skin
    AppPrefs::SetInt("TaskData_TaskType", 0);  // no stored task: the next start draws
    AppPrefs::SetInt("TaskData_TaskId", 0);
    tasks->TaskInit();
    // One unlocked skin is enough to reach this task. The assertion below stops the test if the
    // draw gave another type, because the collect button would then be missing.
    tasks->UpdateTaskUnlockSkin();
    ASSERT_EQ(tasks->GetTadayTask()->status, TaskData::STATUS_REACHED);
    // Three seconds before midnight, so the countdown that starts on collecting is short enough to
    // run out within the test.
    now = {2024, 6, 15, 23, 59, 57};
    OpenHome();
    auto* wnd = Open<UIQuestWnd>(QuestPath);
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(Visible(wnd->tadayTaskCell));
    EXPECT_FALSE(Visible(wnd->timer));
    EXPECT_TRUE(Visible(wnd->tadayTaskCell->getBtn));
    EXPECT_EQ(wnd->cells().size(), 4u);
    const int coins = UserManager::Instance().MainUserData()->coinNum;

    Click(wnd->tadayTaskCell->getBtn);
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, coins + 120);
    EXPECT_FALSE(Visible(wnd->tadayTaskCell));
    EXPECT_TRUE(Visible(wnd->timer));
    EXPECT_NEAR(wnd->timeCount, 3, 0.1);
    // The label reads 2 while timeCount is within 0.1 of 3, so the text is not rounded to the
    // nearest second.
    EXPECT_EQ(wnd->timer->text(), Loc("refreshtask", {"00:00:02"}));

    // The next draw gives a different type from the collected task, so a cell that kept the old
    // one would be noticed.
    dailyDraw = 5;  // type 8
    now = {2024, 6, 16, 0, 0, 1};
    // The clock is moved by hand, but the window counts its own seconds down, so enough frames
    // must run to carry timeCount from about 3 to zero.
    Frames(200);
    EXPECT_TRUE(Visible(wnd->tadayTaskCell));
    EXPECT_FALSE(Visible(wnd->timer));
    EXPECT_EQ(tasks->GetTadayTask()->taskType, 8);
    // Compares pointers: the cell has to refer to the new task object itself, not to the collected
    // one.
    EXPECT_EQ(wnd->tadayTaskCell->_data, tasks->GetTadayTask());
    EXPECT_EQ(wnd->tadayTaskCell->questDesc->text(), tasks->GetTadayTask()->GetTaskDesc());
}

TEST_F(HomeFixture, AnAchievementCellCollectsAndShowsItsNextStage) {
    tasks->UpdateLevelUpTimes();
    OpenHome();
    auto* wnd = Open<UIQuestWnd>(QuestPath);
    QuestCell* cell = wnd->cells()[1];  // type 16
    ASSERT_EQ(cell->_data->taskType, 16);
    EXPECT_TRUE(Visible(cell->getBtn));
    Click(cell->getBtn);
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 800);
    EXPECT_FALSE(Visible(cell->getBtn));
    EXPECT_TRUE(Visible(cell->status));
    // The next stage also pays 800, so the amount cannot tell the stages apart; the hidden button
    // and the visible status do.
    EXPECT_EQ(cell->rewardGold->text(), "800");
    wnd->Close(0);
    // The cells are checked one frame after closing, when the window must have let go of them.
    Frames(1);
    EXPECT_TRUE(wnd->cells().empty());
}

// --- share

TEST_F(HomeFixture, TheShareWindowShowsTheBestRecordAndTheKillBoast) {
    auto user = UserManager::Instance().MainUserData();
    user->UnlimitMaxLength = 300;
    // The limited mode holds the larger length, so showing 900 proves that both modes are
    // compared.
    user->limitMaxLength = 900;
    tasks->getAchievementTaskDataByType(24)->process = 5;
    // The boast adds the progress of the two achievements: 5 + 2 = 7.
    tasks->getAchievementTaskDataByType(25)->process = 2;
    OpenHome();
    auto* wnd = Open<ShareWnd>(SharePath);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->record->text(), "900");
    EXPECT_EQ(wnd->desc->text(), "I killed 7 snakes in total. How many snakes can you kill?");
    ASSERT_NE(wnd->qrCode, nullptr);
    ASSERT_NE(wnd->qrCode->sprite(), nullptr);  // the store page as a QR code
}

}  // namespace
}  // namespace HomeTest
