// Entity factory and recycler: the two-stage release, stack order, and pool sharing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/entity/EntityFactory.h"
#include "arena/entity/Recycler.h"

namespace {

using namespace Vermio::Game::Entity::Factory;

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
    explicit FakeView(std::string path) : key(std::move(path)) {}
    std::string_view GetRecycleType() const override { return key; }
    void Dispose() override { ++disposed; }
    std::string key;
    int disposed = 0;
};

class EntityFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        EntityFactory::Release();
        EntityFactory::Init();
    }
    void TearDown() override { EntityFactory::Release(); }
};

TEST_F(EntityFactoryTest, ReleasedEntitiesAreReusableOnlyAfterTheNextClear) {
    Probe* a = EntityFactory::InstanceEntity<Probe>();
    EXPECT_FALSE(a->IsReleased());
    EntityFactory::ReleaseEntity(a);
    EXPECT_TRUE(a->IsReleased());
    EXPECT_EQ(a->releases, 1);
    // Same step: a new object.
    Probe* b = EntityFactory::InstanceEntity<Probe>();
    EXPECT_NE(a, b);
    EXPECT_EQ(EntityFactory::ListCount(), 2u);
    EntityFactory::ClearReleasedObjects();
    EXPECT_EQ(EntityFactory::ListCount(), 1u);
    Probe* c = EntityFactory::InstanceEntity<Probe>();
    EXPECT_EQ(c, a);
    EXPECT_FALSE(c->IsReleased());
}

TEST_F(EntityFactoryTest, PoolIsAStackFilledFromTheEndOfTheList) {
    std::vector<Probe*> made;
    for (int i = 0; i < 4; ++i) made.push_back(EntityFactory::InstanceEntity<Probe>());
    // Released out of order; the clear walks the list from its end, so the first handed out
    // is pushed last and comes back first.
    EntityFactory::ReleaseEntity(made[2]);
    EntityFactory::ReleaseEntity(made[0]);
    EntityFactory::ReleaseEntity(made[3]);
    EntityFactory::ClearReleasedObjects();
    EXPECT_EQ(EntityFactory::InstanceEntity<Probe>(), made[0]);
    EXPECT_EQ(EntityFactory::InstanceEntity<Probe>(), made[2]);
    EXPECT_EQ(EntityFactory::InstanceEntity<Probe>(), made[3]);
    EXPECT_NE(EntityFactory::InstanceEntity<Probe>(), made[1]);
}

TEST_F(EntityFactoryTest, ReleaseTwiceAndNoneAreHarmless) {
    Probe* a = EntityFactory::InstanceEntity<Probe>();
    EntityFactory::ReleaseEntity(nullptr);
    EntityFactory::ReleaseEntity(a);
    EntityFactory::ReleaseEntity(a);
    EXPECT_EQ(a->releases, 1);
    EntityFactory::ClearReleasedObjects();
    EXPECT_EQ(EntityFactory::GetRecycler().IdleCount(Probe::RECYCLE_TYPE), 1u);
}

TEST_F(EntityFactoryTest, ClassesHaveTheirOwnPools) {
    Probe* a = EntityFactory::InstanceEntity<Probe>();
    EntityFactory::ReleaseEntity(a);
    EntityFactory::ClearReleasedObjects();
    OtherProbe* o = EntityFactory::InstanceEntity<OtherProbe>();
    EXPECT_NE(static_cast<EntityObject*>(o), static_cast<EntityObject*>(a));
    EXPECT_EQ(EntityFactory::GetRecycler().IdleCount(Probe::RECYCLE_TYPE), 1u);
}

TEST_F(EntityFactoryTest, ReleaseEndsEveryLifeAndEmptiesThePoolOfViewsToo) {
    Probe* live = EntityFactory::InstanceEntity<Probe>();
    Probe* idle = EntityFactory::InstanceEntity<Probe>();
    EntityFactory::ReleaseEntity(idle);
    EntityFactory::ClearReleasedObjects();
    FakeView view("food/food_3");
    EntityFactory::GetRecycler().Push(&view);
    EXPECT_EQ(live->releases, 0);
    EntityFactory::Release();  // frees the entities
    EXPECT_EQ(view.disposed, 1);
    EXPECT_FALSE(EntityFactory::IsInit());
    EntityFactory::Init();
    EXPECT_EQ(EntityFactory::GetRecycler().IdleCount("food/food_3"), 0u);
    EXPECT_EQ(EntityFactory::GetRecycler().IdleCount(Probe::RECYCLE_TYPE), 0u);
    EXPECT_EQ(EntityFactory::ListCount(), 0u);
    EXPECT_EQ(EntityFactory::OwnedCount(), 0u);
}

TEST(RecyclerTest, StacksByKeyAndANewRecyclerStartsEmpty) {
    Recycler r;
    FakeView a("snake/head/head3"), b("snake/head/head3"), c("snake/0/node");
    r.Push(&a);
    r.Push(&b);
    r.Push(&c);
    EXPECT_EQ(r.Pop("snake/head/head3"), &b);
    EXPECT_EQ(r.Pop("snake/head/head3"), &a);
    EXPECT_EQ(r.Pop("snake/head/head3"), nullptr);
    EXPECT_EQ(r.Pop("missing"), nullptr);
    Recycler other;  // the one shared pool is replaced
    EXPECT_EQ(r.Pop("snake/0/node"), nullptr);
    other.Push(&c);
    other.Release();
    EXPECT_EQ(c.disposed, 1);
    EXPECT_EQ(other.IdleCount("snake/0/node"), 0u);
}

}  // namespace
