// UISettlementWnd: the end of a life or a game: the final length counted up, the kills and the
// rank percentage; stores the records and the task progress when it opens and writes the log
// line "Settlement mode M length L kills K rank R". "Again" restarts the same game, "back"
// stops it and goes back to the home page, "share" shares the result; a finished video plays
// again, a skipped one goes back, a failed one stays here.
#pragma once

#include <memory>
#include <string>

#include "modules/PVE/PVEGame.h"
#include "modules/PVE/PVERecords.h"
#include "services/RewardedAdsButton.h"
#include "ui/UIWindow.h"

namespace Engine {
class Text;
}

namespace Vermio::UI::PVE {

class UISettlementWnd : public Tarn::UI::Framework::UIWindow, public IRewardedVideoReceiver {
public:
    static constexpr const char* LOG_TAG = "UISettlementWnd";
    static inline int adAgainADCount = 0;  // "again" presses since the last advertisement

    Engine::Text* length = nullptr;
    Engine::Text* killNum = nullptr;
    Engine::Text* overRate = nullptr;
    RewardedAdsButton* adsBtn = nullptr;
    std::shared_ptr<Module::PVE::PVEGame> m_game;
    int nowScore = 0;
    int scoreScroll = 0;
    int scrollStep = 1;
    Module::PVE::PVERecords records;

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void Update() override;

    void OnBtnAgain();
    void OnBtnBack();
    void OnBtnShare();
    void ShareWithNative();
    void OnShareSuccess(const std::string& platform);
    void OnShareCancel(const std::string& platform);
    void onAdsFinished() override { OnBtnAgain(); }
    void onAdsSkipped() override { OnBtnBack(); }
    void onAdsFailed() override;  // stays: the player chooses again

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;
};

}  // namespace Vermio::UI::PVE
