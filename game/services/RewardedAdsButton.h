// Rewarded videos for the game's windows: a button component that plays a video of its own
// placement, and the routing that hands the outcome to that button alone.
//
// Routing rule: one video at a time. A button that starts a video holds the ticket for it; the
// outcome goes only to the ticket's button, only when it is for the ticket's placement, and only
// while the button's window (its action object) is still open and active. Every other button
// hears nothing, and an outcome whose asker has gone is dropped (logged). Without this, every
// live video button would take every result: a rebirth video would also pay free gold, unlock a
// skin and restart a game from a hidden settlement window.
//
// A window receives the outcome by implementing IRewardedVideoReceiver on a component of the
// button's action object (the window's scene object):
//     class UIRebornWnd : public UIWindow, public IRewardedVideoReceiver { ... };
//     button->actionObject = gameObject()->GetRef();
// Finished videos are also reported to the task system (UpdateTaskViewADTimes).
#pragma once

#include <string>

#include "Engine/Component.h"
#include "Engine/Event.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Ref.h"

namespace Engine {
class Button;
class GameObject;
}  // namespace Engine

namespace Vermio {

class IRewardedVideoReceiver {
public:
    virtual ~IRewardedVideoReceiver() = default;
    virtual void onAdsFinished() {}
    virtual void onAdsSkipped() {}
    virtual void onAdsFailed() {}
};

class RewardedAdsButton;

// The one outstanding video and who asked for it.
class RewardedVideo {
public:
    static constexpr const char* LOG_TAG = "RewardedVideo";

    // Starts the placement's video for `asker`; false (and nothing shown) when the placement is
    // not ready or another video is still showing.
    static bool Show(RewardedAdsButton& asker, const std::string& placementId);
    static bool Pending();  // a video is out and its outcome not yet routed
    static const std::string& PendingPlacement();
    static void Reset();  // forgets the ticket (tests; the ads service changed)

private:
    static void OnFinish(const std::string& placementId, Engine::Platform::AdResult result);
};

class RewardedAdsButton : public Engine::Component {
public:
    static constexpr const char* LOG_TAG = "RewardedAdsButton";
    static constexpr const char* DEFAULT_PLACEMENT = "rewardedVideo";

    Engine::Button* myButton = nullptr;  // the button on this object when unset
    std::string myPlacementId = DEFAULT_PLACEMENT;
    Engine::Ref<Engine::GameObject> actionObject;  // the window that takes the outcome (none: this object)

    void Start() override;
    void OnDestroy() override;
    void ShowRewardedVideo();

    // Routed here by RewardedVideo; sends the outcome to the receivers of actionObject.
    void Deliver(Engine::Platform::AdResult result);
    bool WindowOpen() const;  // the action object exists and is active

private:
    void Refresh();
    Engine::GameObject* Window() const;
    Engine::EventHandle m_hReady = 0, m_hClick = 0;
    Engine::Platform::IAdsService* m_ads = nullptr;  // the service subscribed to
};

}  // namespace Vermio
