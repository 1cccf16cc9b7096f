/*
 * Shows one upgrade row and sells its next level. UpdateLevel stores the skin, level and ownership
 * it is given, and a click buys with those stored values, so the row must be refreshed whenever
 * the shown skin changes.
 */
#include "ui/Home/LevelUp.h"

#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "Engine/Resources.h"
#include "progression/PrefsManager.h"
#include "ui/Home/HomeUi.h"

namespace Vermio::UI::Home {

void LevelUp::Bind() {
    // A second pass would add a second click listener, and one press would then buy twice.
    if (m_bound) return;
    m_bound = true;
    toolIcon = Engine::FindBound<Engine::Image>(gameObject(), "toolIcon");
    levelInfo = Engine::FindBound<Engine::Text>(gameObject(), "levelInfo");
    levelUpCoins = Engine::FindBound<Engine::Text>(gameObject(), "levelUpCoins");
    slider = Engine::FindBound<Engine::Slider>(gameObject(), "slider");
    updateBtn = Engine::FindBound<Engine::Button>(gameObject(), "updateBtn");
    if (slider) slider->SetInteractable(false);  // shows the level; not dragged
    if (updateBtn) updateBtn->onClick.Add([this] { LevelUpBtnClicked(); });
}

void LevelUp::UpdateLevel(int snakeIndex, int level, bool hasThisSkin) {
    Bind();
    snakeId = snakeIndex;
    currentLevel = level;
    getThisSkin = hasThisSkin;
    const UpgradeRowState row = Shop::RowState(level, hasThisSkin);
    updateNeedCoins = row.cost;
    if (updateBtn) updateBtn->SetInteractable(row.buttonEnabled);
    // A cost of 0 stands for no further level to buy, so "max" replaces the level text.
    SetText(levelInfo, row.cost == 0 ? Loc("max") : row.levelInfo);
    SetText(levelUpCoins, row.levelUpCoins);
    if (slider) slider->SetValue(row.slider, false);
}

PurchaseResult LevelUp::LevelUpBtnClicked() {
    // The cast maps nothing: the numbers in toolType must equal the values of PowerUpKind.
    const PurchaseResult result = Shop::BuyLevel(snakeId, static_cast<PowerUpKind>(toolType), getThisSkin);
    switch (result) {
        // The new level is counted up here, not read back: a row at level 3 is redrawn with 4.
        case PurchaseResult::Bought: UpdateLevel(snakeId, currentLevel + 1, getThisSkin); break;
        case PurchaseResult::OfferFreeGold: OfferFreeGold(true); break;
        case PurchaseResult::FreeGoldUsedUp: OfferFreeGold(false); break;
        case PurchaseResult::NotForSale: break;
    }
    return result;
}

}  // namespace Vermio::UI::Home
