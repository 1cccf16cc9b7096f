// Snake views: drawing order, following and scale, the glare, names, the trail, the bubble.
#include "Engine/Particles.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Text.h"
#include "ViewTestSupport.h"
#include "view/GameCamera.h"
#include "view/ShowName.h"
#include "view/VInvincible.h"
#include "view/VSnakeHeadInk.h"
#include "view/VSnakeNodeGlare.h"

namespace ViewTest {
namespace {

using View::VSnakeNode;

// A multiplayer arena: no computer snakes and no off-screen removal, so the snakes a test
// places stay until it releases them.
class SnakeViewTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The base setup has to come first. Every test body then starts inside a running
        // EndlessPVP game and only needs to place its snakes.
        StartGame(Data::GameMode::EndlessPVP);
    }
};

TEST_F(SnakeViewTest, HeadDrawsOverEveryBodyNodeAndTheTailUnderAll) {
    SnakePlayer* s = Place(2, {1500, 1000}, 200);
    int keyNodes = 0;
    // Both extremes start at the wrong end so that the first body node replaces them. If no body
    // node were visited they would keep these values and still pass the two bounds at the end,
    // which is why the test also demands more than three key nodes.
    int lowestBody = VSnakeNode::HEAD_ORDER, highestBody = 0;
    s->ForEachKeyNode([&](SnakeNode* n) {
        auto* v = ViewOf<VSnakeNode>(n);
        // An ASSERT inside the lambda leaves only the call for this node, not the whole test.
        ASSERT_NE(v, nullptr);
        ASSERT_NE(v->m_renderer, nullptr);
        ++keyNodes;
        const int order = v->m_renderer->sortingOrder;
        if (n->IsHead()) EXPECT_EQ(order, 10000);
        else if (n->IsTail()) EXPECT_EQ(order, 0);
        else {
            // The order falls by one per node index, so node 6 draws at 9994 and node 12 at 9988:
            // where the body crosses itself, the part nearer the head is on top. Indices must stay
            // below 10000 to keep the body above the tail's 0.
            EXPECT_EQ(order, 10000 - n->Index());
            lowestBody = std::min(lowestBody, order);
            highestBody = std::max(highestBody, order);
        }
    });
    EXPECT_GT(keyNodes, 3);
    EXPECT_LT(highestBody, 10000);
    EXPECT_GT(lowestBody, 0);
}

TEST_F(SnakeViewTest, NodeViewsShowTheLastStepAtTheSnakesViewScale) {
    SnakePlayer* s = Place(2, {1500, 1000});
    auto* head = ViewOf<VSnakeNode>(s->Head());
    ASSERT_NE(head, nullptr);
    // The test has run no step or frame of its own yet, so the view must already have its scale
    // and place from when it was made.
    EXPECT_FLOAT_EQ(head->transform()->localScale.x, 0.4f);
    EXPECT_EQ(head->transform()->localPosition, ViewPoint({1500, 1000}));

    // The new scale is set before the steps because a view takes it over only when its node has
    // moved. Five steps followed by a single frame show that the view lands on the latest
    // position, not on one in between.
    s->SnakeData().m_viewScale = 0.7f;
    Step(5);
    Frames(1);
    s->ForEachKeyNode([&](SnakeNode* n) {
        auto* v = ViewOf<VSnakeNode>(n);
        ASSERT_NE(v, nullptr);
        const Engine::Vector2 p = ViewPoint(n->Position());
        EXPECT_NEAR(v->transform()->position().x, p.x, 1e-3f);
        EXPECT_NEAR(v->transform()->position().y, p.y, 1e-3f);
    });
    EXPECT_FLOAT_EQ(head->transform()->localScale.x, 0.7f);
    EXPECT_NEAR(head->transform()->rotation(), s->Head()->Heading(), 1e-3f);

    // A node that has not moved keeps its scale and turn.
    s->SetMoveSpeed(0);
    Step(1);
    Frames(1);
    // The step and frame at speed 0 have already brought the view up to date, so this change of
    // scale is the only thing left to pick up. The view staying at 0.7 while the data says 0.9
    // shows that a resting node is not refreshed.
    s->SnakeData().m_viewScale = 0.9f;
    Frames(1);
    EXPECT_FLOAT_EQ(head->transform()->localScale.x, 0.7f);
}

TEST_F(SnakeViewTest, ANodeViewForAnythingElseStaysUnbound) {
    struct Probe : Entity::Factory::EntityObject {
        std::string_view GetRecycleType() const override { return "Test.Probe"; }
    } probe;
    // The path asks for a node view but the entity is no snake node. The view is still made, with
    // no entity bound, and frames must leave it where it is.
    auto* v = dynamic_cast<VSnakeNode*>(View::ViewFactory::CreateView("snake/3/body0", "snake/0/node", &probe));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_entity, nullptr);
    const Engine::Vector2 before = v->transform()->position();
    Frames(2);
    EXPECT_EQ(v->transform()->position(), before);
    // The probe is a local object, so its view is released before the probe goes out of scope.
    View::ViewFactory::ReleaseView(&probe);
}

TEST_F(SnakeViewTest, TheGlareRunsAlongTheBodyOnlyWhileSpeedingUp) {
    SnakePlayer* s = Place(2, {1500, 1000}, 400);
    s->InputVKey(Data::GameVKey::SpeedUp, 6);
    for (int round = 0; round < 3; ++round) {
        Step(1);
        Frames(1);
        int lit = 0, bodies = 0;
        s->ForEachKeyNode([&](SnakeNode* n) {
            auto* g = ViewOf<View::VSnakeNodeGlare>(n);
            // Key nodes without a glare view are skipped, so only those that have one are counted.
            if (!g) return;
            ++bodies;
            const Data::SnakeData& d = s->SnakeData();
            // The expected value comes from the same rule the view uses, fed with the current
            // frame index and the snake's present length. This checks that the view follows the
            // rule; the rule's own numbers are pinned in the GlareRule test.
            const bool want =
                View::VSnakeNodeGlare::GlareLit(gm.Context()->currentFrameIndex, d.length, n->Index(), d.keyStep);
            EXPECT_EQ(g->speedupEffect->activeSelf(), want) << "node " << n->Index();
            lit += want;
        });
        // One key node in fourteen is lit, so with more than fourteen of them at least one must be
        // lit whatever the frame.
        EXPECT_GT(bodies, 14);
        EXPECT_GE(lit, 1);
    }
    s->InputVKey(Data::GameVKey::SpeedUp, 3);
    // No step runs here: one frame alone must put out every glare.
    Frames(1);
    s->ForEachKeyNode([&](SnakeNode* n) {
        if (auto* g = ViewOf<View::VSnakeNodeGlare>(n)) {
            EXPECT_FALSE(g->speedupEffect->activeSelf());
        }
    });
}

TEST(GlareRule, OneKeyNodeInFourteenMovingOnePerStep) {
    // length 84, key step 6: key nodes 6..84; the lit one moves one key node per frame.
    auto litAt = [](int frame) {
        std::vector<int> lit;
        for (int index = 6; index <= 84; index += 6)
            if (View::VSnakeNodeGlare::GlareLit(frame, 84, index, 6)) lit.push_back(index);
        return lit;
    };
    // Frame 0 lights the last node, frame 1 wraps round to the first, and from there each frame
    // moves on by one key step: frame 13 gives 13 * 6 = 78.
    EXPECT_EQ(litAt(0), std::vector<int>{84});
    EXPECT_EQ(litAt(1), std::vector<int>{6});
    EXPECT_EQ(litAt(2), std::vector<int>{12});
    EXPECT_EQ(litAt(13), std::vector<int>{78});
    // A shorter body (key nodes 6..60) has frames with no lit node at all.
    for (int index = 6; index <= 60; index += 6) EXPECT_FALSE(View::VSnakeNodeGlare::GlareLit(2, 60, index, 6));
}

TEST_F(SnakeViewTest, NamesShowAboveOtherSnakesUprightButNeverForTheUser) {
    SnakePlayer* me = Place(1, {1000, 1000});
    SnakePlayer* other = Place(2, {2000, 1000});
    Frames(2);
    auto* myName = me->Head() ? ViewOf<VSnakeNode>(me->Head())->GetComponent<View::showName>() : nullptr;
    auto* theirName = ViewOf<VSnakeNode>(other->Head())->GetComponent<View::showName>();
    ASSERT_NE(myName, nullptr);
    ASSERT_NE(theirName, nullptr);
    EXPECT_FALSE(myName->nametxt->isActiveAndEnabled());
    ASSERT_TRUE(theirName->nametxt->isActiveAndEnabled());
    EXPECT_EQ(theirName->nametxt->text(), "Snake2");

    // The head has to be turned first, because a label above an unturned head would look upright
    // even if it rotated with it.
    other->setDirection({1, 0});
    Step(10);
    Frames(1);
    const Engine::Transform* head = theirName->transform();
    EXPECT_NE(std::fabs(head->rotation()), 0.0f);
    const Engine::Transform* label = theirName->nametxt->canvas()->transform();
    EXPECT_NEAR(label->rotation(), 0.0f, 1e-3f);
    // The same x as the head means the label's offset is not turned with the head either: it stays
    // straight above.
    EXPECT_NEAR(label->position().x, head->position().x, 1e-3f);
    EXPECT_GT(label->position().y, head->position().y);
}

// In a multiplayer game this computer's player may be any id: its snake is the unnamed one.
TEST_F(SnakeViewTest, TheUnnamedSnakeIsThisComputersPlayersNotPlayerOnes) {
    View::GameCamera::FocusPlayerId = 2;
    SnakePlayer* first = Place(1, {1000, 1000});
    SnakePlayer* mine = Place(2, {2000, 1000});
    Frames(2);
    auto* firstName = ViewOf<VSnakeNode>(first->Head())->GetComponent<View::showName>();
    auto* myName = ViewOf<VSnakeNode>(mine->Head())->GetComponent<View::showName>();
    // The focus is static and would outlast this test, so it is put back before the ASSERTs, which
    // can leave the test early. No frame runs afterwards, so the labels still show the state for
    // player 2.
    View::GameCamera::FocusPlayerId = 1;
    ASSERT_NE(firstName, nullptr);
    ASSERT_NE(myName, nullptr);
    EXPECT_TRUE(firstName->nametxt->isActiveAndEnabled());
    EXPECT_FALSE(myName->nametxt->isActiveAndEnabled());
}

TEST_F(SnakeViewTest, AReusedHeadShowsItsNewSnakesName) {
    SnakePlayer* other = Place(2, {2000, 1000});
    Frames(1);
    // Kept only to compare addresses later; it is not dereferenced once the snake has been
    // released.
    const VSnakeNode* oldHead = ViewOf<VSnakeNode>(other->Head());
    gm.ReleasePlayer(2);
    Step(1);  // the entities go back to their pools
    SnakePlayer* next = Place(3, {1200, 800});
    Frames(2);
    auto* name = ViewOf<VSnakeNode>(next->Head())->GetComponent<View::showName>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(ViewOf<VSnakeNode>(next->Head()), oldHead);  // the pooled head came back
    EXPECT_EQ(name->nametxt->text(), "Snake3");
}

TEST_F(SnakeViewTest, TheHeadTrailLivesLongerForLongerSnakes) {
    SnakePlayer* small = Place(2, {1000, 1000}, 62);
    SnakePlayer* big = Place(3, {2000, 1000}, 600);
    Step(2);
    Frames(1);
    for (SnakePlayer* s : {small, big}) {
        auto* head = ViewOf<View::VSnakeHeadInk>(s->Head());
        ASSERT_NE(head, nullptr);
        ASSERT_NE(head->m_ps, nullptr);
        // The expected value uses the snake's current length, not the one given to Place. For
        // lengths of 62 and 600 it would be about 2.05 and 19.8.
        EXPECT_FLOAT_EQ(head->m_ps->startLifetimeMultiplier, static_cast<float>(s->SnakeData().length) * 0.033f);
    }
}

TEST_F(SnakeViewTest, TheBubbleSpansTheSnakeWhileItIsInvincible) {
    SnakePlayer* s = Place(2, {1500, 1000});
    View::VInvincible* bubble = View::ArenaViews::Instance().Invincible(*s);
    ASSERT_NE(bubble, nullptr);
    const Engine::Vector2 created = bubble->transform()->position();
    Frames(1);  // the picture is still loading: the bubble stays where it was made
    EXPECT_EQ(bubble->transform()->position(), created);
    EXPECT_FLOAT_EQ(bubble->width1, 1.0f);

    Step(20);
    Frames(2);
    // A width above 1 shows that the picture has arrived; the place and scale checks below mean
    // something only from then on.
    ASSERT_GT(bubble->width1, 1.0f);
    const Vec2 h = s->Head()->Position(), t = s->Tail()->Position();
    const Engine::Vector2 mid = ViewPoint((h + t) * 0.5f);
    EXPECT_NEAR(bubble->transform()->position().x, mid.x, 1e-3f);
    EXPECT_NEAR(bubble->transform()->position().y, mid.y, 1e-3f);
    // Twice the distance from head to tail, but at least four hit distances, so a curled-up snake
    // still gets a bubble. With a hit distance of 20, ends 100 apart give 200 and ends 10 apart
    // give 80.
    const float extent = std::max(2.0f * Vec2::Distance(h, t), 4.0f * s->HitDistance());
    // Dividing by the picture's unscaled width makes the drawn width equal the extent: 200 over a
    // width of 50 is a scale of 4.
    EXPECT_NEAR(bubble->transform()->localScale.x, extent / bubble->width1, 1e-4f);

    // The bubble goes away below, so a reference that can tell it is gone is taken now; the plain
    // pointer must not be used after that.
    const auto ref = bubble->gameObject()->GetRef();
    Step(90);  // past the two seconds of invincibility
    Frames(1);
    EXPECT_FALSE(s->Invincible());
    EXPECT_FALSE(ref);
    EXPECT_EQ(View::ArenaViews::Instance().Invincible(*s), nullptr);
}

}  // namespace
}  // namespace ViewTest
