// Food views: sizes by kind, sea pictures, and the eating animation in both kinds of arena.
#include <cmath>

#include "Engine/Resources.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteRenderer.h"
#include "ViewTestSupport.h"
#include "view/ArenaSprites.h"
#include "view/VFood.h"

namespace ViewTest {
namespace {

using View::VFood;
using View::VFoodBase;
using View::VFoodSea;

// Every test starts with a running game, adds food through gm and reads the result from the view
// mapped to it. AddFood maps the view before it returns, so a test can look it up without
// rendering a frame. The two eating tests share EatOne and then let time pass, one by rendered
// frames and the other by arena steps.
class FoodViewTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        StartGame();
    }
};

TEST_F(FoodViewTest, ItemsLieAtTheirPlaceSizedByKind) {
    struct Case {
        int type;
        float lo, hi;
    };
    // Where lo equals hi, the two comparisons below together demand exactly 0.45. The other kinds
    // may take a size anywhere inside their range.
    const Case cases[] = {
        {NormalFood::TYPE_NORMAL_FOOD, 0.3f, 0.4f},
        {NormalFood::TYPE_SNAKEBODY_FOOD, 0.5f, 0.7f},
        {7, 0.5f, 0.7f},  // any other kind counts as large food
        {NormalFood::TYPE_MAGNET_FOOD, 0.45f, 0.45f},
        {NormalFood::TYPE_MAGNIFIER_FOOD, 0.45f, 0.45f},
        {NormalFood::TYPE_MUL_FOOD, 0.45f, 0.45f},
        {NormalFood::TYPE_SPEEDUP_FOOD, 0.45f, 0.45f},
        {NormalFood::TYPE_COIN_FOOD, 0.45f, 0.45f},
    };
    for (const Case& c : cases) {
        // Ten items of each kind sample the range more than once. Each lies elsewhere, so a stale
        // position would show: type 7 with i = 3 goes to (700, 440).
        for (int i = 0; i < 10; ++i) {
            const Vec2 pos{400.0f + 100.0f * static_cast<float>(i), 300.0f + 20.0f * static_cast<float>(c.type)};
            NormalFood* food = gm.AddFood(pos, 1, c.type);
            auto* v = ViewOf<VFood>(food);
            ASSERT_NE(v, nullptr) << "type " << c.type;
            const float s = v->transform()->localScale.x;
            EXPECT_GE(s, c.lo) << "type " << c.type;
            EXPECT_LE(s, c.hi) << "type " << c.type;
            EXPECT_EQ(v->transform()->localPosition, ViewPoint(pos));
            EXPECT_GE(v->transform()->localRotation, 0.0f);
            EXPECT_LE(v->transform()->localRotation, 360.0f);
            EXPECT_EQ(v->getFoodId(), food->FoodId());
        }
    }
}

TEST_F(FoodViewTest, AReleasedViewHasNoFoodId) {
    NormalFood* food = gm.AddFood({500, 500}, 1, NormalFood::TYPE_NORMAL_FOOD);
    auto* v = ViewOf<VFood>(food);
    ASSERT_NE(v, nullptr);
    gm.RemoveFoodAt(food->FoodId());
    // The view is pooled and not destroyed on removal, so v can still be read; 0 stands for no
    // food.
    EXPECT_EQ(v->getFoodId(), 0u);
}

TEST_F(FoodViewTest, SeaFoodShowsItsDefaultPictureUntilItsOwnHasLoaded) {
    // Must be set before AddFood, which makes the view at once; the cast to VFoodSea depends on
    // it.
    gm.isSeaType = true;
    NormalFood* food = gm.AddFood({800, 600}, 1, NormalFood::TYPE_NORMAL_FOOD);
    auto* v = ViewOf<VFoodSea>(food);
    ASSERT_NE(v, nullptr);
    auto* r = v->GetComponent<Engine::SpriteRenderer>();
    // Sprites are compared by pointer here, so this relies on a second load of one path giving the
    // same object.
    Engine::Sprite* fallback = Engine::Resources::LoadSprite(View::ArenaSprites::SEA_DEFAULT_PATH);
    EXPECT_EQ(r->sprite(), fallback);
    EXPECT_FLOAT_EQ(v->transform()->localScale.x, 0.35f);

    Frames(2);
    // The changed sprite is the real evidence of loading: the default scale of 0.35 also lies
    // inside the 0.3 to 0.4 range checked below.
    EXPECT_NE(r->sprite(), fallback);
    EXPECT_TRUE(v->req.isDone());
    EXPECT_GE(v->transform()->localScale.x, 0.3f);
    EXPECT_LE(v->transform()->localScale.x, 0.4f);
}

TEST_F(FoodViewTest, SeaFoodWhosePictureFailsKeepsTheDefault) {
    // Registered before AddFood, so that the view's own request already meets the null result.
    Engine::Resources::RegisterSpriteGenerator("food/sea/tcs_fj_", [](std::string_view) { return nullptr; });
    gm.isSeaType = true;
    NormalFood* food = gm.AddFood({800, 600}, 1, NormalFood::TYPE_SNAKEBODY_FOOD);
    auto* v = ViewOf<VFoodSea>(food);
    ASSERT_NE(v, nullptr);
    // One frame more than the successful load is given above, so the default is not merely the
    // picture of a pending request.
    Frames(3);
    EXPECT_EQ(v->GetComponent<Engine::SpriteRenderer>()->sprite(),
              Engine::Resources::LoadSprite(View::ArenaSprites::SEA_DEFAULT_PATH));
    EXPECT_FLOAT_EQ(v->transform()->localScale.x, 0.35f);
}

// The user's snake eats an item right in front of its head.
struct Meal {
    NormalFood* food = nullptr;
    // Null when the food has no view of this kind, so tests assert it before use.
    VFoodBase* view = nullptr;
    // Kept apart from food, so the item can still be looked up after the arena has let it go.
    std::uint64_t id = 0;
    // Both in view coordinates: where the view lay before the step, and where its flight should
    // end.
    Engine::Vector2 start, target;
};

// The item goes 6 units above the head, so the caller must first turn the snake to (0, 1). One
// arena step then lets the snake eat it.
Meal EatOne(ViewFixture& f, GameManager& gm, SnakePlayer* s, int type) {
    Meal m;
    // The region lists as a rendered frame leaves them: the head is found where it is.
    s->ForEachKeyNode([](SnakeNode* n) { n->UpdateRegion(); });
    const Vec2 head = s->Position();
    m.food = gm.AddFood({head.x, head.y + 6}, 1, type);
    m.id = m.food->FoodId();
    // Fetched before the step, because a multiplayer arena drops the mapping as soon as the item
    // is eaten.
    m.view = dynamic_cast<VFoodBase*>(View::ViewFactory::GetViewObject(m.food));
    m.start = m.view ? m.view->transform()->localPosition : Engine::Vector2{};
    gm.EnterFrame(gm.Context()->currentFrameIndex + 1);
    // Worked out after the step, from the head's new place: a head at (1500, 1003) facing (0, 1)
    // gives the arena point (1500, 1005).
    const Vec2 t = gm.Context()->EntityToViewPoint(s->Position() + s->Head()->Direction() * 2.0f);
    m.target = {t.x, t.y};
    (void)f;
    return m;
}

TEST_F(FoodViewTest, AnEatenItemFliesToTheEaterAndIsRemovedWhenItArrives) {
    SnakePlayer* me = Place(1, {1500, 1000});
    me->setDirection({0, 1});
    Meal m = EatOne(*this, gm, me, NormalFood::TYPE_MAGNET_FOOD);
    ASSERT_NE(m.view, nullptr);
    ASSERT_TRUE(m.view->eating());
    EXPECT_NE(gm.getFoodByFoodId(m.id), nullptr);  // registered while the animation runs

    // Share of the straight way covered, 0 at the start and 1 at the target. With no distance to
    // cover it gives 1 and avoids dividing by zero.
    auto progress = [&] {
        const Engine::Vector2 p = m.view->transform()->localPosition;
        const float total = Engine::Vector2::Distance(m.start, m.target);
        return total > 0 ? Engine::Vector2::Distance(m.start, p) / total : 1.0f;
    };
    // At 60 frames a second: shrinking to 0.2 takes 0.1 s, flying 0.3 s (in-out quadratic, so
    // half way at half time); the item stays registered until it arrives.
    Frames(3, 60);
    // 0.05 s is only half the shrinking time from 0.45 to 0.2.
    EXPECT_GT(m.view->transform()->localScale.x, 0.25f);
    Frames(4, 60);
    EXPECT_NEAR(m.view->transform()->localScale.x, 0.2f, 1e-4f);
    Frames(3, 60);
    // Ten frames are 0.167 s, or 0.556 of the flight, where the easing gives 1 - 2 * 0.444 * 0.444
    // = 0.605; the tolerance of 0.15 allows for that.
    EXPECT_NEAR(progress(), 0.5f, 0.15f);
    Frames(6, 60);
    // Sixteen frames are 0.267 s, just short of the 0.3 s flight; the next four bring it to 0.333
    // s.
    EXPECT_NE(gm.getFoodByFoodId(m.id), nullptr);
    EXPECT_LT(progress(), 1.0f);
    Frames(4, 60);
    EXPECT_EQ(gm.getFoodByFoodId(m.id), nullptr);
    EXPECT_FALSE(m.view->gameObject()->activeSelf());
    EXPECT_EQ(View::ViewFactory::PooledCount("food/tool/magnet"), 1u);
}

TEST_F(FoodViewTest, InAMultiplayerArenaTheItemLeavesOnTheArenasClock) {
    // The fixture has already started a game in its default mode, so that one is released first.
    gm.ReleaseGame();
    StartGame(Data::GameMode::EndlessPVP);
    SnakePlayer* me = Place(1, {1500, 1000});
    me->setDirection({0, 1});
    Meal m = EatOne(*this, gm, me, NormalFood::TYPE_SNAKEBODY_FOOD);
    ASSERT_NE(m.view, nullptr);
    // The view plays on its own; the arena keeps the item for 15 steps, rendered or not.
    EXPECT_EQ(View::ViewFactory::GetViewObject(m.food), nullptr);
    EXPECT_TRUE(m.view->eating());
    // Stopping one step short and then adding one pins the removal to the exact step.
    Step(GameManager::EAT_ANIMATION_STEPS - 1);
    EXPECT_NE(gm.getFoodByFoodId(m.id), nullptr);
    Step(1);
    EXPECT_EQ(gm.getFoodByFoodId(m.id), nullptr);
    EXPECT_TRUE(m.view->gameObject()->activeSelf());  // still flying
    // 25 frames are 0.417 s, longer than the whole 0.3 s flight.
    Frames(25, 60);
    EXPECT_FALSE(m.view->eating());
    EXPECT_FALSE(m.view->gameObject()->activeSelf());
}

}  // namespace
}  // namespace ViewTest
