// Shop: what coins buy outside the arena and how free coins are earned. Power-up upgrade
// levels per skin (each level lengthens the power-up by one second), skins for 1500 coins,
// and 1000 coins for a rewarded video in the free-gold window, at most five a day.
//
// Every purchase goes through UserManager::TrySpendCoins, so coins are taken only when the
// balance covers the price; a refused purchase changes nothing. The screens (upgrade rows, skin
// chooser, free-gold window) only show what these operations decide.
// Depends on: PrefsManager (levels, skins, allowance), UserManager (balance), the task system
// (upgrades, skins and coins spent are reported), the notifications and the analytics service.
#pragma once

#include <string>

#include "arena/data/Constants.h"

namespace Vermio {

enum class PowerUpKind { Magnet = 1, Magnifier = 2, Mul = 3, SpeedUp = 4 };  // the rows' order

// What an upgrade row shows for a level of a skin.
struct UpgradeRowState {
    bool buttonEnabled = false;  // owned and below the top level
    std::string levelInfo;       // "3/10", or "Max"
    std::string levelUpCoins;    // the next level's price, "" at the top level
    float slider = 0;            // level / 10
    int cost = 0;                // the next level's price, 0 at the top level
};

enum class PurchaseResult {
    Bought,
    OfferFreeGold,   // too few coins, free-gold videos remain today: open the free-gold window
    FreeGoldUsedUp,  // too few coins and no video left today: show "freeGoldOutLimitNote"
    NotForSale,      // a skin not owned (upgrades), the top level, an unknown skin
};

class Shop {
public:
    static constexpr const char* LOG_TAG = "Shop";
    static constexpr int LEVEL_MAX = Game::Constants::LEVEL_MAX;
    static constexpr int SKIN_PRICE = Game::Constants::COINS_CHOOSE_SKIN;
    static constexpr int FREE_GOLD_COINS = 1000;

    // --- upgrades
    static int LevelCost(int level);  // price of level + 1: 500 x (level + 1); 0 at the top
    static int GetLevel(int skinId, PowerUpKind kind);
    static void SetLevel(int skinId, PowerUpKind kind, int level);
    static float Duration(int level);  // seconds of the power-up at this level: 10 + level
    static UpgradeRowState RowState(int level, bool owned);
    static PurchaseResult BuyLevel(int skinId, PowerUpKind kind, bool owned);

    // --- skins
    static PurchaseResult BuySkin(int skinId);
    static void UnlockSkin(int skinId);  // selected and owned (no payment)
    static bool OwnsSkin(int skinId);
    // A stored skin id outside 0..count-1 (the skin list shrank, or the value was damaged)
    // means the first skin; it does not wrap to another skin.
    static int ValidSkinId(int skinId, int count);

    // --- free gold
    static PurchaseResult LowCoins();  // OfferFreeGold or FreeGoldUsedUp, by today's allowance
    // A video watched to the end in the free-gold window: 1000 coins and one video less
    // today, only while the day's allowance lasts. False (nothing paid) past the limit.
    static bool PayFreeGoldVideo();
};

}  // namespace Vermio
