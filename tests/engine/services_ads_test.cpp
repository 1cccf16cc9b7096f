// The offline ads stand-in: readiness, the sponsor screen's countdown and skip, and the
// outcomes finished / skipped / failed as the game's windows receive them.
#include <gtest/gtest.h>

#include "Engine/Platform/Ads.h"
#include "services_support.h"

using namespace Engine;
using namespace Engine::Platform;

namespace {

// Stands in for the screen and records what the service asks of it. The counters and the last
// screen let a test look at the countdown without drawing anything.
struct FakePresenter : IAdPresenter {
    bool refuse = false;
    int opened = 0, closed = 0, refreshed = 0;
    AdScreen last;
    bool bannerOpen = false;
    bool Open(const AdScreen& s) override {
        // Stored before the refusal, so a rejected screen can be inspected too; opened counts only
        // the accepted ones.
        last = s;
        if (refuse) return false;
        ++opened;
        return true;
    }
    void Refresh(const AdScreen& s) override {
        last = s;
        ++refreshed;
    }
    void Close() override { ++closed; }
    bool OpenBanner(BannerPosition, const std::string&) override { return bannerOpen = true; }
    void CloseBanner() override { bannerOpen = false; }
};

class AdsTest : public ::testing::Test {
public:  // the case tables' lambdas reach in
    void SetUp() override {
        MainThread::BindCurrentThread();
        // Tasks left over from an earlier test would otherwise run at this test's first Drain.
        MainThread::Clear();
        SponsorAdsConfig config;
        config.rewardedSeconds = 5;
        config.interstitialSeconds = 4;
        config.interstitialSkipAfter = 2;
        m_ads = std::make_unique<SponsorAds>(config);
        // The service and the test share the presenter, so the test can read the state that the
        // service leaves in it.
        m_ads->SetPresenter(m_presenter);
        // The handlers write into this fixture's lists, so the service must not outlive it;
        // TearDown destroys the service first.
        m_ads->onReady.Add([this](const std::string& p) { ready.push_back(p); });
        m_ads->onStart.Add([this](const std::string& p) { started.push_back(p); });
        m_ads->onError.Add([this](const std::string& m) { errors.push_back(m); });
        m_ads->onFinish.Add([this](const std::string& p, AdResult r) { finished.emplace_back(p, r); });
    }
    void TearDown() override {
        m_ads.reset();
        MainThread::Drain();  // posted tasks of a gone service do nothing
        MainThread::Clear();
    }
    // Drains the posted readiness events and then forgets them, so that a test sees only what
    // becomes ready after this point.
    void Initialized() {
        m_ads->Initialize("3721946", false);
        MainThread::Drain();
        ready.clear();
    }
    // Advances the sponsor screen like frames of 1/60 s.
    void Run(float seconds) {
        // Rounds to whole frames: 1.1 seconds become 66. Plain truncation could lose a frame when
        // the product falls just below a whole number.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) m_ads->Update(1.0f / 60);
    }

    std::shared_ptr<FakePresenter> m_presenter = std::make_shared<FakePresenter>();
    std::unique_ptr<SponsorAds> m_ads;
    std::vector<std::string> ready, started, errors;
    std::vector<std::pair<std::string, AdResult>> finished;
};

TEST_F(AdsTest, PlacementsBecomeReadyOneFrameAfterInitialisation) {
    EXPECT_FALSE(m_ads->IsReady("rewardedVideo"));
    m_ads->Initialize("3721946", false);
    // Initialize only posts the change; nothing is ready until the main thread's queue runs.
    EXPECT_FALSE(m_ads->IsReady("rewardedVideo"));
    EXPECT_TRUE(ready.empty());
    MainThread::Drain();
    EXPECT_TRUE(m_ads->IsInitialized());
    EXPECT_TRUE(m_ads->IsReady("rewardedVideo"));
    EXPECT_TRUE(m_ads->IsReady("video"));
    EXPECT_EQ(ready, (std::vector<std::string>{"rewardedVideo", "video"}));
}

TEST_F(AdsTest, ARewardedVideoWatchedToTheEndFinishes) {
    Initialized();
    m_ads->Show("rewardedVideo");
    EXPECT_EQ(started, (std::vector<std::string>{"rewardedVideo"}));
    EXPECT_TRUE(m_ads->showing());
    EXPECT_FALSE(m_ads->IsReady("rewardedVideo"));  // not while it shows
    EXPECT_TRUE(m_presenter->last.rewarded);
    EXPECT_EQ(m_presenter->last.duration, 5);
    Run(2.5f);
    EXPECT_NEAR(m_presenter->last.secondsLeft, 2.5f, 0.05f);
    EXPECT_TRUE(finished.empty());
    // Together with the first 2.5 seconds this makes 5.1, just past the duration of 5.
    Run(2.6f);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_pair(std::string("rewardedVideo"), AdResult::Finished));
    EXPECT_EQ(m_presenter->closed, 1);
    EXPECT_FALSE(m_ads->showing());
    EXPECT_TRUE(ready.empty());  // ready again on the next frame, as a network reloads
    MainThread::Drain();
    EXPECT_EQ(ready, (std::vector<std::string>{"rewardedVideo"}));
}

TEST_F(AdsTest, SkippingARewardedVideoSkipsAndPaysNothing) {
    Initialized();
    m_ads->Show("rewardedVideo");
    Run(1);
    // A rewarded video offers its skip after one second; the delay of 2 seconds in the config
    // applies to the interstitial.
    EXPECT_TRUE(m_presenter->last.canSkip);
    m_ads->Skip();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].second, AdResult::Skipped);
    Run(10);  // the closed screen counts down no further
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AdsTest, AnInterstitialOffersSkipOnlyAfterItsDelay) {
    Initialized();
    m_ads->Show("video");
    EXPECT_FALSE(m_presenter->last.rewarded);
    EXPECT_FALSE(m_presenter->last.canSkip);
    Run(1);
    m_ads->Skip();  // too early: ignored
    EXPECT_TRUE(finished.empty());
    // 2.1 seconds in all, just past the delay of 2.
    Run(1.1f);
    EXPECT_TRUE(m_presenter->last.canSkip);
    m_ads->Skip();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_pair(std::string("video"), AdResult::Skipped));
}

TEST_F(AdsTest, AnAdThatCannotBeShownFailsOnTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(AdsTest&)> arrange;
    };
    const Case cases[] = {
        {"not initialised", [](AdsTest&) {}},
        {"no sponsor available",
         [](AdsTest& t) {
             // Set before Initialize, so the service has no sponsor from the start.
             t.m_ads->SetAvailable(false);
             t.Initialized();
         }},
        {"the screen refuses",
         [](AdsTest& t) {
             t.Initialized();
             t.m_presenter->refuse = true;
         }},
        {"no screen",
         [](AdsTest& t) {
             t.Initialized();
             t.m_ads->SetPresenter(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp once; calling it again gives each row a new service.
        // TearDown ends the row and runs once more after the test, when it finds an empty pointer
        // and an empty queue.
        SetUp();
        c.arrange(*this);
        VermioTest::LogCapture log;
        m_ads->Show("rewardedVideo");
        // Show does not report the failure itself. The result is posted, so a caller hears of it
        // only after Show has returned.
        EXPECT_TRUE(finished.empty());
        MainThread::Drain();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].second, AdResult::Failed);
        EXPECT_FALSE(errors.empty());
        // A failed ad must not announce a start, while an error and a warning are both expected.
        EXPECT_TRUE(started.empty());
        EXPECT_TRUE(log.Contains("cannot show", LogLevel::Warning));
        TearDown();
        // A refusing presenter would stay that way, and the next SetUp hands this member to the
        // new service. The lists are emptied because they belong to the fixture, not to the
        // service.
        m_presenter = std::make_shared<FakePresenter>();
        ready.clear(), started.clear(), errors.clear(), finished.clear();
    }
}

TEST_F(AdsTest, ASecondShowWhileOneRunsFailsAndLeavesTheFirstRunning) {
    Initialized();
    m_ads->Show("rewardedVideo");
    m_ads->Show("video");
    MainThread::Drain();
    ASSERT_EQ(finished.size(), 1u);
    // Only the second placement fails. Results carry the placement name, so a listener can tell it
    // from the ad still running.
    EXPECT_EQ(finished[0], std::make_pair(std::string("video"), AdResult::Failed));
    EXPECT_TRUE(m_ads->showing());
    // Longer than the 5 seconds of the first ad, which must run to its normal end despite the
    // rejected call.
    Run(6);
    EXPECT_EQ(finished.back(), std::make_pair(std::string("rewardedVideo"), AdResult::Finished));
}

TEST_F(AdsTest, BannerLoadsShowsAndHides) {
    Initialized();
    m_ads->ShowBanner(BannerPosition::BottomCenter);  // not loaded: nothing shows
    EXPECT_FALSE(m_presenter->bannerOpen);
    m_ads->LoadBanner("banner");
    EXPECT_FALSE(m_ads->IsBannerLoaded());
    // Loading also completes through the main thread's queue, so the banner counts as loaded only
    // after a Drain.
    MainThread::Drain();
    EXPECT_TRUE(m_ads->IsBannerLoaded());
    m_ads->ShowBanner(BannerPosition::BottomCenter);
    EXPECT_TRUE(m_presenter->bannerOpen);
    EXPECT_TRUE(m_ads->bannerVisible());
    // Passing true unloads the banner as well as hiding it, so it has to be loaded again before it
    // can be shown.
    m_ads->HideBanner(true);
    EXPECT_FALSE(m_presenter->bannerOpen);
    EXPECT_FALSE(m_ads->IsBannerLoaded());
}

}  // namespace
