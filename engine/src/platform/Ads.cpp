/*
 * Simulates an ad service with timed sponsor screens drawn by a presenter. Initialize announces
 * the known placements, Show opens a screen, Update counts it down, and End closes it and reports
 * the result. Readiness, errors and failed shows are delivered through MainThread::Post, whereas
 * onStart and the result of a screen that opened are called directly. Posted tasks share the
 * m_alive flag, which tells them whether the object still exists. Banners follow their own path of
 * load, show and hide.
 */
#include "Engine/Platform/Ads.h"

#include <algorithm>
#include <cctype>

#include "Engine/Log.h"
#include "Engine/MainThread.h"
#include "Engine/Settings.h"

namespace Engine::Platform {
namespace {

constexpr const char* kTag = "Ads: ";

// Zero and negative settings count as unset and give the fallback, so a screen can't end up with
// no duration through them.
float PositiveSetting(const char* key, float fallback) {
    const int value = Settings::GetInt(key, static_cast<int>(fallback));
    return value > 0 ? static_cast<float>(value) : fallback;
}

}  // namespace

const char* ToString(AdResult result) {
    switch (result) {
        case AdResult::Finished: return "finished";
        case AdResult::Skipped: return "skipped";
        case AdResult::Failed: return "failed";
    }
    // Reached only by a value outside the enum.
    return "failed";
}

SponsorAdsConfig SponsorAdsConfig::FromSettings() {
    SponsorAdsConfig c;
    c.rewardedSeconds = PositiveSetting("adsRewardedSeconds", c.rewardedSeconds);
    c.interstitialSeconds = PositiveSetting("adsInterstitialSeconds", c.interstitialSeconds);
    // Zero is allowed here, unlike for the durations: it makes an interstitial skippable at once.
    c.interstitialSkipAfter =
        std::max(0, Settings::GetInt("adsSkipAfterSeconds", static_cast<int>(c.interstitialSkipAfter)));
    c.available = Settings::GetBool("adsAvailable", c.available);
    c.sponsorText = Settings::GetString("adsSponsorText", c.sponsorText);
    return c;
}

// These two ids are announced even if never shown; Show adds others as they are used.
SponsorAds::SponsorAds(SponsorAdsConfig config) : m_config(std::move(config)) {
    m_known.insert("rewardedVideo");
    m_known.insert("video");
}

// Clears the shared flag first, so tasks still queued return before touching the dead object. An
// ad on screen is closed without an onFinish call.
SponsorAds::~SponsorAds() {
    *m_alive = false;
    if (m_presenter) {
        if (m_showing) m_presenter->Close();
        if (m_bannerVisible) m_presenter->CloseBanner();
    }
}

void SponsorAds::Initialize(std::string_view gameId, bool testMode) {
    if (m_initialized || m_initializing) return;
    Log::Info(std::string(kTag) + "offline sponsor screens for game \"" + std::string(gameId) + "\"" +
              (testMode ? " (test mode)" : ""));
    // Covers the time until the posted task runs, so a second Initialize in between is ignored.
    m_initializing = true;
    // A network answers later; so does the stand-in, so that callers see the same order.
    MainThread::Post([this, alive = m_alive] {
        if (!*alive) return;
        m_initializing = false;
        m_initialized = true;
        if (!m_config.available) {
            if (onError) onError("no sponsor is available");
            return;
        }
        // Copied because onReady may call Show, which inserts into m_known while this loop would
        // be walking it.
        const std::vector<std::string> placements(m_known.begin(), m_known.end());
        for (const std::string& p : placements)
            if (onReady) onReady(p);
    });
}

// Any non-empty id will do, known or not, but nothing is ready while an ad is showing.
bool SponsorAds::IsReady(std::string_view placementId) const {
    return m_initialized && m_config.available && !m_showing && !placementId.empty();
}

// Decided by the id alone, in any letter case: "rewardedVideo" is rewarded, "video" is not.
bool SponsorAds::IsRewarded(std::string_view placementId) const {
    std::string lower(placementId);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("rewarded") != std::string::npos;
}

void SponsorAds::Show(std::string_view placementId) {
    const std::string placement(placementId);
    if (!placement.empty()) m_known.insert(placement);
    // Reports a failure later, not inside Show: onError first, then onFinish with Failed, so a
    // caller waiting for the end still gets one.
    auto fail = [this, placement](std::string why) {
        Log::Warning(std::string(kTag) + "cannot show \"" + placement + "\": " + why);
        MainThread::Post([this, alive = m_alive, placement, why] {
            if (!*alive) return;
            if (onError) onError(why);
            if (onFinish) onFinish(placement, AdResult::Failed);
        });
    };
    // Must come before m_screen is reset, or a refused call would overwrite the ad now showing.
    if (!IsReady(placement)) return fail(m_showing ? "another ad is showing" : "not ready");
    const bool rewarded = IsRewarded(placement);
    m_screen = AdScreen{};
    m_screen.placementId = placement;
    m_screen.rewarded = rewarded;
    m_screen.duration = rewarded ? m_config.rewardedSeconds : m_config.interstitialSeconds;
    m_screen.secondsLeft = m_screen.duration;
    // A rewarded screen can be skipped from the start, but then ends as Skipped instead of
    // Finished.
    m_screen.canSkip = rewarded || m_config.interstitialSkipAfter <= 0;
    m_screen.sponsorText = m_config.sponsorText;
    if (!m_presenter) return fail("no screen to show it on");
    // IsReady already answers false while Open runs; a refusal takes the flag back.
    m_showing = true;
    if (!m_presenter->Open(m_screen)) {
        m_showing = false;
        return fail("the sponsor screen did not open");
    }
    if (onStart) onStart(placement);
}

void SponsorAds::Update(float unscaledDeltaTime) {
    // The negated test also turns away NaN, along with zero and negative steps.
    if (!m_showing || !(unscaledDeltaTime > 0)) return;
    m_screen.secondsLeft = std::max(0.0f, m_screen.secondsLeft - unscaledDeltaTime);
    // With a duration of 15 and a skip delay of 5, skipping opens once secondsLeft is down to 10.
    if (!m_screen.rewarded && m_screen.duration - m_screen.secondsLeft >= m_config.interstitialSkipAfter)
        m_screen.canSkip = true;
    if (m_screen.secondsLeft <= 0) {
        End(AdResult::Finished);
        return;
    }
    if (m_presenter) m_presenter->Refresh(m_screen);
}

void SponsorAds::Skip() {
    if (m_showing && m_screen.canSkip) End(AdResult::Skipped);
}

// The flag drops before the callbacks, so onFinish may start the next ad. The id is copied because
// such a Show overwrites m_screen.
void SponsorAds::End(AdResult result) {
    m_showing = false;
    const std::string placement = m_screen.placementId;
    if (m_presenter) m_presenter->Close();
    Log::Info(std::string(kTag) + "\"" + placement + "\" " + ToString(result));
    if (onFinish) onFinish(placement, result);
    AnnounceReady(placement);
}

void SponsorAds::AnnounceReady(std::string placementId) {
    MainThread::Post([this, alive = m_alive, placementId = std::move(placementId)] {
        // Readiness is tested when the task runs, so nothing is announced if onFinish has already
        // opened another ad. *alive must be tested first.
        if (*alive && IsReady(placementId) && onReady) onReady(placementId);
    });
}

void SponsorAds::SetPresenter(std::shared_ptr<IAdPresenter> presenter) {
    if (m_presenter && m_presenter != presenter) {
        // Ends the ad while the old presenter is still set, so that End closes the right screen.
        if (m_showing) End(AdResult::Failed);  // its screen goes with it
        if (m_bannerVisible) m_presenter->CloseBanner();
        m_bannerVisible = false;
    }
    m_presenter = std::move(presenter);
}

void SponsorAds::SetAvailable(bool available) {
    const bool was = m_config.available;
    m_config.available = available;
    // Announces only on a change from off to on; before initialization the task in Initialize does
    // it.
    if (available && !was && m_initialized) {
        const std::vector<std::string> placements(m_known.begin(), m_known.end());
        for (const std::string& p : placements) AnnounceReady(p);
    }
}

void SponsorAds::LoadBanner(std::string_view placementId) {
    if (m_bannerLoaded || m_bannerLoading) return;
    m_bannerLoading = true;
    MainThread::Post([this, alive = m_alive, placement = std::string(placementId)] {
        if (!*alive) return;
        m_bannerLoading = false;
        // Tested when the task runs, not at the call. After a failure both flags are false, so
        // loading can be tried again.
        if (!m_initialized || !m_config.available) {
            if (onError) onError("banner \"" + placement + "\" has no sponsor");
            return;
        }
        m_bannerLoaded = true;
    });
}

void SponsorAds::ShowBanner(BannerPosition position) {
    if (!m_bannerLoaded || m_bannerVisible || !m_presenter) return;
    // Keeps the presenter's answer, so a banner that did not open can be tried again.
    m_bannerVisible = m_presenter->OpenBanner(position, m_config.sponsorText);
}

void SponsorAds::HideBanner(bool destroy) {
    if (m_bannerVisible && m_presenter) m_presenter->CloseBanner();
    m_bannerVisible = false;
    // Without destroy the banner stays loaded and can be shown again; with it, LoadBanner must
    // come first.
    if (destroy) m_bannerLoaded = false;
}

}  // namespace Engine::Platform
