/*
 * Runs the skin window: a ring of snake previews, the buttons that fit the chosen skin, and its
 * four upgrade rows. CarouselModel holds the selection and reports changes to OnSelectionChanged,
 * while PlaceCells turns its offsets into positions on screen. _skinid is the skin in use and
 * chooseSkinId the one at the centre; comparing them, together with the ownSkinIds copy, decides
 * which buttons show. That copy and _skinid must be current before the selection is handled.
 */
#include "ui/Home/ChooseSkin.h"

#include <algorithm>
#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Time.h"
#include "arena/GameManager.h"
#include "progression/HomeRules.h"
#include "progression/Notifications.h"
#include "progression/PrefsManager.h"
#include "progression/Shop.h"
#include "progression/UserManager.h"
#include "ui/Home/HomeUi.h"
#include "ui/Home/UIHomePage.h"
#include "view/SnakeUI.h"

namespace Vermio::UI::Home {

ChooseSkin* ChooseSkin::instance = nullptr;

const NotificationTable& ChooseSkin::GetNotificationTable() const {
    static const NotificationTable table =
        NotificationTable().Add(Notifications::UpdateAllCoins, &ChooseSkin::OnUpdateAllCoins);
    return table;
}

void ChooseSkin::OnBind() {
    UIWindow::OnBind();
    scrollView = FindField<Engine::RectTransform>("scrollView");
    prevCellButton = FindField<Engine::Button>("prevCellButton");
    nextCellButton = FindField<Engine::Button>("nextCellButton");
    if (auto* t = FindField<Engine::Transform>("chooseNow")) chooseNow = t->gameObject();
    coinsBtn = FindField<Engine::Button>("coinsBtn");
    fightBtn = FindField<Engine::Button>("fightBtn");
    videoBtn = FindField<Engine::Button>("videoBtn");
    costCoins = FindField<Engine::Text>("costCoins");
    allCoins = FindField<Engine::Text>("allCoins");
    for (int k = 0; k < 4; ++k) {
        auto* t = FindField<Engine::Transform>("lup4[" + std::to_string(k) + "]");
        if (!t) continue;
        // A LevelUp already in the layout is kept; otherwise one is added. Tool types run from 1
        // to 4, matching the PowerUpKind values that updateLevel asks for.
        LevelUp* row = t->gameObject()->GetComponent<LevelUp>();
        if (!row) row = t->gameObject()->AddComponent<LevelUp>();
        row->toolType = k + 1;
        row->Bind();
        lup4[static_cast<std::size_t>(k)] = row;
    }
    if (videoBtn) {
        auto* video = videoBtn->GetComponent<RewardedAdsButton>();
        if (!video) video = videoBtn->gameObject()->AddComponent<RewardedAdsButton>();
        video->myPlacementId = VIDEO_PLACEMENT;
        video->actionObject = gameObject()->GetRef();
    }
    m_carousel.onSelectionChanged = [this](int index) { OnSelectionChanged(index); };
    NotificationCenter::AddObserver(this, Notifications::UpdateAllCoins);
}

void ChooseSkin::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "FightBtnClick") return FightBtnClick();
    if (handler == "CoinBtnClick") return CoinBtnClick();
    if (handler == "closeBtnClick") return closeBtnClick();
    if (handler == "SelectPrevCell") return m_carousel.SelectPrevCell();
    if (handler == "SelectNextCell") return m_carousel.SelectNextCell();
    UIWindow::OnHandler(handler, argument, value);
}

// Runs once per window, guarded by m_created, since another run would append a second set of
// cells.
void ChooseSkin::CreateCells() {
    Game::GameManager& gm = Game::GameManager::Instance();
    gm.LoadConfigTables();
    // Skins are the table's ids 0..n-1, the carousel's indices.
    int count = 0;
    while (gm.skinCfg.HasSkin(count)) ++count;
    m_carousel.SetCount(count);
    // The count is set before this return, so selection and buttons work even without a scroll
    // view.
    if (!scrollView) return;
    for (int i = 0; i < count; ++i) {
        Engine::GameObject* go = Engine::GameObject::Create("Cell" + std::to_string(i), scrollView->gameObject());
        auto* rt = go->AddComponent<Engine::RectTransform>();
        rt->SetSizeDelta({280, 170});
        auto* face = go->AddComponent<Engine::Image>();
        face->color = Engine::Color{1, 1, 1, 0};  // takes the click; the preview is the picture
        auto* button = go->AddComponent<Engine::Button>();
        button->transition = Engine::Selectable::Transition::Scale;
        button->onClick.Add([this, i] { m_carousel.SelectCell(i); });
        Game::View::snakeUI* preview = Game::View::snakeUI::MakeTemplate(go, 34);
        const Game::Data::SkinData& skin = gm.skinCfg.getSkinDataById(i);
        preview->create(i, std::max(1, skin.bodyNum), 1, "body");
        if (auto* prt = preview->GetComponent<Engine::RectTransform>()) prt->SetAnchoredPosition({-12, 0});
        m_cells.push_back(rt);
    }
}

void ChooseSkin::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    instance = this;
    const bool first = !m_created;
    if (first) {
        CreateCells();
        m_created = true;
    }
    // Needs the count that CreateCells has set; the lower bound of 1 covers an empty skin table.
    _skinid = Shop::ValidSkinId(PrefsManager::getSkinId(), std::max(1, m_carousel.count()));
    ownSkinIds = PrefsManager::GetOwnerSkinIDs();
    if (first) {
        // Selecting calls OnSelectionChanged at once, so _skinid and ownSkinIds are loaded above
        // it.
        m_carousel.JumpTo(_skinid);
        // The first opening after the skin list grew shows the newest skin.
        if (HomeRules::HasNewSkins(m_carousel.count())) {
            // Follows the jump, so the ring scrolls from the skin in use to the newest one.
            m_carousel.SelectCell(m_carousel.count() - 1);
            HomeRules::MarkSkinsSeen(m_carousel.count());
        }
    } else {
        m_carousel.SelectCell(_skinid);
    }
    OnSelectionChanged(m_carousel.SelectedIndex());  // the buttons follow the stored state, even unchanged
    SetText(costCoins, std::to_string(Shop::SKIN_PRICE));
    if (coinsBtn) coinsBtn->SetInteractable(true);
    updateAllCoins();
    // Update places cells only during a scroll, and JumpTo leaves none running, so the first
    // layout has to be done here.
    PlaceCells();
}

void ChooseSkin::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    // Another window may have taken over the pointer by now; only its present holder clears it.
    if (instance == this) instance = nullptr;
}

void ChooseSkin::Update() {
    if (!IsOpen()) return;
    // Checked before the model advances, so the step that ends the scroll is still placed.
    if (m_carousel.scrolling()) {
        m_carousel.Update(Engine::Time::unscaledDeltaTime());
        PlaceCells();
    }
}

void ChooseSkin::PlaceCells() {
    for (int i = 0; i < static_cast<int>(m_cells.size()); ++i) {
        Engine::RectTransform* rt = m_cells[static_cast<std::size_t>(i)];
        const float offset = m_carousel.CellOffset(i);
        const float d = std::fabs(offset);
        // With five or more cells, one crossing from one end of the ring to the other does so at
        // an offset of 2.5 or more, while hidden.
        const bool visible = d < 2.4f;
        if (rt->gameObject()->activeSelf() != visible) rt->gameObject()->SetActive(visible);
        if (!visible) continue;
        rt->SetAnchoredPosition({offset * CELL_PITCH, 0});
        // The centre cell has scale 1 and its neighbours 0.68; at two cells the formula gives
        // 0.36, so the floor of 0.45 applies.
        const float scale = std::max(0.45f, 1.0f - 0.32f * d);
        rt->transform()->localScale = {scale, scale};
    }
}

// Shows one of three sets: the in-use mark for the current skin, the fight button for another
// owned skin, or the coin and video buttons for one not owned. With skin 2 in use and 0 and 2
// owned, choosing 0 shows the fight button and choosing 5 the two ways to get it. A negative index
// means nothing is selected.
void ChooseSkin::OnSelectionChanged(int index) {
    if (index < 0) return;
    chooseSkinId = index;
    const bool inUse = index == _skinid;
    const bool owned = ownthisSkin(index);
    Show(coinsBtn, !inUse && !owned);
    Show(videoBtn, !inUse && !owned);
    Show(fightBtn, !inUse && owned);
    Show(chooseNow, inUse);
    updateLevel(chooseSkinId);
}

void ChooseSkin::updateLevel(int skinId) {
    const bool owned = ownthisSkin(skinId);
    for (int k = 0; k < 4; ++k)
        if (LevelUp* row = lup4[static_cast<std::size_t>(k)])
            row->UpdateLevel(skinId, Shop::GetLevel(skinId, static_cast<PowerUpKind>(k + 1)), owned);
}

bool ChooseSkin::ownthisSkin(int skinId) const {
    return std::find(ownSkinIds.begin(), ownSkinIds.end(), skinId) != ownSkinIds.end();
}

void ChooseSkin::ShowInUse() {
    Show(coinsBtn, false);
    Show(videoBtn, false);
    Show(fightBtn, false);
    Show(chooseNow, true);
}

// Stores the centred skin as the one in use. The selection itself does not change, so no callback
// comes and ShowInUse has to switch the buttons.
void ChooseSkin::FightBtnClick() {
    PrefsManager::setSkinId(chooseSkinId);
    _skinid = chooseSkinId;
    PrefsManager::AddOwnerSkinID(chooseSkinId);
    ShowInUse();
}

// Only a completed purchase changes the skin; the two free-gold results lead to the offer, with
// true or false telling which of them it was.
void ChooseSkin::CoinBtnClick() {
    switch (Shop::BuySkin(chooseSkinId)) {
        case PurchaseResult::Bought: onAdsFinished(); break;  // the unlock refresh (already paid)
        case PurchaseResult::OfferFreeGold: OfferFreeGold(true); break;
        case PurchaseResult::FreeGoldUsedUp: OfferFreeGold(false); break;
        case PurchaseResult::NotForSale: break;
    }
}

// Puts the centred skin in use, after a coin purchase too. The owned list is read again after the
// unlock and before updateLevel, which would otherwise still draw the rows as not owned.
void ChooseSkin::onAdsFinished() {
    Shop::UnlockSkin(chooseSkinId);
    _skinid = chooseSkinId;
    ShowInUse();
    if (UIHomePage* home = UIHomePage::Current()) home->UpdateSkin();
    ownSkinIds = PrefsManager::GetOwnerSkinIDs();
    updateLevel(_skinid);
    Notifications::Post(this, Notifications::UpdateAllCoins);
}

// Writes the balance here and has the home page, if there is one, refresh its own.
void ChooseSkin::updateAllCoins() {
    SetText(allCoins, std::to_string(UserManager::Instance().MainUserData()->coinNum));
    if (UIHomePage* home = UIHomePage::Current()) home->UpdateCoins();
}

}  // namespace Vermio::UI::Home
