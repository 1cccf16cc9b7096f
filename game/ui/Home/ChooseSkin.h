// ChooseSkin: the skin chooser ("Home/ChooseSkin/UIChooseSkinWnd"). A carousel shows every
// skin as the arena draws it; the arrows (or a click on a cell) scroll it, wrapping both ways.
// The skin shown is marked "in use", can be used (owned) or bought for 1500 coins or a video;
// the four upgrade rows belong to the skin shown. Skins are their index in the skin table,
// which is also the stored "skinid".
#pragma once

#include <array>
#include <vector>

#include "Engine/Button.h"
#include "Engine/RectTransform.h"
#include "Engine/Text.h"
#include "runtime/NotificationCenter.h"
#include "services/RewardedAdsButton.h"
#include "ui/Home/CarouselModel.h"
#include "ui/Home/LevelUp.h"
#include "ui/UIWindow.h"

namespace Vermio::Game::View {
class snakeUI;
}

namespace Vermio::UI::Home {

class ChooseSkin : public Tarn::UI::Framework::UIWindow, public IRewardedVideoReceiver, public NotificationObserver {
public:
    static constexpr const char* LOG_TAG = "ChooseSkin";
    static constexpr const char* VIDEO_PLACEMENT = "rewardedVideo";
    static constexpr float CELL_PITCH = 300;  // canvas units between the centres of neighbouring cells

    Engine::RectTransform* scrollView = nullptr;  // the carousel's area
    Engine::Button* prevCellButton = nullptr;
    Engine::Button* nextCellButton = nullptr;
    Engine::GameObject* chooseNow = nullptr;
    Engine::Button* coinsBtn = nullptr;
    Engine::Button* fightBtn = nullptr;
    Engine::Button* videoBtn = nullptr;
    Engine::Text* costCoins = nullptr;
    Engine::Text* allCoins = nullptr;
    std::array<LevelUp*, 4> lup4{};  // magnet, magnifier, multiplier, speed-up
    std::vector<int> ownSkinIds;
    int _skinid = 0;
    int chooseSkinId = 0;

    static ChooseSkin* instance;  // the open chooser

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void Update() override;

    void FightBtnClick();
    void CoinBtnClick();
    void closeBtnClick() { Close(std::any()); }
    void OnSelectionChanged(int index);
    void updateAllCoins();
    void updateLevel(int skinId);
    bool ownthisSkin(int skinId) const;

    void onAdsFinished() override;  // a video unlocks the shown skin
    void onAdsSkipped() override {}
    void onAdsFailed() override {}

    CarouselModel& carousel() { return m_carousel; }
    int skinCount() const { return m_carousel.count(); }
    const NotificationTable& GetNotificationTable() const override;

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    void CreateCells();
    void PlaceCells();
    void ShowInUse();
    void OnUpdateAllCoins(const Notification&) { updateAllCoins(); }

    CarouselModel m_carousel;
    std::vector<Engine::RectTransform*> m_cells;
    bool m_created = false;
};

}  // namespace Vermio::UI::Home
