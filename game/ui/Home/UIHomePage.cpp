/*
 * Runs the home page: it fills in the user's name, coins and badges, keeps a lobby arena running
 * behind them and turns button names into windows, modules or game modes. OnBind finds the
 * elements and subscribes to notifications once, while OnOpen and OnClose set up and take down
 * what belongs to a single opening, such as the share callbacks, the banner and the current-page
 * pointer. OnOpen needs a logged-in user. One flag, m_starting, is shared by the buttons that
 * leave for a game.
 */
#include "ui/Home/UIHomePage.h"

#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Platform/Ads.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "module/ModuleManager.h"
#include "modules/HomeModule.h"
#include "modules/PVE/PVEModule.h"
#include "modules/ProfileModule.h"
#include "progression/GameTaskSystem.h"
#include "progression/HomeRules.h"
#include "progression/Notifications.h"
#include "progression/StatisticsManager.h"
#include "progression/UserManager.h"
#include "runtime/Debuger.h"
#include "services/AudioChannels.h"
#include "services/KiwoNativeShare.h"
#include "ui/Home/HomeUi.h"
#include "ui/PVP/PVPScreens.h"
#include "ui/UIManager.h"
#include "view/GameCamera.h"

namespace Vermio::UI::Home {

using Tarn::Debuger;
using Tarn::Module::Framework::ModuleManager;
using Tarn::UI::Framework::UIManager;
namespace Platform = Engine::Platform;

namespace {
// Set by OnOpen and cleared by OnClose; the page is not owned through it.
UIHomePage* g_current = nullptr;
}

// The open check covers a page that is no longer open while the pointer still names it.
UIHomePage* UIHomePage::Current() { return g_current && g_current->IsOpen() ? g_current : nullptr; }

const NotificationTable& UIHomePage::GetNotificationTable() const {
    // Built on the first call and shared by later ones; it holds member functions, not a
    // particular page.
    static const NotificationTable table = NotificationTable()
                                               .Add(Notifications::UpdateRedPoint, &UIHomePage::OnUpdateRedPoint)
                                               .Add(Notifications::UpdateCoins, &UIHomePage::OnUpdateCoins);
    return table;
}

void UIHomePage::OnBind() {
    UIPage::OnBind();
    txtUserInfo = FindField<Engine::Text>("txtUserInfo");
    txtCoinsNum = FindField<Engine::Text>("txtCoinsNum");
    if (auto* t = FindField<Engine::Transform>("redPoint")) redPoint = t->gameObject();
    if (auto* t = FindField<Engine::Transform>("modeBg")) modeBg = t->gameObject();
    if (auto* t = FindField<Engine::Transform>("skinRedPoint")) skinRedPoint = t->gameObject();
    // Once, for the page's life: the notification centre keeps one entry per observer and name.
    NotificationCenter::AddObserver(this, Notifications::UpdateRedPoint);
    NotificationCenter::AddObserver(this, Notifications::UpdateCoins);
}

// Looks the layout's handler name up in a fixed table and calls the matching method without the
// argument or value. Names not in the table go to the base page. A new button therefore needs an
// entry here as well as its method, and the text must match the layout exactly.
void UIHomePage::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    using Fn = void (UIHomePage::*)();
    static const std::pair<const char*, Fn> handlers[] = {
        {"OnBtnUserInfo", &UIHomePage::OnBtnUserInfo},
        {"OnBtnSetting", &UIHomePage::OnBtnSetting},
        {"OnBtnDailyCheckIn", &UIHomePage::OnBtnDailyCheckIn},
        {"OnBtnActivity", &UIHomePage::OnBtnActivity},
        {"OnBtnBuyCoin", &UIHomePage::OnBtnBuyCoin},
        {"OnBtnFreeCoin", &UIHomePage::OnBtnFreeCoin},
        {"OnBtnOpenModeBg", &UIHomePage::OnBtnOpenModeBg},
        {"OnBtnCloseModeBg", &UIHomePage::OnBtnCloseModeBg},
        {"OnBtnEndlessPVE", &UIHomePage::OnBtnEndlessPVE},
        {"OnBtnTimelimitPVE", &UIHomePage::OnBtnTimelimitPVE},
        {"OnBtnPVP", &UIHomePage::OnBtnPVP},
        {"OnChooseSkin", &UIHomePage::OnChooseSkin},
        {"onTaskBtn", &UIHomePage::onTaskBtn},
        {"onMoreGame", &UIHomePage::onMoreGame},
        {"ShareWithNative", &UIHomePage::ShareWithNative},
    };
    for (const auto& [name, fn] : handlers)
        if (handler == name) {
            (this->*fn)();
            return;
        }
    UIPage::OnHandler(handler, argument, value);
}

void UIHomePage::OnOpen(const std::any& arg) {
    UIPage::OnOpen(arg);
    g_current = this;
    // This is where the hand-off guard is released; without it the mode buttons would stay dead
    // when the page is opened again after a game.
    m_starting = false;
    UpdateUserInfo();
    Module::ProfileModule::ListenNameChange(*this, [this] { UpdateUserInfo(); });
    StatisticsManager::PageBegin(StatisticsManager::InLobby);
    UpdateCoins();
    updateRedPoint();
    KiwoNativeShare& share = KiwoNativeShare::Instance();
    // The share service is a singleton and these closures hold a bare this, so OnClose has to
    // clear them.
    share.onShareSuccess = [this](const std::string& p) { OnShareSuccess(p); };
    share.onShareCancel = [this](const std::string& p) { OnShareCancel(p); };
    StartLobby();
    UserData& user = *UserManager::Instance().MainUserData();
    // Counted once for each opening. The answer is kept until the page is set up, so that the More
    // Games window opens on top of a finished page.
    const bool moreGames = HomeRules::CountHomeVisit(user);
    if (AudioChannels::instance) AudioChannels::instance->PlayHomeMusic();
    Show(skinRedPoint, HomeRules::ShowSkinBadge());
    // The mode panel starts closed, even if an earlier opening left it showing.
    Show(modeBg, false);
    if (moreGames) onMoreGame();
    Platform::IAdsService& ads = Platform::Ads();
    // A banner that is not loaded yet is skipped; this opening does not try again.
    if (ads.IsBannerLoaded()) ads.ShowBanner(Platform::BannerPosition::BottomCenter);
}

void UIHomePage::OnClose(const std::any& arg) {
    UIPage::OnClose(arg);
    StatisticsManager::PageEnd(StatisticsManager::InLobby);
    Platform::Ads().HideBanner(true);
    KiwoNativeShare& share = KiwoNativeShare::Instance();
    share.onShareSuccess = nullptr;
    share.onShareCancel = nullptr;
    // If another page has already made itself current, its claim is left alone.
    if (g_current == this) g_current = nullptr;
}

// Starts the arena behind the page unless a game is already running. A running lobby is kept as it
// is; any other running game is also left alone, with a warning, and the page opens without a
// lobby of its own.
void UIHomePage::StartLobby() {
    Game::GameManager& gm = Game::GameManager::Instance();
    if (gm.IsRunning()) {
        if (!gm.IsLobby()) Debuger::LogWarning(LOG_TAG, "StartLobby() a game is still running; no lobby arena");
        return;  // the lobby of an earlier opening still runs
    }
    // The start-up normally supplies the camera; this one covers a page opened without it, at the
    // same default size.
    if (!Engine::Camera::main()) {
        auto* cam = Engine::GameObject::Create("Main Camera")->AddComponent<Engine::Camera>();
        cam->orthographicSize = Game::View::GameCamera::DEFAULT_SIZE;
    }
    Game::Data::GameParam param;
    param.mode = Game::Data::GameMode::EndlessPVE;
    param.limitedTime = Game::Constants::TIME_LIMIT_MAX;
    gm.CreateGame(param, true);
}

// --- refreshes

void UIHomePage::UpdateUserInfo() {
    const auto& user = UserManager::Instance().MainUserData();
    // A missing user is tolerated here, leaving the old name, whereas UpdateCoins requires one.
    if (user && txtUserInfo) SetText(txtUserInfo, user->name);
}

void UIHomePage::UpdateCoins() {
    SetText(txtCoinsNum, std::to_string(UserManager::Instance().MainUserData()->coinNum));
}

void UIHomePage::updateRedPoint() {
    // Without the task system the badge is hidden.
    Show(redPoint, GameTaskSystem::instance && GameTaskSystem::instance->HasCompletedTask());
}

// Requests go through HomeModule, and when that module has not been created the press has no
// effect.
void UIHomePage::OpenModule(const std::string& name, const std::any& arg) {
    if (auto* home = ModuleManager::Instance().GetModule<Module::HomeModule>(Module::HomeModule::NAME))
        home->OpenModule(name, arg);
}

void UIHomePage::OnShareSuccess(const std::string& platform) { Debuger::Log("shareSucess:" + platform); }
void UIHomePage::OnShareCancel(const std::string& platform) { Debuger::Log("OnShareCancel:" + platform); }

// --- buttons

void UIHomePage::OnBtnUserInfo() { OpenModule("ProfileModule", {}); }
void UIHomePage::OnBtnSetting() { OpenModule("SetModule", {}); }
void UIHomePage::OnBtnDailyCheckIn() { OpenModule("DailyCheckInModule", {}); }
void UIHomePage::OnBtnActivity() { OpenModule("ActivityModule", {}); }
// The argument is wrapped as a std::string on purpose: a bare literal would be stored in std::any
// as const char*, and a cast to std::string would then fail.
void UIHomePage::OnBtnBuyCoin() { OpenModule("ShopModule", std::string("BuyCoin")); }
void UIHomePage::OnBtnFreeCoin() { OpenModule("ShareModule", {}); }
void UIHomePage::OnBtnOpenModeBg() { Show(modeBg, true); }
void UIHomePage::OnBtnCloseModeBg() { Show(modeBg, false); }
void UIHomePage::OnBtnEndlessPVE() { StartMode(Game::Data::GameMode::EndlessPVE, StatisticsManager::EnterEndlessRoom); }
void UIHomePage::OnBtnTimelimitPVE() {
    StartMode(Game::Data::GameMode::TimelimitPVE, StatisticsManager::EnterTimeLimitRoom);
}

void UIHomePage::StartMode(Game::Data::GameMode mode, const char* event) {
    // A second press before the hand-off completes would start a second session on the same
    // arena (it then runs at double speed).
    if (m_starting) return;
    // Set before anything else happens, so a repeated press neither counts the event again nor
    // enters twice. It stays set until the page is next opened.
    m_starting = true;
    StatisticsManager::CountEvent(event);
    Show(modeBg, false);
    Module::PVE::PVEModule::EnterFromHome(mode);
}

void UIHomePage::OnBtnPVP() {
    // The guard is the same one StartMode uses, so a press here after choosing a single-player
    // mode is ignored too, and the other way round.
    if (m_starting) return;  // one hand-off at a time, as for the single-player modes
    m_starting = true;
    UI::PVP::EnterFromHome();
}

void UIHomePage::OnChooseSkin() {
    UIManager::Instance().OpenWindow(ChooseSkinPath);
    // Opening the chooser hides the badge for now; the next OnOpen asks HomeRules again.
    Show(skinRedPoint, false);
}

void UIHomePage::onTaskBtn() {
    UIManager::Instance().OpenWindow(QuestPath);
    StatisticsManager::CountEvent(StatisticsManager::TaskBtnClick);
}

void UIHomePage::onMoreGame() {
    UIManager::Instance().OpenWindow(MoreGamePath);
    StatisticsManager::CountEvent(StatisticsManager::ClickMoreGame);
}

void UIHomePage::ShareWithNative() {
    UIManager::Instance().OpenWindow(SharePath);
    StatisticsManager::CountEvent(StatisticsManager::ShareInLobby);
}

}  // namespace Vermio::UI::Home
