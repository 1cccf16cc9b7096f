// The view factory: pooling by requested path, fallbacks, duplicate mappings, release.
#include "ViewTestSupport.h"

namespace ViewTest {
namespace {

struct Probe : Entity::Factory::EntityObject {
    std::string_view GetRecycleType() const override { return "Test.Probe"; }
};

class ViewFactoryTest : public ViewFixture {
protected:
    Probe a, b;  // outlive the views mapped to them (released in TearDown)
    void SetUp() override {
        ViewFixture::SetUp();
        StartGame();
    }
};

TEST_F(ViewFactoryTest, NoneEntityHasNoView) {
    EXPECT_EQ(View::ViewFactory::GetViewObject(nullptr), nullptr);
    View::ViewFactory::ReleaseView(nullptr);  // nothing happens
    EXPECT_EQ(View::ViewFactory::GetViewObject(&a), nullptr);
    View::ViewFactory::ReleaseView(&a);
}

TEST_F(ViewFactoryTest, FallbackViewIsPooledUnderTheRequestedPathAndReused) {
    View::ViewObject* first = View::ViewFactory::CreateView("food/no_such_food", "food/food_3", &a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRecycleType(), "food/no_such_food");
    EXPECT_EQ(View::ViewFactory::GetViewObject(&a), first);
    EXPECT_EQ(first->transform()->parent(), View::ViewFactory::ViewRoot()->transform());

    View::ViewFactory::ReleaseView(&a);
    EXPECT_EQ(View::ViewFactory::GetViewObject(&a), nullptr);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_EQ(View::ViewFactory::PooledCount("food/no_such_food"), 1u);
    View::ViewFactory::ReleaseView(&a);  // released already: nothing more
    EXPECT_EQ(View::ViewFactory::PooledCount("food/no_such_food"), 1u);

    // The same requested path takes the pooled object; another path makes a new one.
    View::ViewObject* again = View::ViewFactory::CreateView("food/no_such_food", "food/food_3", &b);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->gameObject()->activeSelf());
    EXPECT_EQ(View::ViewFactory::PooledCount("food/no_such_food"), 0u);
    View::ViewObject* other = View::ViewFactory::CreateView("food/food_3", "food/food_0", &a);
    EXPECT_NE(other, first);
}

TEST_F(ViewFactoryTest, ASecondViewForOneEntityWinsTheMapping) {
    View::ViewObject* first = View::ViewFactory::CreateView("food/food_1", "food/food_0", &a);
    View::ViewObject* second = View::ViewFactory::CreateView("food/food_2", "food/food_0", &a);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(View::ViewFactory::GetViewObject(&a), second);
    EXPECT_EQ(first->MappedEntity(), nullptr);
    View::ViewFactory::ReleaseView(&a);
    EXPECT_EQ(View::ViewFactory::PooledCount("food/food_2"), 1u);
}

TEST_F(ViewFactoryTest, NeitherPathMakesNoView) {
    EXPECT_EQ(View::ViewFactory::CreateView("nothing/here", "nothing/either", &a), nullptr);
    EXPECT_EQ(View::ViewFactory::GetViewObject(&a), nullptr);
}

TEST_F(ViewFactoryTest, ReleaseDestroysMappedAndPooledViews) {
    View::ViewObject* mapped = View::ViewFactory::CreateView("food/food_4", "food/food_0", &a);
    View::ViewObject* pooled = View::ViewFactory::CreateView("food/food_5", "food/food_0", &b);
    View::ViewFactory::ReleaseView(&b);
    const auto mappedRef = mapped->gameObject()->GetRef();
    const auto pooledRef = pooled->gameObject()->GetRef();

    View::ViewFactory::Release();
    Frames(1);
    EXPECT_FALSE(mappedRef);
    EXPECT_FALSE(pooledRef);
    EXPECT_EQ(View::ViewFactory::GetViewObject(&a), nullptr);
    EXPECT_EQ(View::ViewFactory::MappedCount(), 0u);
    EXPECT_EQ(View::ViewFactory::PooledCount("food/food_5"), 0u);

    // A new Init starts empty and makes views again.
    View::ViewFactory::Init(View::ArenaViews::Instance().MapObject());
    EXPECT_NE(View::ViewFactory::CreateView("food/food_5", "food/food_0", &b), nullptr);
}

TEST_F(ViewFactoryTest, AViewDestroyedFromOutsideLeavesNothingBehind) {
    View::ViewObject* pooled = View::ViewFactory::CreateView("food/food_6", "food/food_0", &a);
    View::ViewFactory::ReleaseView(&a);
    View::ViewObject* mapped = View::ViewFactory::CreateView("food/food_7", "food/food_0", &b);
    Engine::GameObject::Destroy(pooled->gameObject());
    Engine::GameObject::Destroy(mapped->gameObject());
    Frames(1);
    EXPECT_EQ(View::ViewFactory::PooledCount("food/food_6"), 0u);
    EXPECT_EQ(View::ViewFactory::GetViewObject(&b), nullptr);
    // The pool hands out a fresh object, never the destroyed one.
    EXPECT_NE(View::ViewFactory::CreateView("food/food_6", "food/food_0", &a), nullptr);
}

// Entities are pooled in two stages (marked at release, pooled at the next step); their views
// leave at once: hidden and pooled when the entity is released, reused by the next item.
TEST_F(ViewFactoryTest, AReleasedItemsViewIsPooledAtOnceAndReusedByTheNextItem) {
    NormalFood* food = gm.AddFood({1500, 1000}, 1, NormalFood::TYPE_MAGNET_FOOD);
    ASSERT_NE(food, nullptr);
    View::ViewObject* view = View::ViewFactory::GetViewObject(food);
    ASSERT_NE(view, nullptr);
    gm.RemoveFoodAt(food->FoodId());
    EXPECT_TRUE(food->IsReleased());
    EXPECT_EQ(View::ViewFactory::GetViewObject(food), nullptr);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_EQ(View::ViewFactory::PooledCount("food/tool/magnet"), 1u);

    // Within the same step the entity is not reused, but the view is.
    NormalFood* next = gm.AddFood({1200, 900}, 1, NormalFood::TYPE_MAGNET_FOOD);
    EXPECT_NE(next, food);
    EXPECT_EQ(View::ViewFactory::GetViewObject(next), view);
    EXPECT_TRUE(view->gameObject()->activeSelf());
}

}  // namespace
}  // namespace ViewTest
