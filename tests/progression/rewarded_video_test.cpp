// Rewarded-video routing: an outcome reaches only the button that asked for the video, for its
// own placement, while its window is open.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Engine/Button.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Platform/Ads.h"
#include "services/RewardedAdsButton.h"

namespace {

using namespace Vermio;
using Engine::Platform::AdResult;

// Show only records the placement and never ends a video; a test plays the ad service's part by
// calling onFinish or onReady itself.
struct FakeAds : Engine::Platform::IAdsService {
    // The std::less<> comparator lets count() take a string_view directly; with the default
    // comparator IsReady would not compile.
    std::set<std::string, std::less<>> ready;
    std::vector<std::string> shown;
    void Initialize(std::string_view, bool) override {}
    bool IsInitialized() const override { return true; }
    bool IsReady(std::string_view p) const override { return ready.count(p) != 0; }
    void Show(std::string_view p) override { shown.emplace_back(p); }
    void LoadBanner(std::string_view) override {}
    bool IsBannerLoaded() const override { return false; }
    void ShowBanner(Engine::Platform::BannerPosition) override {}
    void HideBanner(bool) override {}
};

// The recorded words match Engine::Platform::ToString(AdResult), so a test can compare heard with
// the text of the outcome it sent.
struct Window : Engine::Component, IRewardedVideoReceiver {
    std::vector<std::string> heard;
    void onAdsFinished() override { heard.push_back("finished"); }
    void onAdsSkipped() override { heard.push_back("skipped"); }
    void onAdsFailed() override { heard.push_back("failed"); }
};

class RewardedVideoTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine::HeadlessScope> scope;
    // Ownership moves to the platform in SetUp, so this pointer is only for reaching the fake and
    // must not be used after SetAds(nullptr).
    FakeAds* ads = nullptr;

    void SetUp() override {
        scope = std::make_unique<Engine::HeadlessScope>();
        auto fake = std::make_unique<FakeAds>();
        ads = fake.get();
        // Both placements are ready before any button starts. A test that needs an unready one
        // erases it before MakeWindow.
        ads->ready = {"rewardedVideo", "skinVideo"};
        Engine::Platform::SetAds(std::move(fake));
        // The pending request is reached through static calls and can outlive a fixture, so it is
        // cleared both here and in TearDown.
        RewardedVideo::Reset();
    }
    void TearDown() override {
        RewardedVideo::Reset();
        Engine::Platform::SetAds(nullptr);
        scope.reset();
    }
    struct Made {
        Window* window;
        RewardedAdsButton* button;
    };
    // Builds a window with its video button on a child object, so hiding or destroying the window
    // takes the button along. The placement and the receiver must be set before RunFrame, because
    // Start runs in that frame.
    Made MakeWindow(const std::string& name, const std::string& placement) {
        Engine::GameObject* w = Engine::GameObject::Create(name);
        auto* window = w->AddComponent<Window>();
        Engine::GameObject* b = Engine::GameObject::Create(name + "Video", w);
        b->AddComponent<Engine::Button>();
        auto* button = b->AddComponent<RewardedAdsButton>();
        button->myPlacementId = placement;
        button->actionObject = w->GetRef();
        scope->RunFrame();  // Start
        return {window, button};
    }
};

TEST_F(RewardedVideoTest, OutcomeReachesOnlyTheButtonThatAsked) {
    // Reborn, free gold and the skin chooser all have video buttons open at once; two share a
    // placement.
    Made reborn = MakeWindow("Reborn", "rewardedVideo");
    Made gold = MakeWindow("Gold", "rewardedVideo");
    Made skin = MakeWindow("Skin", "skinVideo");
    // Three rounds with the same buttons also show that a finished request leaves the asker able
    // to ask again.
    for (const AdResult result : {AdResult::Finished, AdResult::Skipped, AdResult::Failed}) {
        SCOPED_TRACE(Engine::Platform::ToString(result));
        // Only the asker's list is cleared; the other two must stay empty through all three
        // rounds.
        reborn.window->heard.clear();
        reborn.button->myButton->Press();
        // Stops here if nothing was asked for, since back() on an empty list is undefined.
        ASSERT_TRUE(RewardedVideo::Pending());
        EXPECT_EQ(ads->shown.back(), "rewardedVideo");
        ads->onFinish("rewardedVideo", result);
        EXPECT_EQ(reborn.window->heard, std::vector<std::string>{Engine::Platform::ToString(result)});
        EXPECT_TRUE(gold.window->heard.empty());
        EXPECT_TRUE(skin.window->heard.empty());
        EXPECT_FALSE(RewardedVideo::Pending());
    }
    // An outcome nobody asked for reaches nobody.
    ads->onFinish("rewardedVideo", AdResult::Finished);
    // Still the single entry from the Failed round, as the list was last cleared at the start of
    // that round.
    EXPECT_EQ(reborn.window->heard.size(), 1u);
    EXPECT_TRUE(gold.window->heard.empty());
}

TEST_F(RewardedVideoTest, OutcomeOfAnotherPlacementIsNotTheAskersOwn) {
    Made skin = MakeWindow("Skin", "skinVideo");
    skin.button->ShowRewardedVideo();
    ads->onFinish("rewardedVideo", AdResult::Finished);  // someone else's video
    EXPECT_TRUE(skin.window->heard.empty());
    // The foreign outcome does not use up the request, so the skin's own outcome can still arrive
    // below.
    EXPECT_TRUE(RewardedVideo::Pending());
    ads->onFinish("skinVideo", AdResult::Finished);
    EXPECT_EQ(skin.window->heard, std::vector<std::string>{"finished"});
}

TEST_F(RewardedVideoTest, OutcomeAfterTheWindowClosedIsDropped) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*close)(Engine::GameObject* window);
    };
    const Case cases[] = {
        {"hidden", [](Engine::GameObject* w) { w->SetActive(false); }},
        {"destroyed", [](Engine::GameObject* w) { Engine::GameObject::Destroy(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made settlement = MakeWindow("Settlement", "rewardedVideo");
        Made gold = MakeWindow("Gold", "rewardedVideo");
        settlement.button->ShowRewardedVideo();
        Window* heard = settlement.window;
        heard->heard.clear();
        c.close(settlement.window->gameObject());
        // The frame lets the close take effect before the outcome arrives.
        scope->RunFrame();
        ads->onFinish("rewardedVideo", AdResult::Finished);
        // After a destroy the Window may no longer exist, so its list is read only in the hidden
        // case.
        if (std::string(c.name) == "hidden") {
            EXPECT_TRUE(heard->heard.empty());
        }
        // Gold shares the placement and is still open, so it is the one an outcome matched by
        // placement alone would wrongly reach.
        EXPECT_TRUE(gold.window->heard.empty());
        EXPECT_FALSE(RewardedVideo::Pending());
        // The next video is asked for and answered normally.
        gold.button->ShowRewardedVideo();
        ads->onFinish("rewardedVideo", AdResult::Finished);
        EXPECT_EQ(gold.window->heard, std::vector<std::string>{"finished"});
        // Both windows are removed before the next round; in the destroyed case the settlement
        // window is already gone.
        Engine::GameObject::Destroy(gold.window->gameObject());
        if (std::string(c.name) == "hidden") Engine::GameObject::Destroy(settlement.window->gameObject());
        scope->RunFrame();
    }
}

TEST_F(RewardedVideoTest, ButtonFollowsReadinessAndOneVideoAtATime) {
    ads->ready.erase("skinVideo");
    Made skin = MakeWindow("Skin", "skinVideo");
    Made reborn = MakeWindow("Reborn", "rewardedVideo");
    EXPECT_FALSE(skin.button->myButton->interactable());
    EXPECT_TRUE(reborn.button->myButton->interactable());
    skin.button->ShowRewardedVideo();  // not ready: nothing shown
    EXPECT_TRUE(ads->shown.empty());
    ads->ready.insert("skinVideo");
    // Adding to the set changes only what IsReady answers; onReady is what tells the button, and
    // no frame runs before the check.
    ads->onReady("skinVideo");
    EXPECT_TRUE(skin.button->myButton->interactable());
    reborn.button->ShowRewardedVideo();
    skin.button->ShowRewardedVideo();  // the reborn video is still out
    // The skin placement is ready by now, so its request is refused only because another is
    // pending.
    EXPECT_EQ(ads->shown, std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(RewardedVideo::PendingPlacement(), "rewardedVideo");
}

}  // namespace
