/*
 * Shows the player's record from the stored configuration, with one set of four labels serving
 * both modes. Opening takes the record, listens for name changes and builds the four rank texts
 * once; after that a tab press only picks which numbers and texts the labels show. ShowTab does
 * this for both tabs, so its flag alone decides the styling and the values.
 */
#include "ui/Home/UIProfileWnd.h"

#include "Engine/Image.h"
#include "Engine/Resources.h"
#include "module/ModuleManager.h"
#include "modules/ProfileModule.h"
#include "progression/AppConfig.h"
#include "progression/PrefsManager.h"
#include "ui/Home/HomeUi.h"
#include "ui/UIManager.h"
#include "ui/UIUtils.h"

namespace Vermio::UI::Home {

namespace {
// Restyles one tab by swapping its sprite and caption colour. A tab that is missing, or has no
// image or caption, is skipped for that part.
void StyleTab(Engine::Button* tab, bool chosen) {
    if (!tab) return;
    // The tab's face is on or off; the element keeps taking clicks either way.
    if (auto* image = tab->GetComponent<Engine::Image>())
        image->SetSprite(Engine::Resources::LoadSprite(chosen ? "kit/button/blue" : "kit/row"));
    if (auto* caption = tab->gameObject()->GetComponentInChildren<Engine::Text>(true))
        caption->color = chosen ? UIProfileWnd::ChosenCaption : UIProfileWnd::OtherCaption;
}
}  // namespace

void UIProfileWnd::OnBind() {
    UIWindow::OnBind();
    nickName = FindField<Engine::Text>("nickName");
    userId = FindField<Engine::Text>("userId");
    unLimitBtn = FindField<Engine::Button>("unLimitBtn");
    limitBtn = FindField<Engine::Button>("limitBtn");
    maxLength = FindField<Engine::Text>("maxLength");
    lengthRank = FindField<Engine::Text>("lengthRank");
    maxKill = FindField<Engine::Text>("maxKill");
    killRank = FindField<Engine::Text>("killRank");
}

void UIProfileWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "OnBtnEditName") return OnBtnEditName();
    if (handler == "showUnLimitInfo") return showUnLimitInfo();
    if (handler == "showLimitInfo") return showLimitInfo();
    UIWindow::OnHandler(handler, argument, value);
}

void UIProfileWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    m_module = Tarn::Module::Framework::ModuleManager::Instance().GetModule<Module::ProfileModule>("ProfileModule");
    ud = AppConfig::Value().mainUserData;
    // With no stored record an empty one stands in, so the reads below need no null checks.
    if (!ud) ud = std::make_shared<UserData>();
    SetText(userId, std::to_string(ud->id));
    SetText(nickName, ud->name);
    showUnLimitInfo();
    Module::ProfileModule::ListenNameChange(*this, [this] { updateNickName(); });
    const std::string before = Loc("before");
    limitLengthRank = before + PrefsManager::GetLimitLengthRank(ud->limitMaxLength);
    limitKillRank = before + PrefsManager::GetLimitKillRank(ud->limitMaxKill);
    unlimitLengthRank = before + PrefsManager::GetUnlimitLengthRank(ud->UnlimitMaxLength);
    unlimitKillRank = before + PrefsManager::GetUnlimitKillRank(ud->UnlimitMaxKill);
    // The first call ran before the rank texts were built, so its rank labels were empty, or held
    // the texts of the previous opening. Drawing the tab again puts the new ones in.
    showUnLimitInfo();
}

// Only the module pointer is dropped; ud and the rank texts stay until the next opening replaces
// them.
void UIProfileWnd::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    m_module = nullptr;
}

// Fills the shared labels for one mode: true takes the limit values, false the Unlimit ones. The
// rank texts come from the strings OnOpen built, so a record that changes while the window is open
// changes the numbers at the next tab press but not the ranks.
void UIProfileWnd::ShowTab(bool limit) {
    m_showingLimit = limit;
    StyleTab(unLimitBtn, !limit);
    StyleTab(limitBtn, limit);
    // Before the first opening there is no record; the tabs are styled and the labels left alone.
    if (!ud) return;
    SetText(maxLength, std::to_string(limit ? ud->limitMaxLength : ud->UnlimitMaxLength));
    SetText(lengthRank, limit ? limitLengthRank : unlimitLengthRank);
    SetText(maxKill, std::to_string(limit ? ud->limitMaxKill : ud->UnlimitMaxKill));
    SetText(killRank, limit ? limitKillRank : unlimitKillRank);
}

void UIProfileWnd::showUnLimitInfo() { ShowTab(false); }
void UIProfileWnd::showLimitInfo() { ShowTab(true); }

// Runs on the name event. ud is the configuration's own record when there is one, and the nickname
// editor writes into that same object, so reading it again gives the new name.
void UIProfileWnd::updateNickName() {
    if (ud) SetText(nickName, ud->name);
}

void UIProfileWnd::OnBtnEditName() { Tarn::UI::Framework::UIManager::Instance().OpenWindow(ModifyNamePath); }

}  // namespace Vermio::UI::Home
