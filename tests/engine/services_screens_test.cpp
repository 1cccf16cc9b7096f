// The stand-ins' screens in a headless engine: the sponsor screen counts down, offers skip,
// reports the outcome and goes away; the picture list offers the folder and delivers a choice.
#include <gtest/gtest.h>

#include "Engine/Button.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Platform/ImagePicker.h"
#include "Engine/Settings.h"
#include "Engine/Text.h"
#include "Engine/Time.h"
#include "services_support.h"

using namespace Engine;
using namespace Engine::Platform;

namespace {

// The ad service and the settings are shared by the whole process, so both are put back around
// every test. SetUp runs after the members are built and TearDown before they are destroyed, so
// the resets happen while the headless engine and the temporary folder still exist.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Short times keep the tests quick: 5 seconds for a rewarded ad, 4 for an interstitial,
        // and skip after 2. The seconds run in the tests below depend on these numbers.
        VermioTest::WriteFile(m_settings / "settings.json",
                              R"({"adsRewardedSeconds": 5, "adsInterstitialSeconds": 4, "adsSkipAfterSeconds": 2,
                                  "adsAvailable": true, "adsSponsorText": "Test sponsor"})");
        Settings::LoadFrom(m_settings / "settings.json", {});
        ResetServices();
    }
    void TearDown() override {
        ResetServices();
        // Empty paths drop the temporary file before its folder goes away.
        Settings::LoadFrom({}, {});
    }
    // False means that no active object has this name. The object must carry a Button, since the
    // component is used without a null check.
    bool Press(const char* name) {
        GameObject* go = GameObject::Find(name);
        if (!go) return false;
        go->GetComponent<Button>()->Press();
        return true;
    }

    VermioTest::TempDir m_settings;
    HeadlessScope m_scope;
    std::vector<std::pair<std::string, AdResult>> m_outcomes;
};

TEST_F(ScreensTest, TheSponsorScreenCountsDownAndFinishes) {
    Ads().onFinish.Add([this](const std::string& p, AdResult r) { m_outcomes.emplace_back(p, r); });
    Ads().Initialize("3721946", false);
    m_scope.RunFrame();
    ASSERT_TRUE(Ads().IsReady("rewardedVideo"));
    Ads().Show("rewardedVideo");
    ASSERT_NE(GameObject::Find("SponsorScreen"), nullptr);
    // 2.5 of the 5 seconds are left, and the countdown rounds up to show 3.
    m_scope.RunSeconds(2.5);
    const Text* count = GameObject::Find("SponsorScreen/Panel/Ring/Countdown")->GetComponent<Text>();
    EXPECT_EQ(count->text(), "3");
    EXPECT_TRUE(m_outcomes.empty());
    // Brings the total to 5.2 seconds, just past the end.
    m_scope.RunSeconds(2.7);
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_EQ(m_outcomes[0], std::make_pair(std::string("rewardedVideo"), AdResult::Finished));
    EXPECT_EQ(GameObject::Find("SponsorScreen"), nullptr);
    // The placement can be shown again after its outcome.
    EXPECT_TRUE(Ads().IsReady("rewardedVideo"));
}

TEST_F(ScreensTest, TheSkipButtonSkipsAndAppearsForInterstitialsAfterItsDelay) {
    Ads().onFinish.Add([this](const std::string& p, AdResult r) { m_outcomes.emplace_back(p, r); });
    Ads().Initialize("3721946", false);
    m_scope.RunFrame();
    Ads().Show("video");
    m_scope.RunFrame();
    EXPECT_EQ(GameObject::Find("SponsorSkip"), nullptr);  // inactive: not found
    // Just past the 2 second delay, and well before the 4 seconds at which the ad would finish by
    // itself.
    m_scope.RunSeconds(2.1);
    ASSERT_TRUE(Press("SponsorSkip"));
    m_scope.RunFrame();
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_EQ(m_outcomes[0], std::make_pair(std::string("video"), AdResult::Skipped));

    m_scope.RunFrame();
    Ads().Show("rewardedVideo");
    m_scope.RunFrame();
    ASSERT_TRUE(Press("SponsorSkip"));  // rewarded: offered at once, without the reward
    m_scope.RunFrame();
    EXPECT_EQ(m_outcomes.back(), std::make_pair(std::string("rewardedVideo"), AdResult::Skipped));
}

// With the time scale at 0 game time stands still, so the screen has to count in unscaled time.
TEST_F(ScreensTest, TheSponsorScreenRunsWhileTheGameIsPaused) {
    Ads().onFinish.Add([this](const std::string& p, AdResult r) { m_outcomes.emplace_back(p, r); });
    Ads().Initialize("3721946", false);
    m_scope.RunFrame();
    Time::SetTimeScale(0);
    Ads().Show("rewardedVideo");
    m_scope.RunSeconds(5.5);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and the
    // scale would stay 0 for later tests.
    Time::SetTimeScale(1);
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_EQ(m_outcomes[0].second, AdResult::Finished);
}

TEST_F(ScreensTest, ABannerShowsAtTheBottomAndGoes) {
    Ads().Initialize("3721946", false);
    Ads().LoadBanner("banner");
    m_scope.RunFrame();
    ASSERT_TRUE(Ads().IsBannerLoaded());
    Ads().ShowBanner(BannerPosition::BottomCenter);
    EXPECT_NE(GameObject::Find("SponsorBanner"), nullptr);
    Ads().HideBanner(true);
    // The banner is checked after a frame, not straight after the call that hides it.
    m_scope.RunFrame();
    EXPECT_EQ(GameObject::Find("SponsorBanner"), nullptr);
}

TEST_F(ScreensTest, ThePictureListDeliversTheChosenFileAndPages) {
    const auto photos = m_scope.dataDir() / "photos";
    // Ten files make two pages. The first page takes p0 to p7, so row index 1 of the second is 8 +
    // 1 = p9.
    for (int i = 0; i < 10; ++i)
        VermioTest::WriteFile(photos / ("p" + std::to_string(i) + ".png"), "picture " + std::to_string(i));
    // Two levels of optional: the outer one tells that the callback ran, the inner one whether it
    // brought a picture.
    std::optional<PickedImage> got;
    ImagePicker().Pick([&](PickedImage image) { got = std::move(image); });
    m_scope.RunFrame();
    ASSERT_NE(GameObject::Find("PicturePicker"), nullptr);
    // The first page has no way back, so the button is not found.
    EXPECT_EQ(GameObject::Find("PicturePrev"), nullptr);
    ASSERT_TRUE(Press("PictureNext"));
    m_scope.RunFrame();
    ASSERT_TRUE(Press("PictureRow1"));  // the second row of the second page: p9
    m_scope.RunFrames(2);
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(std::string((*got)->begin(), (*got)->end()), "picture 9");
    EXPECT_EQ(GameObject::Find("PicturePicker"), nullptr);

    // Cleared so that the check below can pass only if the second callback ran.
    got.reset();
    ImagePicker().Pick([&](PickedImage image) { got = std::move(image); });
    m_scope.RunFrame();
    ASSERT_TRUE(Press("PictureCancel"));
    m_scope.RunFrames(2);
    ASSERT_TRUE(got);
    // Cancelling still calls back, with no picture.
    EXPECT_FALSE(*got);
}

}  // namespace
