// Ads: rewarded videos, interstitials and banners, the way the game uses an ads service:
// initialise with the game's identifier, ask whether a placement is ready, show it, and
// hear the outcome (finished, skipped, failed) through events on the main thread.
//
// The desktop build has no ads network; SponsorAds is an offline stand-in that shows a local
// sponsor screen with a countdown and a skip button. It keeps the service's rules: a
// placement is ready only after initialisation completed (one frame later), is not ready
// while an ad is showing, and becomes ready again one frame after the ad ends. Watching to
// the end finishes; skipping skips; an ad that cannot be shown fails. The screen itself is
// drawn by an IAdPresenter (the engine UI in the game; a fake in tests).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Engine/Event.h"

namespace Engine::Platform {

enum class AdResult { Finished, Skipped, Failed };
enum class BannerPosition { BottomCenter, TopCenter };
const char* ToString(AdResult result);  // "finished", "skipped", "failed"

class IAdsService {
public:
    virtual ~IAdsService() = default;

    virtual void Initialize(std::string_view gameId, bool testMode) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady(std::string_view placementId) const = 0;
    virtual void Show(std::string_view placementId) = 0;  // outcome through onFinish, always

    virtual void LoadBanner(std::string_view placementId) = 0;
    virtual bool IsBannerLoaded() const = 0;
    virtual void ShowBanner(BannerPosition position) = 0;
    virtual void HideBanner(bool destroy) = 0;  // destroy: unload it too

    // Raised on the main thread. Listeners register from their start to their destruction.
    Event<const std::string&> onReady;             // placement id
    Event<const std::string&> onStart;             // placement id
    Event<const std::string&> onError;             // message
    Event<const std::string&, AdResult> onFinish;  // placement id, outcome
};

IAdsService& Ads();
void SetAds(std::unique_ptr<IAdsService> ads);  // nullptr restores the default (SponsorAds)

// ---- the offline stand-in ----------------------------------------------------------------

struct AdScreen {  // what the sponsor screen shows
    std::string placementId;
    bool rewarded = false;    // the viewer earns something by watching to the end
    float duration = 0;       // seconds
    float secondsLeft = 0;    // counts down to 0
    bool canSkip = false;     // the skip button is offered now
    std::string sponsorText;  // the sponsor's line
};

class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    // Shows the sponsor screen; false when it cannot (the ad then fails). The presenter
    // calls SponsorAds::Skip when the viewer presses skip.
    virtual bool Open(const AdScreen& screen) = 0;
    virtual void Refresh(const AdScreen& screen) = 0;  // every Update while open
    virtual void Close() = 0;
    virtual bool OpenBanner(BannerPosition position, const std::string& text) = 0;
    virtual void CloseBanner() = 0;
};

struct SponsorAdsConfig {
    float rewardedSeconds = 5;        // settings "adsRewardedSeconds"
    float interstitialSeconds = 5;    // settings "adsInterstitialSeconds"
    float interstitialSkipAfter = 2;  // settings "adsSkipAfterSeconds"; rewarded ads may be skipped at once
    bool available = true;            // settings "adsAvailable": false makes every placement unavailable
    std::string sponsorText = "Vermio - thanks for playing!";  // settings "adsSponsorText"
    static SponsorAdsConfig FromSettings();
};

class SponsorAds final : public IAdsService {
public:
    explicit SponsorAds(SponsorAdsConfig config = SponsorAdsConfig::FromSettings());
    ~SponsorAds() override;

    void Initialize(std::string_view gameId, bool testMode) override;
    bool IsInitialized() const override { return m_initialized; }
    bool IsReady(std::string_view placementId) const override;
    void Show(std::string_view placementId) override;

    void LoadBanner(std::string_view placementId) override;
    bool IsBannerLoaded() const override { return m_bannerLoaded; }
    void ShowBanner(BannerPosition position) override;
    void HideBanner(bool destroy) override;

    // Driven by the sponsor screen once per rendered frame with unscaled seconds (the game
    // may be paused underneath); tests call it directly.
    void Update(float unscaledDeltaTime);
    void Skip();  // the viewer pressed skip; ignored until skipping is offered
    void SetPresenter(std::shared_ptr<IAdPresenter> presenter);
    void SetAvailable(bool available);  // the network "has fill" (tests, settings)

    bool showing() const { return m_showing; }
    const AdScreen& screen() const { return m_screen; }
    bool bannerVisible() const { return m_bannerVisible; }

private:
    void End(AdResult result);
    void AnnounceReady(std::string placementId);  // on the next frame
    bool IsRewarded(std::string_view placementId) const;

    SponsorAdsConfig m_config;
    std::shared_ptr<IAdPresenter> m_presenter;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // guards posted tasks
    std::set<std::string, std::less<>> m_known;                    // placements asked about, announced as ready
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_showing = false;
    AdScreen m_screen;
    bool m_bannerLoaded = false;
    bool m_bannerLoading = false;
    bool m_bannerVisible = false;
};

}  // namespace Engine::Platform
