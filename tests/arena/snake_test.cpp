// The snake's own rules: steering, speed and boost cost, growth and shedding, key nodes and
// their changes, power-ups, hit tests and the border.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "ArenaTestSupport.h"

namespace {

using namespace ArenaTest;

// Puts snakes into an EndlessPVP game with seed 5 and checks their rules one at a time, calling
// the snake directly instead of playing whole matches. Most tests create a snake with Place, set
// its direction and advance it through Steer, feed it through hasEatFood, and then read its exp,
// node counts, hit distances and speed. The game object is shared by the snakes of a test, so food
// ids, the node lookup and the map regions are checked there as the other side of a snake's
// change. The last test needs no game: it compares the sorted set of pending steps with a
// std::set.
class SnakeTest : public ArenaFixture {
protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        StartGame(Data::GameMode::EndlessPVP, 5);
    }
    // Moves one step with `dir` as the wanted direction.
    void Steer(SnakePlayer* s, Vec2 dir) {
        // The wanted direction has to be set before the step runs, because EnterFrame turns and
        // moves by it in the same call.
        s->setDirection(dir);
        s->EnterFrame(++frame);
    }
    // Counts up across a whole test, also when several snakes are steered in turn, so the first
    // step is number 1 and no number is passed twice by Steer.
    int frame = 0;
};

// A wanted direction 15 degrees away takes two steps: the first turns by the full 10 degrees, the
// second finds only 5 left and takes over the wanted vector itself, which is why Same can hold
// instead of a near comparison.
TEST_F(SnakeTest, SteeringTurnsTenDegreesAStepAndSnaps) {
    SnakePlayer* s = Place(1, {1500, 1000});
    Steer(s, {1, 0});
    EXPECT_TRUE(s->MoveDirection().Same({1, 0}));  // from rest the direction is taken at once
    // The heading is the direction's angle less 90 degrees, so facing up is 0 and facing along +x
    // is 0 - 90 = -90.
    EXPECT_EQ(s->getHeadAngle(), -90.0f);
    EXPECT_TRUE(s->Position().Same({1503, 1000}));  // three one-unit shifts

    const Vec2 off15 = Vec2::Rotate({1, 0}, 15.0f);
    Steer(s, off15);
    EXPECT_NEAR(Vec2::Angle({1, 0}, s->MoveDirection()), 10.0f, 1e-3f);
    EXPECT_FALSE(s->MoveDirection().Same(off15));
    Steer(s, off15);
    EXPECT_TRUE(s->MoveDirection().Same(off15));  // 5 degrees left: snapped

    // Turning the other way rotates clockwise.
    const Vec2 down = Vec2::Rotate(off15, -50.0f);
    // The wanted direction now lies at 15 - 50 = -35 degrees. One step brings the snake from 15 to
    // 5 degrees, leaving 40, and the negative cross product shows that the turn went clockwise.
    Steer(s, down);
    EXPECT_NEAR(Vec2::Angle(s->MoveDirection(), down), 40.0f, 1e-3f);
    EXPECT_LT(Vec2::Cross(off15, s->MoveDirection()), 0.0f);
}

// At 10 degrees a step a reversal would need 18 steps, but an exactly opposite direction skips the
// gradual turn. The heading is -90 - 90 = -180 and is not wrapped round to +180.
TEST_F(SnakeTest, OppositeDirectionIsTakenAtOnce) {
    SnakePlayer* s = Place(1, {1500, 1000});
    Steer(s, {0, 1});
    Steer(s, {0, -1});
    EXPECT_TRUE(s->MoveDirection().Same({0, -1}));
    EXPECT_EQ(s->getHeadAngle(), -180.0f);
}

TEST_F(SnakeTest, ZeroInputKeepsTheLastWantedDirection) {
    SnakePlayer* s = Place(1, {1500, 1000});
    Steer(s, {1, 0});
    Steer(s, {0, 0});  // a released joystick keeps the snake going
    EXPECT_TRUE(s->MoveDirection().Same({1, 0}));
    EXPECT_TRUE(s->DestMoveDirection().Same({1, 0}));
}

TEST_F(SnakeTest, SpeedKeysAndSubSteps) {
    struct Case {
        float key;
        float expectedShifts;
        bool boosting;
    };
    // Both snakes start with 200 exp, well above the 50 at which a boost ends, so the second case
    // really runs at speed 6.
    const Case cases[] = {{3, 3, false}, {6, 6, true}};
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        SnakePlayer* s = Place(id++, {1000, 1000}, 200);
        Steer(s, {1, 0});
        // Measured after a first step, so that the direction is already settled and the difference
        // holds just the one step made after the key.
        const float x = s->Position().x;
        EXPECT_TRUE(s->DoVKey_Move(Data::GameVKey::SpeedUp, c.key));
        Steer(s, {1, 0});
        EXPECT_EQ(s->Position().x - x, c.expectedShifts);
        EXPECT_EQ(s->isSpeedUp(), c.boosting);
        EXPECT_EQ(s->SnakeData().isSpeedUp(), c.boosting);
    }
    SnakePlayer* s = gm.GetPlayer(10);
    // The result tells whether the key is a steering key at all, not whether its value was
    // accepted: a speed key with a refused value still returns true.
    EXPECT_FALSE(s->DoVKey_Move(Data::GameVKey::CreatePlayer, 0));  // not a steering key
}

// Keys come from peers and scripts: a speed other than the two speeds is ignored, direction
// components are clamped to [-1, 1] and a NaN component changes nothing.
TEST_F(SnakeTest, KeysOutsideTheirRangeAreIgnoredOrClamped) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct SpeedCase {
        float key;
        float speedAfter;  // from 6
    };
    // Each case starts from speed 6, so a refused key shows as 6 being kept and the accepted 3 as
    // a drop. The values 4 and 3.0001 show that a speed is neither rounded nor clamped to the
    // nearest allowed one.
    for (const SpeedCase c :
         {SpeedCase{3, 3}, SpeedCase{6, 6}, SpeedCase{1e6f, 6}, SpeedCase{inf, 6}, SpeedCase{nan, 6}, SpeedCase{-3, 6},
          SpeedCase{0, 6}, SpeedCase{9, 6}, SpeedCase{4, 6}, SpeedCase{3.0001f, 6}}) {
        SnakePlayer* s = Place(1, {1000, 1000}, 200);
        ASSERT_TRUE(s->DoVKey_Move(Data::GameVKey::SpeedUp, 6));
        EXPECT_TRUE(s->DoVKey_Move(Data::GameVKey::SpeedUp, c.key)) << c.key;
        EXPECT_EQ(s->MoveSpeed(), c.speedAfter) << c.key;
        const float x = s->Position().x;
        Steer(s, {1, 0});
        EXPECT_EQ(s->Position().x - x, c.speedAfter) << c.key;  // one-unit shifts, never more
        gm.ReleasePlayer(1);
    }
    struct MoveCase {
        float x, y;
        Vec2 wanted;  // from (0.5, -0.5)
    };
    // The two components are handled separately: with (NaN, 1e9) x keeps its earlier 0.5 while y
    // is clamped to 1. Infinity is clamped here, whereas as a speed it is ignored.
    for (const MoveCase c :
         {MoveCase{0.25f, -0.75f, {0.25f, -0.75f}}, MoveCase{2, -5, {1, -1}}, MoveCase{inf, -inf, {1, -1}},
          MoveCase{nan, nan, {0.5f, -0.5f}}, MoveCase{nan, 1e9f, {0.5f, 1}}}) {
        SnakePlayer* s = Place(1, {1000, 1000}, 200);
        s->DoVKey_Move(Data::GameVKey::MoveX, 0.5f);
        s->DoVKey_Move(Data::GameVKey::MoveY, -0.5f);
        EXPECT_TRUE(s->DoVKey_Move(Data::GameVKey::MoveX, c.x));
        EXPECT_TRUE(s->DoVKey_Move(Data::GameVKey::MoveY, c.y));
        EXPECT_TRUE(s->InputMoveDirection().Same(c.wanted)) << c.x << ", " << c.y;
        gm.ReleasePlayer(1);
    }
}

TEST_F(SnakeTest, BoostCostsOneNodePerOneAndAHalfSecondsAndEndsAtFifty) {
    // One exp above the limit of 50, so that the first node shed brings the snake exactly to the
    // point where the boost has to stop.
    SnakePlayer* s = Place(1, {1500, 1000}, 51);
    Steer(s, {1, 0});
    s->DoVKey_Move(Data::GameVKey::SpeedUp, 6);
    const int length = s->SnakeData().length;
    const std::uint64_t lastFood = gm.LastFoodId();
    int steps = 0;
    // The bound of 200 steps keeps the test from hanging if the boost never costs anything.
    while (s->getExp() == 51 && steps < 200) {
        Steer(s, {1, 0});
        ++steps;
    }
    // 0.02 added up in single precision reaches 1.5 at the 76th step.
    EXPECT_EQ(steps, 76);
    EXPECT_EQ(s->getExp(), 50);
    EXPECT_EQ(s->SnakeData().length, length - 1);
    // The id advanced by exactly one, so a single node was turned into food, and that food can be
    // looked up under the next id.
    ASSERT_EQ(gm.LastFoodId(), lastFood + 1);
    const NormalFood* shed = gm.getFoodByFoodId(lastFood + 1);
    EXPECT_EQ(shed->Type(), NormalFood::TYPE_NORMAL_FOOD);
    EXPECT_EQ(shed->Color(), s->TeamId());
    // The step that sheds the node does not end the boost. The exp of 50 takes effect in the
    // following step, which also sets the speed back to 3 and clears the boost timer.
    EXPECT_TRUE(s->isSpeedUp());
    Steer(s, {1, 0});  // exp 50: the boost ends by itself
    EXPECT_EQ(s->MoveSpeed(), 3.0f);
    EXPECT_FALSE(s->SnakeData().isSpeedUp());
    EXPECT_EQ(s->SpeedUpTime(), 0.0f);
}

TEST_F(SnakeTest, SpeedUpItemRaisesTheSpeedUntilTheNextKey) {
    SnakePlayer* s = Place(1, {1500, 1000}, 300);
    Steer(s, {1, 0});
    NormalFood* item = gm.AddFood({10, 10}, 1, NormalFood::TYPE_SPEEDUP_FOOD);
    s->hasEatFood(*item);
    EXPECT_FLOAT_EQ(s->speedCD(), 10.0f);
    Steer(s, {1, 0});
    EXPECT_EQ(s->MoveSpeed(), 4.0f);
    s->DoVKey_Move(Data::GameVKey::SpeedUp, 6);
    const float x = s->Position().x;
    Steer(s, {1, 0});
    // Speed 3 became 4 under the item, and key 6 becomes 9 while the item is still running. A
    // speed of 9 does not count as boosting, so it sheds no nodes.
    EXPECT_EQ(s->MoveSpeed(), 9.0f);
    EXPECT_EQ(s->Position().x - x, 9.0f);
    EXPECT_FALSE(s->isSpeedUp());
    // 600 steps of 0.02 s are 12 s, enough to outlast the item's 10 s.
    for (int i = 0; i < 600; ++i) Steer(s, {1, 0});
    EXPECT_EQ(s->speedCD(), 0.0f);
    EXPECT_EQ(s->MoveSpeed(), 9.0f);  // stays until a key sets the speed
    EXPECT_EQ(s->getExp(), 300);      // no boost cost at 9
}

TEST_F(SnakeTest, GrowthNeedsMoreExperienceThanOneNodeAndComesOverFrames) {
    // Has to be cleared before Place, so that the snake starts with length 0 and its body is built
    // by TickGrowth. nodesNum is the size aimed for and is 62 at once; length is what has been
    // built so far.
    Constants::loadingInit = false;
    SnakePlayer* s = Place(1, {1500, 1000}, 62);
    // The body itself grows over rendered frames: nothing at once, then 1, then 4 per frame.
    EXPECT_EQ(s->SnakeData().length, 0);
    EXPECT_EQ(s->SnakeData().nodesNum, 62);
    s->TickGrowth();
    EXPECT_EQ(s->SnakeData().length, 1);
    s->TickGrowth();
    EXPECT_EQ(s->SnakeData().length, 5);
    // After two ticks 57 nodes are missing, which takes 15 more ticks at 4 a frame. The remaining
    // ticks show that growth stops at the target.
    for (int i = 0; i < 20; ++i) s->TickGrowth();
    EXPECT_EQ(s->SnakeData().length, 62);
    EXPECT_EQ(s->GrowthJobs(), 0);

    NormalFood* food = gm.AddFood({10, 10}, 1, NormalFood::TYPE_NORMAL_FOOD);
    s->hasEatFood(*food);
    EXPECT_EQ(s->getExp(), 63);
    EXPECT_EQ(s->SnakeData().ExperienceNotToNodes, 1);
    EXPECT_EQ(s->GrowthJobs(), 0);  // 1 is not more than 1 exp per node
    // The second food raises the unspent experience to 2, which is more than the cost of one node,
    // so both points are turned into nodes together: 62 + 2 = 64.
    s->hasEatFood(*food);
    EXPECT_EQ(s->SnakeData().ExperienceNotToNodes, 0);
    EXPECT_EQ(s->SnakeData().nodesNum, 64);
    s->TickGrowth();
    s->TickGrowth();
    EXPECT_EQ(s->SnakeData().length, 64);
}

TEST_F(SnakeTest, MultiplierAndPowerUpsOfTheUser) {
    SnakePlayer* s = Place(1, {1500, 1000}, 100);
    UseViews();
    float magnet = 0, mul = 0, magnifier = 0, speed = 0;
    gm.onMagnet.Add([&](float t) { magnet = t; });
    gm.onMul.Add([&](float t) { mul = t; });
    gm.onMagnifier.Add([&](float t) { magnifier = t; });
    gm.onSpeedUp.Add([&](float t) { speed = t; });
    // Set before the multiplier is eaten, because the duration reported to onMul is taken from
    // this field and would otherwise not be 13.
    s->SnakeData().MUL_CD_SECOND = 13;  // an upgraded multiplier
    const auto eat = [&](int type) { s->hasEatFood(*gm.AddFood({10, 10}, 1, type)); };
    eat(NormalFood::TYPE_MUL_FOOD);
    EXPECT_FLOAT_EQ(mul, 13);
    eat(NormalFood::TYPE_SNAKEBODY_FOOD);
    EXPECT_EQ(s->getExp(), 110);  // 2 x 5
    eat(NormalFood::TYPE_MAGNET_FOOD);
    eat(NormalFood::TYPE_MAGNIFIER_FOOD);
    eat(NormalFood::TYPE_SPEEDUP_FOOD);
    eat(NormalFood::TYPE_COIN_FOOD);
    EXPECT_FLOAT_EQ(magnet, 10);
    EXPECT_FLOAT_EQ(magnifier, 10);
    EXPECT_FLOAT_EQ(speed, 10);
    EXPECT_EQ(views.cameraSize, 340.0f);
    EXPECT_EQ(services.coins, 50);
    EXPECT_EQ(s->getExp(), 110);  // tools are worth nothing
    // 510 steps are 10.2 s, a little more than the magnifier's 10 s, which leaves room for
    // rounding in the summed step times. The camera must be reset once, not on each step after the
    // end.
    for (int i = 0; i < 510; ++i) Steer(s, {1, 0});
    EXPECT_EQ(s->magnifierCD(), 0.0f);
    EXPECT_EQ(views.cameraResets, 1);
}

// Player 200 is not the local user, so coins and magnifier have no effect on it, while player 1 in
// the test above gets both.
TEST_F(SnakeTest, OnlyTheUserGetsCoinsAndTheMagnifier) {
    SnakePlayer* s = Place(200, {1500, 1000}, 100);
    s->hasEatFood(*gm.AddFood({10, 10}, 1, NormalFood::TYPE_COIN_FOOD));
    s->hasEatFood(*gm.AddFood({10, 10}, 1, NormalFood::TYPE_MAGNIFIER_FOOD));
    EXPECT_EQ(services.coins, 0);
    EXPECT_EQ(s->magnifierCD(), 0.0f);
    EXPECT_EQ(s->getExp(), 100);
}

TEST_F(SnakeTest, ExpPerNodeIsFixedAtCreation) {
    SnakePlayer* s = Place(1, {1500, 1000}, 999);
    EXPECT_EQ(s->expToNodeValue(), 1);
    // Each body food is worth 2, so 600 of them add 1200 to the 999. The cost of a node stays at 1
    // even so, since it is settled when the snake is created.
    for (int i = 0; i < 600; ++i) s->hasEatFood(*gm.AddFood({10, 10}, 1, NormalFood::TYPE_SNAKEBODY_FOOD));
    EXPECT_EQ(s->getExp(), 2199);
    EXPECT_EQ(s->expToNodeValue(), 1);
    SnakePlayer* big = Place(2, {500, 500}, 4321);
    EXPECT_EQ(big->expToNodeValue(), 5);
    // From 5000 on a snake no longer grows, though its exp still rises.
    SnakePlayer* huge = Place(3, {800, 800}, 5000);
    const int nodes = huge->SnakeData().nodesNum;
    huge->hasEatFood(*gm.AddFood({10, 10}, 1, NormalFood::TYPE_SNAKEBODY_FOOD));
    huge->hasEatFood(*gm.AddFood({10, 10}, 1, NormalFood::TYPE_SNAKEBODY_FOOD));
    EXPECT_EQ(huge->getExp(), 5004);
    EXPECT_EQ(huge->SnakeData().nodesNum, nodes);
}

TEST_F(SnakeTest, KeyNodesAreEveryKeyStepthNodeAndHeadAndTail) {
    SnakePlayer* s = Place(1, {1500, 1000}, 62);
    ASSERT_EQ(s->SnakeData().keyStep, 6);
    int keys = 0;
    s->ForEachKeyNode([&](SnakeNode* node) {
        ++keys;
        EXPECT_TRUE(node->IsKeyNode());
        // A key node can also be found through the game by its global id, and the lookup must
        // return this very node.
        EXPECT_EQ(gm.getSnakeNode(node->GlobalId()), node);
    });
    EXPECT_EQ(keys, 12);  // 6, 12, ..., 60, head and tail
    EXPECT_FALSE(s->Body(61)->IsKeyNode());
    EXPECT_EQ(s->Body(61)->GetHitDistance(), s->SnakeData().BodyHitDistance);  // the last body node is a body
    EXPECT_EQ(s->Tail()->GetHitDistance(), s->SnakeData().TailHitDistance);
}

TEST_F(SnakeTest, KeyStepFollowsTheViewScale) {
    // At 1750 nodes the view scale is 0.7: keyStep = floor(0.7 / 0.4 * 6) = 10.
    SnakePlayer* s = Place(1, {1500, 1000}, 1750);
    // 1750 nodes lie halfway between 500 and 3000, so the scale is 0.4 + 0.5 * 0.6 = 0.7. The key
    // step of 10.5 is rounded down, and the hit distance grows by the same scale.
    EXPECT_FLOAT_EQ(s->SnakeData().viewScale(), 0.7f);
    EXPECT_EQ(s->SnakeData().keyStep, 10);
    EXPECT_FLOAT_EQ(s->HitDistance(), 20 * 0.7f);
    // Bounded by the skin's maximum at full scale.
    SnakePlayer* big = Place(2, {500, 500}, 3400);
    EXPECT_FLOAT_EQ(big->SnakeData().viewScale(), 1.0f);
    EXPECT_EQ(big->SnakeData().keyStep, 15);
}

TEST_F(SnakeTest, NodeThatStopsBeingAKeyNodeKeepsItsId) {
    UseViews();
    SnakePlayer* s = Place(1, {1500, 1000}, 499);  // keyStep 6, just below a larger scale
    // Files the nodes into the map's regions; the region of node 12 is read below, so this has to
    // run first.
    gm.UpdateNodeRegions();
    SnakeNode* node12 = s->Body(12);
    ASSERT_TRUE(node12->IsKeyNode());
    const std::uint64_t id = node12->GlobalId();
    Map::Region* region = gm.getMap()->getRegionByIndexPosition(node12->regionIndexPosition());
    ASSERT_NE(region, nullptr);
    // 600 more nodes: scale 0.54, keyStep floor(0.54 / 0.4 * 6) = 8.
    s->AddNodesNoCor(600, false);
    ASSERT_EQ(s->SnakeData().keyStep, 8);
    // 12 is a multiple of 6 but not of 8, so the node loses its role, while 16 gains it. Losing it
    // takes the node out of the id lookup, the views and its region's list, but the id stays on
    // the node for a later return.
    EXPECT_FALSE(node12->IsKeyNode());
    EXPECT_EQ(node12->GlobalId(), id);
    EXPECT_EQ(gm.getSnakeNode(id), nullptr);
    EXPECT_FALSE(views.HasView(*node12));
    const auto list = region->SnakeNodeIds();
    EXPECT_EQ(std::count(list.begin(), list.end(), id), 0);
    EXPECT_TRUE(s->Body(16)->IsKeyNode());
    // Shedding back below the threshold makes it a key node again, under the same id.
    s->SubNodes(600);
    ASSERT_EQ(s->SnakeData().keyStep, 6);
    EXPECT_TRUE(node12->IsKeyNode());
    EXPECT_EQ(node12->GlobalId(), id);
    EXPECT_EQ(gm.getSnakeNode(id), node12);
    EXPECT_TRUE(views.HasView(*node12));
    const auto after = region->SnakeNodeIds();
    // Exactly one entry: coming back must not file the id twice in the region.
    EXPECT_EQ(std::count(after.begin(), after.end(), id), 1);
}

// The snake's mirror of its key nodes' bindings and regions (what the touch scan reads instead of
// the node objects) agrees with the nodes through growth, a new key-node spacing and shedding,
// at once and after the region upkeep.
TEST_F(SnakeTest, MirrorOfTheKeyNodesFollowsGrowthSpacingAndShedding) {
    SnakePlayer* s = Place(1, {1500, 1000}, 499);  // keyStep 6, just below a larger scale
    const auto agrees = [&](const char* when) {
        SCOPED_TRACE(when);
        const int count = s->GetTrail().Count();
        int keyNodes = 0;
        // Stops at the first mismatch, so that one wrong entry does not produce a message for
        // every node behind it.
        for (int k = 0; k < count && !HasFailure(); ++k) {
            const SnakeNode* n = s->NodeAt(k);
            if (!n->IsKeyNode()) {
                // A binding number of 0 marks a place in the chain that holds no key node, so a
                // stale number left behind by a spacing change is caught here.
                EXPECT_EQ(s->BindSeqAt(k), 0u) << "chain " << k;
                continue;
            }
            ++keyNodes;
            EXPECT_EQ(s->BindSeqAt(k), n->BindSeq()) << "chain " << k;
            EXPECT_EQ(s->RegionAt(k), n->regionIndexPosition()) << "chain " << k;
        }
        // Head and tail are key nodes anyway; more than two proves that body nodes were compared
        // as well.
        EXPECT_GT(keyNodes, 2);
    };
    gm.UpdateNodeRegions();
    agrees("placed");
    s->AddNodesNoCor(600, false);  // keyStep 8
    ASSERT_EQ(s->SnakeData().keyStep, 8);
    agrees("grown, before the upkeep");
    for (int i = 0; i < 40; ++i) gm.EnterFrame(1);
    gm.UpdateNodeRegions();
    agrees("moved on");
    // From 1099 nodes down to 1092: node 1096, the last multiple of 8, goes away, and the scale of
    // about 0.542 still gives a key step of 8.
    s->SubNodes(7);  // the last key node goes, the spacing stays
    ASSERT_EQ(s->SnakeData().keyStep, 8);
    agrees("shed a few");
    s->SubNodes(600);  // keyStep 6 again
    ASSERT_EQ(s->SnakeData().keyStep, 6);
    agrees("shed below the scale");
    gm.UpdateNodeRegions();
    agrees("after the upkeep");
}

TEST_F(SnakeTest, ResourcePathsOfNodeViews) {
    UseViews();
    Place(1, {1500, 1000}, 30, 0, 7);  // shipped skin 7
    const int bodyNum = gm.skinCfg.getSkinDataById(7).bodyNum;
    const int step = gm.skinCfg.getSkinDataById(7).skeletonToMuscleNodes;
    ASSERT_GE(views.created.size(), 3u);
    EXPECT_EQ(views.created[0], "snake/head/head7");
    EXPECT_EQ(views.created[1], "snake/tail/tail7");
    // Views are created for the head, the tail and then the key nodes of the body. The first of
    // these is node number step, so its ordinal is step / step = 1, and the remainder by bodyNum
    // picks one of the skin's body pictures in rotation.
    EXPECT_EQ(views.created[2], "snake/7/body" + std::to_string((step / step) % bodyNum));
}

TEST_F(SnakeTest, ShedNodesBecomeFoodAndAnEmptyBodyShedsNothing) {
    SnakePlayer* s = Place(1, {1500, 1000}, 10);
    // Moving first draws the body out, so that neighbouring nodes have different positions and the
    // checks below can tell them apart.
    for (int i = 0; i < 20; ++i) Steer(s, {1, 0});
    const Vec2 last = s->Body(10)->Position();
    const std::uint64_t before = gm.LastFoodId();
    s->SubNodes(1);
    EXPECT_TRUE(gm.getFoodByFoodId(before + 1)->Position().Same(last));
    EXPECT_TRUE(s->Tail()->Position().Same(s->Body(9)->Position()));
    EXPECT_EQ(s->Tail()->Heading(), 0.0f);
    // Only 9 of the 10 nodes are left, so the request is cut to 9 and the food count ends at 1 + 9
    // = 10. With no body the tail is linked directly to the head.
    s->SubNodes(50);  // more than the body holds
    EXPECT_EQ(s->SnakeData().length, 0);
    EXPECT_EQ(gm.LastFoodId(), before + 10);
    EXPECT_TRUE(s->Tail()->Prev() == s->Head());
}

TEST_F(SnakeTest, HitTestAndInvincibility) {
    SnakePlayer* a = Place(1, {1500, 1000}, 100);
    SnakePlayer* b = Place(2, {1510, 1000}, 100);
    ASSERT_TRUE(a->Invincible());
    const SnakeNode* head = b->Head();
    const float touch = head->GetHitDistance() + a->HitDistance();  // below the avoidance radius
    EXPECT_FALSE(a->HitTest(*head, 1.0f, touch));                   // suppressed while invincible
    // The wider radius serves looking ahead to avoid others, so invincibility does not suppress it
    // as it does a real touch.
    EXPECT_TRUE(a->HitTest(*head, 1.0f, head->GetHitDistance() + a->HitDistanceForCheck()));  // avoidance is not
    // Invincibility lasts 2 s, which is 100 steps of 0.02 s: it still holds after 99 and ends with
    // the next one.
    for (int i = 0; i < 99; ++i) a->EnterFrame(i);
    EXPECT_TRUE(a->Invincible());  // 2 s less one step
    a->EnterFrame(100);
    EXPECT_FALSE(a->Invincible());
    // Either side's protection is enough to suppress a touch, so both timers have to run out
    // before the snakes can hit each other.
    EXPECT_FALSE(a->HitTest(*head, 1.0f, touch));  // b is still invincible
    for (int i = 0; i < 100; ++i) b->EnterFrame(i);
    EXPECT_TRUE(a->HitTest(*head, 1.0f, touch));
    EXPECT_FALSE(a->HitTest(*head, touch, touch));  // strictly closer
    // Food never counts as invincible.
    const NormalFood* food = gm.AddFood(a->Position() + Vec2{3, 0}, 1, 0);
    EXPECT_TRUE(a->TryEatFood(*food));
}

TEST_F(SnakeTest, BorderKillsOnlyOutsideTheMap) {
    struct Case {
        Vec2 pos;
        bool dies;
    };
    // The map spans 3000 by 2048 units and its limits are half open: 0 is still inside, while 3000
    // and 2048 themselves are already outside.
    const Case cases[] = {{{3000, 500}, true},   {{0, 500}, false},   {{2999.5f, 2047.9f}, false},
                          {{-0.01f, 500}, true}, {{500, 2048}, true}, {{500, 0}, false}};
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        SnakePlayer* s = Place(id++, c.pos, 20);
        EXPECT_FALSE(s->TryHitBound(*gm.Context())) << "invincible snakes survive";
        // A newly placed snake is invincible and would survive anywhere, so the protection is
        // lifted before the real check.
        s->SetInvincible(false);
        const std::uint64_t before = gm.LastFoodId();
        EXPECT_EQ(s->TryHitBound(*gm.Context()), c.dies) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(gm.LastFoodId() != before, c.dies);  // dying there turns it into food
    }
}

TEST_F(SnakeTest, ViewScaleGrowsLinearlyFrom500To3000Nodes) {
    struct Case {
        int nodes;
        float scale;
    };
    const Case cases[] = {{0, 0.4f}, {500, 0.4f}, {1750, 0.7f}, {3000, 1.0f}, {4000, 1.0f}};
    SnakePlayer* s = Place(1, {1500, 1000}, 10);
    for (const Case& c : cases) {
        // Only the node count is overwritten, without growing a body, because the scale is worked
        // out from this number alone. It stays at 0.4 below 500 nodes and at 1 above 3000.
        s->SnakeData().nodesNum = c.nodes;
        EXPECT_FLOAT_EQ(s->getViewScale(), c.scale) << c.nodes;
    }
}

// The computer snakes' pending ends (boost, chase): ascending, a step once, whatever the order
// they are started in.
TEST(StepTimerSetTest, KeepsStepsAscendingAndEachOnce) {
    struct Case {
        const char* name;
        std::vector<int> adds;
    };
    const Case cases[] = {
        {"rising", {3, 5, 8, 13}},
        {"falling", {13, 8, 5, 3}},
        {"mixed with repeats", {7, 2, 7, 9, 2, 4, 9, 1, 4, 10}},
        {"one step many times", {6, 6, 6}},
        {"below every pending one", {20, 30, 40, 10}},
    };
    for (const Case& c : cases) {
        Player::Component::StepTimerSet timers;
        // A std::set is sorted and drops repeats, so walking it gives exactly the list the timers
        // must hold.
        std::set<int> model;
        for (const int step : c.adds) {
            timers.Add(step);
            model.insert(step);
        }
        std::vector<int> got(static_cast<std::size_t>(timers.Count()));
        for (int i = 0; i < timers.Count(); ++i) got[static_cast<std::size_t>(i)] = timers.At(i);
        EXPECT_EQ(got, std::vector<int>(model.begin(), model.end())) << c.name;
        EXPECT_EQ(timers.Earliest(), *model.begin()) << c.name;
    }
    Player::Component::StepTimerSet timers;
    for (const int step : {4, 1, 9}) timers.Add(step);
    // Remove reports whether the step was pending, so the second call returns false. That leaves 1
    // and 9, and PopEarliest takes the 1.
    EXPECT_TRUE(timers.Remove(4));
    EXPECT_FALSE(timers.Remove(4));
    timers.PopEarliest();
    EXPECT_EQ(timers.Count(), 1);
    EXPECT_EQ(timers.Earliest(), 9);
}

}  // namespace
