/*
 * Decides and carries out purchases of upgrade levels and skins, and pays out free-gold videos. A
 * purchase rejects what is not for sale, then takes the coins, and only then stores the level or
 * skin, posts the coin update and reports to the task system. When the coins do not suffice,
 * LowCoins picks the answer from today's video allowance. The class keeps no state of its own;
 * levels, skins and allowance live in PrefsManager.
 */
#include "progression/Shop.h"

#include <algorithm>

#include "progression/GameTaskSystem.h"
#include "progression/Notifications.h"
#include "progression/PrefsManager.h"
#include "progression/StatisticsManager.h"
#include "progression/UserManager.h"
#include "runtime/Debuger.h"

namespace Vermio {

// Level 3 costs 500 x 4 = 2000. A negative level is priced as level 0, and the 0 returned at the
// top doubles as the "nothing to buy" mark that BuyLevel tests.
int Shop::LevelCost(int level) {
    if (level < 0) level = 0;
    if (level >= LEVEL_MAX) return 0;
    return Game::Constants::LEVELUP_COST_COINS_BASE * (level + 1);
}

int Shop::GetLevel(int skinId, PowerUpKind kind) {
    switch (kind) {
        case PowerUpKind::Magnet: return PrefsManager::GetMagnetLevel(skinId);
        case PowerUpKind::Magnifier: return PrefsManager::GetMagnifierLevel(skinId);
        case PowerUpKind::Mul: return PrefsManager::GetMulLevel(skinId);
        case PowerUpKind::SpeedUp: return PrefsManager::GetSpeedUpLevel(skinId);
    }
    // Reached only by a value outside the enumerators, such as a cast integer; SetLevel ignores
    // such a value.
    return 0;
}

void Shop::SetLevel(int skinId, PowerUpKind kind, int level) {
    switch (kind) {
        case PowerUpKind::Magnet: PrefsManager::SetMagnetLevel(skinId, level); break;
        case PowerUpKind::Magnifier: PrefsManager::SetMagnifierLevel(skinId, level); break;
        case PowerUpKind::Mul: PrefsManager::SetMulLevel(skinId, level); break;
        case PowerUpKind::SpeedUp: PrefsManager::SetSpeedUpLevel(skinId, level); break;
    }
}

// Level 3 gives 13 seconds. Levels outside the range count as the nearest bound, so the result
// stays between 10 and 20.
float Shop::Duration(int level) {
    return 10.0f + Game::Constants::LEVELUP_ADD_SECOND * static_cast<float>(std::clamp(level, 0, LEVEL_MAX));
}

UpgradeRowState Shop::RowState(int level, bool owned) {
    // Clamped first so that the text, slider and price agree even for a stored level out of range.
    level = std::clamp(level, 0, LEVEL_MAX);
    UpgradeRowState row;
    row.cost = LevelCost(level);
    row.slider = static_cast<float>(level) / static_cast<float>(LEVEL_MAX);
    row.buttonEnabled = owned && level < LEVEL_MAX;
    if (level < LEVEL_MAX) {
        row.levelInfo = std::to_string(level) + "/" + std::to_string(LEVEL_MAX);
        row.levelUpCoins = std::to_string(row.cost);
    } else {
        row.levelInfo = "Max";
    }
    return row;
}

PurchaseResult Shop::BuyLevel(int skinId, PowerUpKind kind, bool owned) {
    const int level = GetLevel(skinId, kind);
    const int price = LevelCost(level);
    // Must precede the payment: at the top level the price is 0, and going on would raise the
    // level past LEVEL_MAX.
    if (!owned || price == 0) return PurchaseResult::NotForSale;
    if (!UserManager::Instance().TrySpendCoins(price)) return LowCoins();
    SetLevel(skinId, kind, level + 1);
    // Posted after the balance and level have changed, so a screen that refreshes on it reads the
    // new values.
    Notifications::Post(nullptr, Notifications::UpdateAllCoins);
    // The task system may not exist; the purchase then stands and is simply not reported.
    if (GameTaskSystem* tasks = GameTaskSystem::instance) {
        tasks->UpdateLevelUpTimes();
        tasks->UpdateCostGold(price);
    }
    return PurchaseResult::Bought;
}

PurchaseResult Shop::BuySkin(int skinId) {
    // Refused before any coins are taken, so a negative id costs nothing.
    if (skinId < 0) return PurchaseResult::NotForSale;
    if (!UserManager::Instance().TrySpendCoins(SKIN_PRICE)) return LowCoins();
    UnlockSkin(skinId);
    Notifications::Post(nullptr, Notifications::UpdateAllCoins);
    if (GameTaskSystem* tasks = GameTaskSystem::instance) {
        tasks->UpdateTaskUnlockSkin();
        tasks->UpdateCostGold(SKIN_PRICE);
    }
    return PurchaseResult::Bought;
}

void Shop::UnlockSkin(int skinId) {
    PrefsManager::setSkinId(skinId);
    PrefsManager::AddOwnerSkinID(skinId);
}

bool Shop::OwnsSkin(int skinId) {
    const std::vector<int> owned = PrefsManager::GetOwnerSkinIDs();
    return std::find(owned.begin(), owned.end(), skinId) != owned.end();
}

int Shop::ValidSkinId(int skinId, int count) {
    if (skinId >= 0 && skinId < count) return skinId;
    Tarn::Debuger::LogWarning(LOG_TAG, "ValidSkinId() skin {0} is not one of the {1} skins; using skin 0", skinId,
                              count);
    return 0;
}

PurchaseResult Shop::LowCoins() {
    // Reading the allowance also applies a pending day change, so the first refusal of a new day
    // already sees the refilled count.
    return PrefsManager::getTodayADGoldTimes() > 0 ? PurchaseResult::OfferFreeGold : PurchaseResult::FreeGoldUsedUp;
}

bool Shop::PayFreeGoldVideo() {
    // This read settles the day change before left - 1 is written below; with 5 left, one video
    // leaves 4.
    const int left = PrefsManager::getTodayADGoldTimes();
    if (left <= 0) {
        Tarn::Debuger::LogWarning(LOG_TAG, "PayFreeGoldVideo() today's free-gold videos are used up; nothing paid");
        return false;
    }
    UserManager::Instance().AddCoins(FREE_GOLD_COINS);
    PrefsManager::setTodayADGoldTimes(left - 1);
    StatisticsManager::CountEvent(StatisticsManager::ReviveByAds);
    Notifications::Post(nullptr, Notifications::UpdateAllCoins);
    return true;
}

}  // namespace Vermio
