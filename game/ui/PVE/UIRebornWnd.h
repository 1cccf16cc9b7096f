// UIRebornWnd: five seconds to bring the dead snake back, for 1,500 coins or for a rewarded
// video; the countdown running out, a skipped or failed video, or "give up" lead to the
// settlement. UIRebornTipsWnd then resumes the game with a new snake.
#pragma once

#include <memory>

#include "modules/PVE/PVEGame.h"
#include "services/RewardedAdsButton.h"
#include "ui/UIWindow.h"

namespace Engine {
class Text;
class Button;
}  // namespace Engine

namespace Vermio::UI::PVE {

class UIRebornWnd : public Tarn::UI::Framework::UIWindow, public IRewardedVideoReceiver {
public:
    static constexpr float MAX_SECOND = 5;

    Engine::Text* num = nullptr;
    float m_second = MAX_SECOND;
    std::shared_ptr<Module::PVE::PVEGame> m_game;
    bool adsClick = false;
    Engine::Button* coinsBtn = nullptr;
    Engine::Text* costCoins = nullptr;
    Engine::Text* taskCompleteTips = nullptr;
    RewardedAdsButton* adsBtn = nullptr;

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void Update() override;

    void coinsBtnClick();
    void adsBtnClick();
    void onAdsFinished() override;
    void onAdsSkipped() override;
    void onAdsFailed() override;
    void showSettlement();

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    void CountRevive(const char* how);
};

class UIRebornTipsWnd : public Tarn::UI::Framework::UIWindow {
public:
    std::shared_ptr<Module::PVE::PVEGame> m_game;
    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void okBtnClick();

protected:
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;
};

}  // namespace Vermio::UI::PVE
