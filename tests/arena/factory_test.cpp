// Entity factory and recycler: the two-stage release, stack order, and pool sharing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/data/GameContext.h"
#include "arena/entity/EntityFactory.h"
#include "arena/entity/Recycler.h"

namespace {

using namespace Vermio::Game::Entity::Factory;

// Counts its Release calls, so a test can tell a second release from the first. The static key is
// the one GetRecycleType returns, which lets tests ask the recycler for this pool's idle count.
struct Probe : EntityObject {
    static constexpr std::string_view RECYCLE_TYPE = "Tests.Probe";
    std::string_view GetRecycleType() const override { return RECYCLE_TYPE; }
    void Release() override { ++releases; }
    int releases = 0;
};

struct OtherProbe : EntityObject {
    static constexpr std::string_view RECYCLE_TYPE = "Tests.OtherProbe";
    std::string_view GetRecycleType() const override { return RECYCLE_TYPE; }
};

// A view-like object under a resource-path key, pooled by the same recycler.
struct FakeView : IRecyclableObject {
    // Keeps its own copy of the path, since GetRecycleType returns a view into it that must stay
    // valid while the object is pooled.
    explicit FakeView(std::string path) : key(std::move(path)) {}
    std::string_view GetRecycleType() const override { return key; }
    // Only counts: the tests make these objects on the stack, so disposing must not free them.
    void Dispose() override { ++disposed; }
    std::string key;
    int disposed = 0;
};

class EntityFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { factory.Init(); }
    void TearDown() override { factory.Release(); }
    EntityFactory factory;
};

TEST_F(EntityFactoryTest, ReleasedEntitiesAreReusableOnlyAfterTheNextClear) {
    Probe* a = factory.InstanceEntity<Probe>();
    EXPECT_FALSE(a->IsReleased());
    factory.ReleaseEntity(a);
    EXPECT_TRUE(a->IsReleased());
    EXPECT_EQ(a->releases, 1);
    // Same step: a new object.
    Probe* b = factory.InstanceEntity<Probe>();
    EXPECT_NE(a, b);
    // The released entity stays on the list beside b until the clear, which is why it could not be
    // handed out again.
    EXPECT_EQ(factory.ListCount(), 2u);
    factory.ClearReleasedObjects();
    EXPECT_EQ(factory.ListCount(), 1u);
    Probe* c = factory.InstanceEntity<Probe>();
    EXPECT_EQ(c, a);
    EXPECT_FALSE(c->IsReleased());
}

// The list is 0, 1, 2, 3 with 1 still alive. Walking it from the end pushes 3, 2, 0, so they come
// back as 0, 2, 3, whatever the order of release.
TEST_F(EntityFactoryTest, PoolIsAStackFilledFromTheEndOfTheList) {
    std::vector<Probe*> made;
    for (int i = 0; i < 4; ++i) made.push_back(factory.InstanceEntity<Probe>());
    // Released out of order; the clear walks the list from its end, so the first handed out
    // is pushed last and comes back first.
    factory.ReleaseEntity(made[2]);
    factory.ReleaseEntity(made[0]);
    factory.ReleaseEntity(made[3]);
    factory.ClearReleasedObjects();
    EXPECT_EQ(factory.InstanceEntity<Probe>(), made[0]);
    EXPECT_EQ(factory.InstanceEntity<Probe>(), made[2]);
    EXPECT_EQ(factory.InstanceEntity<Probe>(), made[3]);
    // The pool is empty by now, so the fourth request must make a new object and not hand out the
    // one still alive.
    EXPECT_NE(factory.InstanceEntity<Probe>(), made[1]);
}

TEST_F(EntityFactoryTest, ReleaseTwiceAndNoneAreHarmless) {
    Probe* a = factory.InstanceEntity<Probe>();
    factory.ReleaseEntity(nullptr);
    factory.ReleaseEntity(a);
    factory.ReleaseEntity(a);
    EXPECT_EQ(a->releases, 1);
    factory.ClearReleasedObjects();
    // Pushed twice, the entity would count as two here and could later be given to two owners at
    // once.
    EXPECT_EQ(factory.GetRecycler().IdleCount(Probe::RECYCLE_TYPE), 1u);
}

TEST_F(EntityFactoryTest, ClassesHaveTheirOwnPools) {
    Probe* a = factory.InstanceEntity<Probe>();
    factory.ReleaseEntity(a);
    factory.ClearReleasedObjects();
    OtherProbe* o = factory.InstanceEntity<OtherProbe>();
    // The two classes are unrelated, so the pointers are compared through their common base.
    EXPECT_NE(static_cast<EntityObject*>(o), static_cast<EntityObject*>(a));
    EXPECT_EQ(factory.GetRecycler().IdleCount(Probe::RECYCLE_TYPE), 1u);
}

TEST_F(EntityFactoryTest, ReleaseEndsEveryLifeAndEmptiesThePoolOfViewsToo) {
    Probe* live = factory.InstanceEntity<Probe>();
    Probe* idle = factory.InstanceEntity<Probe>();
    factory.ReleaseEntity(idle);
    factory.ClearReleasedObjects();
    FakeView view("food/food_3");
    factory.GetRecycler().Push(&view);
    // This has to be read before the factory's Release, which frees both probes; neither pointer
    // may be used after it. The view lives on the stack and can still be checked.
    EXPECT_EQ(live->releases, 0);
    factory.Release();  // frees the entities
    EXPECT_EQ(view.disposed, 1);
    EXPECT_FALSE(factory.IsInit());
    // A released factory can be started again, and must then begin with empty pools and no
    // entities.
    factory.Init();
    EXPECT_EQ(factory.GetRecycler().IdleCount("food/food_3"), 0u);
    EXPECT_EQ(factory.GetRecycler().IdleCount(Probe::RECYCLE_TYPE), 0u);
    EXPECT_EQ(factory.ListCount(), 0u);
    EXPECT_EQ(factory.OwnedCount(), 0u);
}

TEST(RecyclerTest, StacksByKeyAndEachRecyclerIsAPoolOfItsOwn) {
    Recycler r;
    FakeView a("snake/head/head3"), b("snake/head/head3"), c("snake/0/node");
    r.Push(&a);
    r.Push(&b);
    r.Push(&c);
    // Last in, first out within a key. An emptied key and one never used both give null.
    EXPECT_EQ(r.Pop("snake/head/head3"), &b);
    EXPECT_EQ(r.Pop("snake/head/head3"), &a);
    EXPECT_EQ(r.Pop("snake/head/head3"), nullptr);
    EXPECT_EQ(r.Pop("missing"), nullptr);
    Recycler other;  // another pool: r keeps what it holds
    EXPECT_EQ(other.Pop("snake/0/node"), nullptr);
    EXPECT_EQ(r.IdleCount("snake/0/node"), 1u);
    // Taken out of r before it goes into the other recycler, so the object is never in two pools
    // at once.
    EXPECT_EQ(r.Pop("snake/0/node"), &c);
    other.Push(&c);
    other.Release();
    EXPECT_EQ(c.disposed, 1);
    EXPECT_EQ(other.IdleCount("snake/0/node"), 0u);
}

// Two factories (two games) never hand out each other's entities, and each gives its entities
// its own game context.
TEST(EntityFactories, PoolsBelongToTheirFactory) {
    // The contexts are declared later and so destroyed first; both factories are released by hand
    // before that.
    EntityFactory one, two;
    Vermio::Game::Data::GameParam param;
    Vermio::Game::Data::GameContext first(param, nullptr), second(param, nullptr);
    one.Init(&first);
    two.Init(&second);
    Probe* a = one.InstanceEntity<Probe>();
    EXPECT_EQ(a->Context(), &first);
    one.ReleaseEntity(a);
    one.ClearReleasedObjects();
    EXPECT_EQ(two.GetRecycler().IdleCount(Probe::RECYCLE_TYPE), 0u);
    Probe* b = two.InstanceEntity<Probe>();
    EXPECT_NE(b, a);
    EXPECT_EQ(b->Context(), &second);
    // The idle entity waited in its own factory while the other one had to make a new object.
    EXPECT_EQ(one.InstanceEntity<Probe>(), a);
    one.Release();
    // Releasing one factory must leave the other's live entity and list untouched.
    EXPECT_EQ(two.ListCount(), 1u);
    EXPECT_FALSE(b->IsReleased());
    two.Release();
}

}  // namespace
