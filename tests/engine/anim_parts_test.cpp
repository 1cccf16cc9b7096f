// PartAnimation: keyframed parts relative to their rest pose, one-shot and looping clips, the
// completion event, alpha through a CanvasGroup, and playing on while the time scale is 0.
#include <gtest/gtest.h>

#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/PartAnimation.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"

namespace {

using namespace Engine;

// Plays keyframed clips on a small object tree and checks the poses, the completion event and the
// curve sampling behind them. The fixture nests Wing under Body under a root and registers a
// one-shot and a looping clip. The fixture's tests start a clip with Play and move time on through
// the scope's frames. The scope is declared first, so it exists before the objects are created and
// is destroyed after the other members. Curve sampling needs none of this, as it depends only on a
// track and a time.
class PartAnimationTest : public ::testing::Test {
protected:
    HeadlessScope scope;
    GameObject* root = GameObject::Create("Title");
    GameObject* wing = GameObject::Create("Wing", GameObject::Create("Body", root));
    PartAnimation* anim = root->AddComponent<PartAnimation>();

    void SetUp() override {
        wing->transform()->localPosition = {100, 50};
        // An empty part name addresses the object holding the animation, here root. The alpha
        // track ends at 0.25 s, but the clip lasts until its longest tracks end at 0.5 s.
        anim->AddClip({.name = "burst",
                       .tracks = {{.part = "Wing", .channel = AnimChannel::PosX, .keys = {{0, -200}, {0.5f, 0}}},
                                  {.part = "", .channel = AnimChannel::Scale, .keys = {{0, 2}, {0.5f, 1}}},
                                  {.part = "Wing", .channel = AnimChannel::Alpha, .keys = {{0, 0}, {0.25f, 1}}}}});
        anim->AddClip({.name = "spin",
                       .loop = true,
                       .tracks = {{.part = "Body", .channel = AnimChannel::Rotation, .keys = {{0, 0}, {1, 360}}}}});
    }
};

TEST_F(PartAnimationTest, OneShotClipMovesPartsFromTheirRestPoseAndCompletes) {
    std::vector<std::string> done;
    anim->onComplete.Add([&](const std::string& clip) { done.push_back(clip); });
    ASSERT_TRUE(anim->Play("burst"));
    // No frame has run yet: Play itself applies the pose at time 0.
    EXPECT_FLOAT_EQ(wing->transform()->localPosition.x, -100);  // rest 100, offset -200
    EXPECT_FLOAT_EQ(wing->transform()->localPosition.y, 50);
    EXPECT_FLOAT_EQ(root->transform()->localScale.x, 2);
    // SetUp adds no CanvasGroup to the wing, so playing the alpha track has to supply one.
    const CanvasGroup* group = wing->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    scope.RunFrames(15, 60);  // 0.25 s
    // Halfway through the 0.5 s track the offset is -100, which cancels the rest position of 100.
    EXPECT_NEAR(wing->transform()->localPosition.x, 0, 1.0f);
    EXPECT_NEAR(group->alpha, 1, 0.01f);
    EXPECT_TRUE(done.empty());
    scope.RunFrames(20, 60);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_FLOAT_EQ(wing->transform()->localPosition.x, 100);  // back at rest
    EXPECT_FLOAT_EQ(root->transform()->localScale.x, 1);
    EXPECT_EQ(done, std::vector<std::string>{"burst"});
    // Playing again starts from the same rest pose, not from where the last play ended.
    anim->Play("burst");
    EXPECT_FLOAT_EQ(wing->transform()->localPosition.x, -100);
    EXPECT_FALSE(anim->Play("missing"));
}

TEST_F(PartAnimationTest, LoopingClipWrapsAndNeverCompletes) {
    int done = 0;
    anim->onComplete.Add([&](const std::string&) { ++done; });
    anim->Play("spin");
    scope.RunFrames(75, 60);  // 1.25 s
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_NEAR(anim->Time(), 0.25f, 0.02f);
    // 1.25 s wraps to 0.25 s, and a quarter of 360 degrees is 90.
    EXPECT_NEAR(root->transform()->Find("Body")->localRotation, 90, 2.0f);
    EXPECT_EQ(done, 0);
}

TEST_F(PartAnimationTest, UnscaledClipPlaysWhileTheGameIsPaused) {
    // The scaled pass leaves its clip unfinished, so the second pass also restarts a clip that is
    // still playing.
    for (const bool unscaled : {false, true}) {
        anim->unscaledTime = unscaled;
        anim->Play("burst");
        Time::SetTimeScale(0);
        scope.RunFrames(60, 60);
        Time::SetTimeScale(1);
        EXPECT_EQ(anim->IsPlaying(), !unscaled) << (unscaled ? "unscaled" : "scaled");
    }
}

TEST(PartAnimationCurve, KeysWithEasesAndHolds) {
    AnimTrack t{.part = "",
                .channel = AnimChannel::PosX,
                .keys = {{0.5f, 10}, {1.5f, 30}, {2.5f, 30, Ease::OutQuad}, {3.0f, 0, Ease::InQuad}}};
    EXPECT_FLOAT_EQ(PartAnimation::Evaluate(t, 0), 10);  // before the first key
    EXPECT_FLOAT_EQ(PartAnimation::Evaluate(t, 1.0f), 20);
    EXPECT_FLOAT_EQ(PartAnimation::Evaluate(t, 2.0f), 30);
    // The ease comes from the key a segment leads to: InQuad at 0.5 gives 0.25, hence 22.5. The
    // OutQuad of the key at 2.5 would give 7.5.
    EXPECT_FLOAT_EQ(PartAnimation::Evaluate(t, 2.75f), 30 - 30 * 0.25f);  // InQuad at 0.5
    EXPECT_FLOAT_EQ(PartAnimation::Evaluate(t, 9), 0);                    // after the last
    EXPECT_FLOAT_EQ(PartAnimation::Evaluate(AnimTrack{}, 1), 0);
}

}  // namespace
