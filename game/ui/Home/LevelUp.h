// LevelUp: one power-up upgrade row of the skin chooser (magnet, magnifier, multiplier,
// speed-up): the level out of 10 on a bar, the next level's price and the buy button. The
// row belongs to the skin shown; only an owned skin below the top level can buy. Every row
// writes its own texts, whichever skin was shown before.
#pragma once

#include "Engine/Button.h"
#include "Engine/Image.h"
#include "Engine/Slider.h"
#include "Engine/Text.h"
#include "progression/Shop.h"

namespace Vermio::UI::Home {

class LevelUp : public Engine::Component {
public:
    static constexpr int MAGNET = 1, MAGNIFIER = 2, MUL = 3, SPEEDUP = 4;

    Engine::Image* toolIcon = nullptr;
    Engine::Text* levelInfo = nullptr;
    Engine::Text* levelUpCoins = nullptr;
    Engine::Slider* slider = nullptr;
    Engine::Button* updateBtn = nullptr;
    int toolType = MAGNET;

    int updateNeedCoins = 0;
    int currentLevel = 0;
    int snakeId = 0;
    bool getThisSkin = false;

    void Bind();  // finds the fields below the row and connects its button
    void UpdateLevel(int snakeIndex, int level, bool hasThisSkin);
    PurchaseResult LevelUpBtnClicked();

private:
    bool m_bound = false;
};

}  // namespace Vermio::UI::Home
