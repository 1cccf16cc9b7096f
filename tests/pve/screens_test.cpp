// The single-player screens on the headless engine with their real layouts: the HUD when the
// user is outside the top ten, the reborn windows per mode, coin rebirth at 1,499 and 1,500
// coins, the kill clip and the sound switch, the settlement's records, and the page's
// handlers after several games.
#include <gtest/gtest.h>

#include "Engine/Audio.h"
#include "Engine/Button.h"
#include "Engine/Layout.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Text.h"
#include "SessionTestSupport.h"
#include "progression/PrefsManager.h"
#include "services/AudioChannels.h"
#include "services/RewardedAdsButton.h"
#include "services/SoundBank.h"
#include "ui/PVE/PVEScreens.h"
#include "ui/PVE/UIKillWnd.h"
#include "ui/PVE/UIPVEGamePage.h"
#include "ui/PVE/UIRankItem.h"
#include "ui/PVE/UIRebornWnd.h"
#include "ui/PVE/UISettlementWnd.h"
#include "ui/UIManager.h"
#include "view/ArenaViews.h"

namespace {

using namespace SessionTest;
using namespace Vermio::UI::PVE;
using Tarn::UI::Framework::UIManager;

// Tests here run a real session under the real windows: Play starts the game, Window and IsOpen
// reach the windows by path, and the checks read the widgets' texts. Window handlers are mostly
// called directly, in place of clicks.
class Screens : public SessionFixture {
protected:
    // Null until Play has run, so a test must call Play before it reads the page. Each further
    // Play fetches it again.
    UIPVEGamePage* page = nullptr;

    // The base fixture goes first, because the steps after it build on its session. Views and
    // screens are in place before the UI manager starts, and the manager is reset before Init
    // because it is shared by all tests of the process.
    void SetUp() override {
        SessionFixture::SetUp();
        PVEModule::SetPageOpener(nullptr);  // the real UI manager
        View::ArenaViews::Install();
        PVEScreens::Register();
        // SetUp runs before each test but the channels hang on a static instance, so the object is
        // made only when there is none yet.
        if (!AudioChannels::instance) Engine::GameObject::Create("AudioChannels")->AddComponent<AudioChannels>();
        UIManager::Instance().Reset();
        UIManager::Instance().Init("ui/");
    }
    // The base fixture comes last here as it comes first in SetUp.
    void TearDown() override {
        ModuleManager::Instance().ReleaseAll();  // the game goes while its views are there
        UIManager::Instance().Reset();
        View::ArenaViews::Uninstall();
        SessionFixture::TearDown();
    }
    // Two frames pass before the page is fetched. The checks use EXPECT because the ASSERT macros
    // return without a value and do not compile in a function that returns one; `page &&` keeps a
    // null page from being dereferenced.
    std::shared_ptr<PVEGame> Play(Data::GameMode mode) {
        auto game = Start(mode);
        Frames(2);
        page = UIManager::Instance().Load<UIPVEGamePage>(PVEScreens::UIPVEGamePage);
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(page && page->IsOpen());
        return game;
    }
    template <typename T>
    T* Window(const char* path) {
        return UIManager::Instance().Load<T>(path);
    }
    // Load only fetches a window and does not open it, so asking for a closed one gives false.
    // Loading as the base class UIWindow lets one helper serve every path, and a window that
    // cannot be loaded counts as closed.
    bool IsOpen(const char* path) {
        auto* w = UIManager::Instance().Load<Tarn::UI::Framework::UIWindow>(path);
        return w && w->IsOpen();
    }
    static std::string TextOf(Engine::Text* t) { return t ? t->text() : "<none>"; }
};

// Twelve snakes of length 5200 to 5211 push the user, at 140, below the ten rows. The HUD must
// still show the user's own length, kills and best score.
TEST_F(Screens, HudFollowsTheUserOutsideTheTopTen) {
    auto game = Play(Data::GameMode::EndlessPVE);
    ASSERT_NE(gm.GetPlayer(1), nullptr);  // the page made the user's snake
    for (std::uint32_t id = 200; id < 212; ++id) {
        auto data = gm.NewPlayerData();
        data->id = id;
        data->name = "Big" + std::to_string(id);
        data->ai = 1;
        data->snakeData.setCfg(gm.skinCfg.getSkinDataById(1));
        // Set after setCfg, so this length is the one that stands whatever the skin's
        // configuration does to the record.
        data->snakeData.m_experience = 5000 + static_cast<int>(id);
        // The record is registered first, then the snake is created under the same id. The snakes
        // stand 60 apart on one line, from x = 500 to x = 1160.
        gm.RegPlayerData(data);
        gm.CreatePlayerAt(id, {500.0f + 60 * static_cast<float>(id - 200), 3000});
    }
    gm.getUserPlayerData()->killNum = 2;
    gm.getUserPlayerData()->snakeData.m_experience = 140;
    // No frame runs between the sort and the checks: sorting raises the rank event, and that alone
    // must refresh the HUD.
    gm.SortTheSnakes();
    EXPECT_EQ(TextOf(page->nowLength), "140");
    EXPECT_EQ(TextOf(page->killNum), "2");
    EXPECT_EQ(TextOf(page->bestScore), "140");  // above the stored best (0)
    ASSERT_NE(page->dotme, nullptr);
    EXPECT_TRUE(page->dotme->gameObject()->activeSelf());
    // Ten rows shown, none of them the user's.
    int rows = 0;
    // A missing row adds 0, so the sum counts only rows that exist and are active.
    for (auto* row : page->rankItem) rows += row && row->gameObject()->activeSelf();
    EXPECT_EQ(rows, UIPVEGamePage::RANK_SHOWN);
    // Rows are indexed from 0, so index 3 is the fourth place.
    EXPECT_EQ(TextOf(page->rankItem[3]->num), "4");
    EXPECT_EQ(TextOf(page->rankItem[0]->num), "");  // medal only
}

// An endless game grants three reborns and a time-limited one a single reborn; the next death must
// lead to the settlement instead. The loop therefore plays up to 4 deaths in the first mode and 2
// in the second.
TEST_F(Screens, RebornWindowsPerModeThenTheSettlement) {
    for (const auto mode : {Data::GameMode::EndlessPVE, Data::GameMode::TimelimitPVE}) {
        const int reborns = mode == Data::GameMode::EndlessPVE ? 3 : 1;
        SCOPED_TRACE(reborns);
        auto game = Play(mode);
        for (int death = 1; death <= reborns + 1; ++death) {
            KillUser();
            // 55 frames of 20 ms are 1.1 s, just past the second that lies between a death and its
            // announcement.
            Frames(55);
            const bool reborn = death <= reborns;
            EXPECT_EQ(IsOpen(PVEScreens::UIRebornWnd), reborn) << "death " << death;
            EXPECT_EQ(IsOpen(PVEScreens::UISettlementWnd), !reborn) << "death " << death;
            if (!reborn) break;
            Window<UIRebornWnd>(PVEScreens::UIRebornWnd)->onAdsFinished();  // a watched video
            // Coming back takes two steps: the finished video leads to the tips window, and its OK
            // button follows. Snake and pause are checked after both.
            Window<UIRebornTipsWnd>(PVEScreens::UIRebornTipsWnd)->okBtnClick();
            ASSERT_NE(gm.GetPlayer(1), nullptr);
            EXPECT_FALSE(game->m_pause);
        }
        // "Again": the reborn count starts over.
        Window<UISettlementWnd>(PVEScreens::UISettlementWnd)->OnBtnAgain();
        EXPECT_EQ(page->m_reborenCurrentTime, 0);
        EXPECT_FALSE(IsOpen(PVEScreens::UISettlementWnd));
        // The second mode must not find a running game or an open window from the first.
        module->StopGame();
        UIManager::Instance().CloseAllLoadedPanels();
    }
}

// Tests both sides of the price: 1499 coins buy nothing and stay 1499, 1500 buy the reborn and
// leave 0.
TEST_F(Screens, CoinRebirthNeedsFifteenHundredCoins) {
    struct Case {
        int coins;
        bool reborn;
        int left;
    };
    for (const Case c : {Case{1499, false, 1499}, Case{1500, true, 0}}) {
        SCOPED_TRACE(c.coins);
        auto game = Play(Data::GameMode::EndlessPVE);
        // The coins are held in the user's data and in the preferences, so both are set here and
        // both are checked after the purchase.
        UserManager::Instance().MainUserData()->coinNum = c.coins;
        PrefsManager::setCoins(c.coins);
        KillUser();
        Frames(55);
        auto* wnd = Window<UIRebornWnd>(PVEScreens::UIRebornWnd);
        ASSERT_TRUE(wnd->IsOpen());
        EXPECT_EQ(wnd->coinsBtn->interactable(), c.reborn);
        EXPECT_EQ(TextOf(wnd->costCoins), "1500");
        // Calling the handler goes past the disabled button, so with 1499 coins the handler itself
        // has to refuse.
        wnd->coinsBtnClick();
        EXPECT_EQ(wnd->IsOpen(), !c.reborn);
        EXPECT_EQ(IsOpen(PVEScreens::UIRebornTipsWnd), c.reborn);
        EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, c.left);
        EXPECT_EQ(PrefsManager::getCoins(), c.left);
        if (!c.reborn) {
            EXPECT_FALSE(wnd->adsClick);  // the countdown goes on to the settlement
            // 260 frames are 5.2 s, enough for the countdown to run out.
            Frames(260);
            EXPECT_TRUE(IsOpen(PVEScreens::UISettlementWnd));
        }
        module->StopGame();
        UIManager::Instance().CloseAllLoadedPanels();
    }
}

// A video service whose outcome the test gives.
struct HeldAds : Engine::Platform::IAdsService {
    bool ready = true;
    void Initialize(std::string_view, bool) override {}
    bool IsInitialized() const override { return true; }
    bool IsReady(std::string_view) const override { return ready; }
    // Does nothing on purpose: the video stays pending until the test calls onFinish itself.
    void Show(std::string_view) override {}
    void LoadBanner(std::string_view) override {}
    bool IsBannerLoaded() const override { return false; }
    void ShowBanner(Engine::Platform::BannerPosition) override {}
    void HideBanner(bool) override {}
};

// While a video is pending the countdown must leave the window open; when there is none to show,
// it must go on to the settlement.
TEST_F(Screens, RebornCountdownWaitsForTheVideoItsButtonStarted) {
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "video shown" : "no video to show");
        auto fake = std::make_unique<HeldAds>();
        // Taken before the move, since the ownership goes to SetAds. The pointer must not be used
        // after SetAds(nullptr) at the end of the pass.
        HeldAds* ads = fake.get();
        ads->ready = ready;
        Engine::Platform::SetAds(std::move(fake));
        RewardedVideo::Reset();
        auto game = Play(Data::GameMode::EndlessPVE);
        KillUser();
        Frames(55);
        auto* wnd = Window<UIRebornWnd>(PVEScreens::UIRebornWnd);
        ASSERT_TRUE(wnd->IsOpen());
        wnd->adsBtn->myButton->Press();  // the window's handler and the button's own, as a click runs them
        Frames(7 * 50);                  // longer than the countdown
        if (ready) {
            EXPECT_TRUE(wnd->IsOpen());
            EXPECT_FALSE(IsOpen(PVEScreens::UISettlementWnd));
            // The result is delivered by hand, and the windows must change within this call, as no
            // frame follows before the checks.
            ads->onFinish(RewardedAdsButton::DEFAULT_PLACEMENT, Engine::Platform::AdResult::Finished);
            EXPECT_TRUE(IsOpen(PVEScreens::UIRebornTipsWnd));
            EXPECT_FALSE(wnd->IsOpen());
        } else {
            EXPECT_TRUE(IsOpen(PVEScreens::UISettlementWnd));
        }
        module->StopGame();
        UIManager::Instance().CloseAllLoadedPanels();
        RewardedVideo::Reset();
        Engine::Platform::SetAds(nullptr);
    }
}

TEST_F(Screens, KillClipHonoursTheSoundSwitch) {
    auto game = Play(Data::GameMode::EndlessPVE);
    game->m_pause = true;  // no kills of the arena's own meanwhile
    // The clip index is the number of kills less one, so 2 belongs to the third kill set below.
    Engine::AudioClip* clip = Engine::Resources::LoadClip(SoundBank::KillClip(2));
    for (const bool soundOn : {false, true}) {
        SCOPED_TRACE(soundOn);
        // Silences what still plays, so that a clip found later comes from the window opened in
        // this pass.
        AudioChannels::instance->StopAll();
        if (soundOn) {
            PrefsManager::OpenGameSound();
        } else {
            PrefsManager::CloseGameSound();
        }
        gm.getUserPlayerData()->killNumThisLife = 3;  // a titled kill
        gm.killAllNum = 5;
        UIManager::Instance().OpenWindow(PVEScreens::UIKillWnd, std::uint32_t{1});
        Frames(3);
        bool playing = false;
        // Only this clip on a channel that is playing counts, not other sounds of the game. Clips
        // are compared by pointer, which relies on LoadClip giving the same object for the same
        // name.
        for (const auto& ch : AudioChannels::instance->m_channels)
            playing = playing || (ch.channel && ch.channel->clip == clip && ch.channel->isPlaying());
        EXPECT_EQ(playing, soundOn);
        // Checked in both passes: the switch silences the clip but leaves the announcement on
        // screen.
        EXPECT_TRUE(Window<UIKillWnd>(PVEScreens::UIKillWnd)->shown.show);
        Frames(150);  // 3 s: it has closed itself
        EXPECT_FALSE(IsOpen(PVEScreens::UIKillWnd));
    }
}

TEST_F(Screens, SettlementStoresTheRecordsAndCountsTheLengthUp) {
    // A fixed random value makes the rank text predictable. For 600 in this mode, 600 / 100 * 0.8
    // = 4.8; its whole part 4 and the random 5 as the decimal give "4.5%".
    PrefsManager::SetRandom([](int, int) { return 5; });
    auto game = Play(Data::GameMode::TimelimitPVE);
    gm.getUserPlayerData()->snakeData.m_experience = 600;
    gm.getUserPlayerData()->killNum = 7;
    game->Terminate();  // the pause box's "quit": the settlement opens
    auto* wnd = Window<UISettlementWnd>(PVEScreens::UISettlementWnd);
    ASSERT_TRUE(wnd->IsOpen());
    EXPECT_EQ(PrefsManager::GetLimitMaxLength(), 600);
    EXPECT_EQ(PrefsManager::GetLimitMaxKill(), 7);
    EXPECT_EQ(UserManager::Instance().MainUserData()->limitMaxLength, 600);
    EXPECT_EQ(TextOf(wnd->overRate), "4.5%");
    EXPECT_EQ(TextOf(wnd->killNum), "7");
    // The shown length grows by this step each frame: 10 after one frame and 600 after 60. The 71
    // frames run below go past that, so the text must also stop at 600.
    EXPECT_EQ(wnd->scrollStep, 10);
    Frames(1);
    EXPECT_EQ(TextOf(wnd->length), "10");
    Frames(70);
    EXPECT_EQ(TextOf(wnd->length), "600");
    // A failed video keeps the settlement; "back" stops the game.
    wnd->onAdsFailed();
    EXPECT_TRUE(wnd->IsOpen());
    wnd->OnBtnBack();
    EXPECT_FALSE(wnd->IsOpen());
    EXPECT_EQ(module->GetCurrentGame(), nullptr);
    EXPECT_FALSE(gm.IsRunning());
    PrefsManager::SetRandom(nullptr);
}

TEST_F(Screens, AgainShowsTheRecordJustSetAndAFreshLengthKillsAndClock) {
    auto game = Play(Data::GameMode::TimelimitPVE);
    // Two seconds of play move the clock off 05:00, so the check after the restart can tell a
    // reset clock from an untouched one.
    Frames(100);
    gm.getUserPlayerData()->snakeData.m_experience = 600;
    gm.getUserPlayerData()->killNum = 7;
    gm.SortTheSnakes();
    ASSERT_EQ(TextOf(page->nowLength), "600");
    ASSERT_EQ(TextOf(page->killNum), "7");
    game->Terminate();
    Window<UISettlementWnd>(PVEScreens::UISettlementWnd)->OnBtnAgain();
    // No frame has run since "Again", so these four texts must be refreshed by the restart itself.
    EXPECT_EQ(TextOf(page->bestScore), "600");
    EXPECT_EQ(TextOf(page->nowLength), std::to_string(Constants::SNAKE_INIT_NODES));
    EXPECT_EQ(TextOf(page->killNum), "0");
    EXPECT_EQ(TextOf(page->txtTimeInfo), "05:00");
    Frames(5);
    EXPECT_EQ(TextOf(page->bestScore), "600");  // the new record, not the one the page opened with
    // The first step of a new game already leaves 299 seconds, so five frames are enough to show
    // 04:59.
    EXPECT_EQ(TextOf(page->txtTimeInfo), "04:59");
}

TEST_F(Screens, AfterThreeGamesThePageHearsEachEventOnce) {
    for (int i = 0; i < 3; ++i) {
        auto game = Play(Data::GameMode::EndlessPVE);
        // The first two games end through the settlement's "back"; the third keeps running for the
        // checks.
        if (i < 2) {
            Window<UISettlementWnd>(PVEScreens::UISettlementWnd);
            game->Terminate();
            Window<UISettlementWnd>(PVEScreens::UISettlementWnd)->OnBtnBack();
        }
    }
    EXPECT_EQ(page->m_reborenCurrentTime, 0);
    // Raised by hand, without a real death, so the count shows how many handlers of the page are
    // attached.
    module->GetCurrentGame()->onMainPlayerDie();
    EXPECT_EQ(page->m_reborenCurrentTime, 1);  // once, not three times
    // Kills of the lobby arena open no kill window.
    module->StopGame();
    UIManager::Instance().CloseAllLoadedPanels();
    gm.CreateGame(Data::GameParam{}, true);
    gm.onPlayerKill(100, 101);
    EXPECT_FALSE(IsOpen(PVEScreens::UIKillWnd));
}

}  // namespace
