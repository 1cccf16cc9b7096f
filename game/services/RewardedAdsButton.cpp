/*
 * Plays rewarded videos and brings each outcome back to the button that asked. A click goes
 * through ShowRewardedVideo() to RewardedVideo::Show(), which fills the one shared ticket and
 * subscribes to the ads service. OnFinish() matches the outcome against that ticket, clears it and
 * calls Deliver(), which tells the receivers on the button's window. The ads service can be
 * replaced while the game runs, so subscriptions remember their service and compare it with the
 * current one before removing a handle.
 */
#include "services/RewardedAdsButton.h"

#include <vector>

#include "Engine/Button.h"
#include "Engine/GameObject.h"
#include "progression/GameTaskSystem.h"
#include "runtime/Debuger.h"

namespace Vermio {

using Engine::Platform::AdResult;
using Tarn::Debuger;

namespace {

struct Ticket {
    Engine::Ref<RewardedAdsButton> asker;
    std::string placement;
    bool pending = false;
    Engine::Platform::IAdsService* service = nullptr;  // the service whose onFinish we hear
    Engine::EventHandle hFinish = 0;
};

Ticket& TheTicket() {
    static Ticket ticket;
    return ticket;
}

void Unsubscribe(Ticket& t) {
    // Only from the service still installed (a replaced one is gone with its listeners).
    if (t.service != nullptr && t.service == &Engine::Platform::Ads()) t.service->onFinish.Remove(t.hFinish);
    t.service = nullptr;
    t.hFinish = 0;
}

}  // namespace

// ---- routing --------------------------------------------------------------------------------

bool RewardedVideo::Show(RewardedAdsButton& asker, const std::string& placementId) {
    Engine::Platform::IAdsService& ads = Engine::Platform::Ads();
    Ticket& t = TheTicket();
    // A pending ticket blocks only while its service is still installed. After a replacement its
    // outcome can no longer come, so the ticket may be overwritten instead of blocking videos for
    // good.
    if (t.pending && t.service == &ads) {
        Debuger::LogWarning(LOG_TAG, "Show() a video of {0} is still out", t.placement);
        return false;
    }
    if (!ads.IsReady(placementId)) {
        Debuger::LogWarning(LOG_TAG, "Show() {0} is not ready", placementId);
        return false;
    }
    Unsubscribe(t);
    t.asker = Engine::Ref<RewardedAdsButton>(&asker);
    t.placement = placementId;
    t.pending = true;
    t.service = &ads;
    // The ticket is complete and the listener in place before ads.Show(), so an outcome reported
    // from inside that call is routed too.
    t.hFinish = ads.onFinish.Add([](const std::string& p, AdResult r) { OnFinish(p, r); });
    ads.Show(placementId);
    return true;
}

bool RewardedVideo::Pending() { return TheTicket().pending; }
const std::string& RewardedVideo::PendingPlacement() { return TheTicket().placement; }

void RewardedVideo::Reset() {
    Ticket& t = TheTicket();
    Unsubscribe(t);
    t = Ticket{};
}

void RewardedVideo::OnFinish(const std::string& placementId, AdResult result) {
    Ticket& t = TheTicket();
    if (!t.pending || placementId != t.placement) return;  // someone else's video
    // The asker is read before the ticket is cleared, and the ticket is cleared before Deliver(),
    // so a receiver may start the next video from its callback.
    RewardedAdsButton* asker = t.asker.Get();
    Unsubscribe(t);
    t = Ticket{};
    if (asker == nullptr || !asker->WindowOpen()) {
        Debuger::LogWarning(LOG_TAG, "OnFinish() {0} {1}: the window that asked has closed", placementId,
                            Engine::Platform::ToString(result));
        return;
    }
    asker->Deliver(result);
}

// ---- the button -----------------------------------------------------------------------------

void RewardedAdsButton::Start() {
    if (myButton == nullptr) myButton = GetComponent<Engine::Button>();
    m_ads = &Engine::Platform::Ads();
    m_hReady = m_ads->onReady.Add([this](const std::string& placement) {
        if (placement == myPlacementId) Refresh();
    });
    if (myButton != nullptr) m_hClick = myButton->onClick.Add([this] { ShowRewardedVideo(); });
    Refresh();
}

void RewardedAdsButton::OnDestroy() {
    // The stored pointer is compared before it is used, as a replaced service must not be touched.
    if (m_ads != nullptr && m_ads == &Engine::Platform::Ads()) m_ads->onReady.Remove(m_hReady);
    if (myButton != nullptr) myButton->onClick.Remove(m_hClick);
    m_ads = nullptr;
}

void RewardedAdsButton::Refresh() {
    if (myButton != nullptr) myButton->SetInteractable(Engine::Platform::Ads().IsReady(myPlacementId));
}

void RewardedAdsButton::ShowRewardedVideo() {
    // A refused request refreshes the button, so that it shows the placement's current readiness.
    if (!RewardedVideo::Show(*this, myPlacementId)) Refresh();
}

Engine::GameObject* RewardedAdsButton::Window() const {
    // Only an empty reference falls back to the button's own object. A null from Get() is passed
    // on, and WindowOpen() then reports the window as closed.
    return actionObject.isNone() ? gameObject() : actionObject.Get();
}

bool RewardedAdsButton::WindowOpen() const {
    const Engine::GameObject* window = Window();
    // The button must be active as well as the window: an open window whose button is hidden gets
    // no outcome.
    return window != nullptr && window->activeInHierarchy() && gameObject()->activeInHierarchy();
}

void RewardedAdsButton::Deliver(AdResult result) {
    Engine::GameObject* window = Window();
    if (window == nullptr) return;
    const std::vector<IRewardedVideoReceiver*> receivers = window->GetComponents<IRewardedVideoReceiver>();
    switch (result) {
        case AdResult::Finished:
            for (IRewardedVideoReceiver* r : receivers) r->onAdsFinished();
            // Only a finished video counts towards the task, and only after the receivers have
            // been told.
            if (GameTaskSystem::instance != nullptr) GameTaskSystem::instance->UpdateTaskViewADTimes();
            break;
        case AdResult::Skipped:
            for (IRewardedVideoReceiver* r : receivers) r->onAdsSkipped();
            break;
        case AdResult::Failed:
            for (IRewardedVideoReceiver* r : receivers) r->onAdsFailed();
            Debuger::LogWarning(LOG_TAG, "The ad did not finish due to an error.");
            break;
    }
}

}  // namespace Vermio
