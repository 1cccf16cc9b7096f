// Map, regions and spawning.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "ArenaTestSupport.h"

namespace {

using namespace ArenaTest;
using Map::MapScript;
using Map::Region;

class MapTest : public ArenaFixture {};

TEST_F(MapTest, RegionGridAndLookups) {
    StartGame(Data::GameMode::EndlessPVP);
    MapScript* map = gm.getMap();
    EXPECT_EQ(map->m_regionSize, (Int2{115, 113}));
    struct Case {
        Vec2 p;
        bool exists;
        Int2 index;
    };
    const Case cases[] = {
        {{0, 0}, true, {0, 0}},       {{114.9f, 112.9f}, true, {0, 0}},
        {{115, 113}, true, {1, 1}},   {{2989.9f, 2033.9f}, true, {25, 17}},
        {{2990, 10}, false, {26, 0}}, {{2999, 10}, false, {26, 0}},
        {{10, 2040}, false, {0, 18}}, {{-0.5f, 10}, false, {-1, 0}},
        {{10, -3}, false, {0, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map->getRegionIndexPosition(c.p), c.index) << c.p.x << "," << c.p.y;
        EXPECT_EQ(map->getRegion(c.p) != nullptr, c.exists) << c.p.x << "," << c.p.y;
    }
    // Items in the strip beyond the last full column are registered but lie in no region.
    NormalFood* strip = gm.AddFood({2995, 100}, 1, 0);
    EXPECT_EQ(gm.getFoodByFoodId(strip->FoodId()), strip);
    int bound = 0;
    for (int x = 0; x < MapScript::XNUM; ++x)
        for (int y = 0; y < MapScript::YNUM; ++y) bound += map->getRegionByIndexPosition({x, y})->getAllFoodNum();
    EXPECT_EQ(bound, gm.FoodCount() - 1);
}

TEST_F(MapTest, LobbyRegionSize) {
    StartGame(Data::GameMode::EndlessPVE, 0, true);
    EXPECT_EQ(gm.getMap()->m_regionSize, (Int2{57, 45}));
    EXPECT_EQ(gm.Context()->mapSize.x, 1500.0f);
}

TEST_F(MapTest, ScreenBlockOrder) {
    StartGame(Data::GameMode::EndlessPVP);
    Map::ScreenRegions regions;
    gm.getMap()->getScreenRegions({0, 0}, regions);
    ASSERT_EQ(regions.size(), 30);
    int i = 0;
    for (int x = 0; x <= 5; ++x)
        for (int y = 0; y <= 4; ++y) EXPECT_EQ(regions[i++]->getIndexPosition(), (Int2{x, y}));
    gm.getMap()->getScreenRegions({12, 9}, regions);
    EXPECT_EQ(regions.size(), 99);
    EXPECT_EQ(regions[0]->getIndexPosition(), (Int2{7, 5}));
    EXPECT_EQ(regions[98]->getIndexPosition(), (Int2{17, 13}));
    // Blocks cut by the far edges or lying off the map: the cells on it, in the same order.
    struct Case {
        Int2 centre;
        Int2 from, to;  // the cells expected (to < from: none)
    };
    for (const Case& c : {Case{{25, 17}, {20, 13}, {25, 17}}, Case{{28, 3}, {23, 0}, {25, 7}},
                          Case{{-20, 3}, {0, 0}, {-1, -1}}, Case{{4, 30}, {0, 0}, {-1, -1}}}) {
        gm.getMap()->getScreenRegions(c.centre, regions);
        std::vector<Int2> expected;
        for (int x = c.from.x; x <= c.to.x; ++x)
            for (int y = c.from.y; y <= c.to.y; ++y) expected.push_back({x, y});
        std::vector<Int2> got;
        for (const Map::Region* r : regions) got.push_back(r->getIndexPosition());
        EXPECT_EQ(got, expected) << c.centre.x << "," << c.centre.y;
    }
}

TEST_F(MapTest, AroundOrder) {
    StartGame(Data::GameMode::EndlessPVP);
    Map::AroundRegions around;
    gm.getMap()->getAroundRegions({25, 17}, around);
    ASSERT_EQ(around.size(), 4);
    const Int2 corner[] = {{25, 17}, {24, 17}, {25, 16}, {24, 16}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(around[i]->getIndexPosition(), corner[i]);
    gm.getMap()->getAroundRegions({5, 5}, around);
    const Int2 full[] = {{5, 5}, {6, 5}, {5, 6}, {4, 5}, {5, 4}, {4, 6}, {6, 6}, {4, 4}, {6, 4}};
    ASSERT_EQ(around.size(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(around[i]->getIndexPosition(), full[i]);
}

TEST_F(MapTest, RegionFoodLists) {
    StartGame(Data::GameMode::EndlessPVP);
    Region& r = *gm.getMap()->getRegionByIndexPosition({3, 3});
    r.bindFood(1, 11);
    r.bindFood(1, 12);
    EXPECT_EQ(r.getBodyFoodId(), 0u);  // two body items are not enough
    r.bindFood(1, 13);
    for (int i = 0; i < 50; ++i) {
        const std::uint64_t id = r.getBodyFoodId();
        EXPECT_TRUE(id == 11 || id == 12) << id;  // never the last of the list
    }
    r.bindFood(0, 21);
    r.bindFood(0, 22);
    r.bindFood(0, 23);
    r.bindFood(0, 24);
    EXPECT_EQ(r.getRandomFoodId(), 0u);  // no list of five
    r.bindFood(0, 25);
    r.bindFood(1, 14);
    r.bindFood(1, 15);  // the body list now has five too, but kind 1 came first
    for (int i = 0; i < 50; ++i) {
        const std::uint64_t id = r.getRandomFoodId();
        EXPECT_TRUE(id >= 11 && id <= 14) << id;
    }
    ASSERT_EQ(r.getAllFood().size(), 2u);
    EXPECT_EQ(r.getAllFood()[0].type, 1);
    EXPECT_EQ(r.getAllFoodNum(), 10);
    r.bindFood(0, 22);
    r.unbindFood(0, 22);  // every occurrence
    EXPECT_EQ(std::count(r.getAllFood()[1].ids.begin(), r.getAllFood()[1].ids.end(), 22u), 0);
    r.unbindFood(5, 1);  // no such list: nothing
    r.bindSnakeNode(7);
    r.bindSnakeNode(7);
    r.unbindSnakeNode(7);  // the first occurrence only
    EXPECT_EQ(r.getAllSnakeNodeNum(), 1);
}

// A kind's list that outgrows its room moves into one of the map's big lists with every item in
// its order; without a big list left it grows as any list does.
TEST_F(MapTest, RegionFoodListOutgrowingItsRoomKeepsItsItems) {
    for (const std::size_t pooled : {std::size_t{1}, std::size_t{0}}) {
        Region::FoodListPool pool(pooled);
        for (Region::FoodList& list : pool) {
            list.ids.reserve(1024);
            list.positions.reserve(1024);
        }
        Region r;
        r.ReserveFoodKinds();
        r.Init(nullptr, {0, 0}, {100, 100}, &pool);
        r.bindFood(2, 1, {0.5f, 0.5f});
        const std::size_t room = r.getAllFood()[0].ids.capacity();
        const std::uint64_t last = room + room / 2;
        for (std::uint64_t id = 2; id <= last; ++id)
            r.bindFood(id % 10 == 0 ? 4 : 2, id, {static_cast<float>(id), 1.0f});
        ASSERT_EQ(r.getAllFood().size(), 2u);
        const Region::FoodList& list = r.getAllFood()[0];
        std::vector<std::uint64_t> expected;
        for (std::uint64_t id = 1; id <= last; ++id)
            if (id % 10 != 0) expected.push_back(id);
        EXPECT_EQ(list.ids, expected) << "pooled " << pooled;
        ASSERT_EQ(list.positions.size(), expected.size());
        for (std::size_t i = 1; i < expected.size(); ++i)
            ASSERT_EQ(list.positions[i].x, static_cast<float>(expected[i])) << i;
        EXPECT_EQ(list.type, 2);
        ASSERT_GT(expected.size(), room);
        EXPECT_TRUE(pool.empty());
        if (pooled == 1) {
            EXPECT_GE(list.ids.capacity(), 1024u);
        }
    }
}

// The key-node list against a plain list that erases at once: the same live entries in the same
// order after every binding and unbinding (by the entry's binding and place, by its binding at a
// wrong place, by an unbound or another entry's binding, by id alone, or of an id not listed),
// while entries leave from the front (a snake moving on), at random or from the back, and the
// list grows past its reserved room. Half the entries carry a node, whose binding and place the
// list keeps current through its compactions. None has a snake: the list knows it has such nodes
// exactly while it has any.
TEST_F(MapTest, RegionNodeListKeepsBindingOrderThroughUnbindings) {
    struct Entry {
        std::uint64_t id;
        std::uint64_t seq;
        SnakeNode* node;
        bool operator==(const Entry&) const = default;
    };
    const auto listed = [](const Region& r) {
        std::vector<Entry> out;
        r.ForEachSnakeNode([&](const Region::NodeRef& ref) { out.push_back({ref.id, ref.seq, ref.node}); });
        return out;
    };
    for (const int pattern : {0, 1, 2}) {
        SCOPED_TRACE(pattern);
        Region r;
        r.Init(nullptr, {0, 0}, {115, 113});
        std::deque<SnakeNode> nodes;
        std::vector<Entry> model;
        std::vector<std::uint64_t> goneSeqs;
        std::mt19937 rng(static_cast<unsigned>(pattern) + 7);
        std::uint64_t next = 1;
        for (int op = 0; op < 4000 && !HasFailure(); ++op) {
            // Up to about 500 entries, then churn, then down to none.
            if (op >= 2000 && model.empty()) break;
            const unsigned roll = rng() % 8;
            const bool bind = model.empty() || (op < 1000 ? roll < 6 : op < 2000 ? roll < 4 : false);
            if (bind) {
                // Now and then an id listed twice.
                const std::uint64_t id = !model.empty() && roll == 0 ? model[rng() % model.size()].id : next++;
                SnakeNode* node = rng() % 2 == 0 ? &nodes.emplace_back() : nullptr;
                r.bindSnakeNode(id, node);
                const std::vector<Entry> now = listed(r);
                ASSERT_FALSE(now.empty());
                model.push_back({id, now.back().seq, node});
            } else {
                const std::size_t at = pattern == 0 ? 0
                                       : pattern == 1
                                           ? rng() % model.size()
                                           : model.size() - 1 - std::min<std::size_t>(rng() % 3, model.size() - 1);
                const Entry e = model[at];
                const auto firstOf = [&](std::uint64_t id) {
                    return std::find_if(model.begin(), model.end(), [&](const Entry& m) { return m.id == id; });
                };
                auto erased = model.begin() + static_cast<std::ptrdiff_t>(at);
                switch (rng() % 6) {
                    case 0:
                        if (e.node != nullptr) r.unbindSnakeNode(e.id, e.node->BindSeq(), e.node->BindAt());
                        else r.unbindSnakeNode(e.id, e.seq);
                        break;
                    case 1: r.unbindSnakeNode(e.id, e.seq, static_cast<std::uint32_t>(rng() % 600)); break;
                    case 2:  // an unbound entry's binding: the walk
                        r.unbindSnakeNode(e.id, goneSeqs.empty() ? 0 : goneSeqs[rng() % goneSeqs.size()]);
                        erased = firstOf(e.id);
                        break;
                    case 3: {  // another entry's binding: that entry if it is of this id, else the walk
                        const Entry other = model[rng() % model.size()];
                        r.unbindSnakeNode(e.id, other.seq);
                        erased = other.id == e.id ? std::find(model.begin(), model.end(), other) : firstOf(e.id);
                        break;
                    }
                    case 4:
                        r.unbindSnakeNode(e.id);
                        erased = firstOf(e.id);
                        break;
                    default:  // not listed: nothing
                        r.unbindSnakeNode(next + 1000, e.seq);
                        erased = model.end();
                        break;
                }
                if (erased != model.end()) {
                    if (erased->node != nullptr) {
                        EXPECT_EQ(erased->node->BindSeq(), 0u);
                    }
                    goneSeqs.push_back(erased->seq);
                    model.erase(erased);
                }
            }
            ASSERT_EQ(listed(r), model) << "after operation " << op;
            ASSERT_EQ(r.getAllSnakeNodeNum(), static_cast<int>(model.size()));
            bool noSnake = false;
            for (const Region::SlotCount& c : r.SlotCounts()) noSnake |= c.slot < 0;
            ASSERT_EQ(r.HasNodesOfNoSnake(), noSnake);
            ASSERT_EQ(noSnake, !model.empty());  // no entry here has a snake
            for (const Entry& m : model) {
                if (m.node != nullptr) {
                    ASSERT_EQ(m.node->BindSeq(), m.seq);
                }
            }
        }
        EXPECT_TRUE(model.empty());
    }
}

// Unbinding a node object goes by its record of the binding; a node that records none has no
// entry with its object, so only an entry bound by its id alone is looked for (and found).
TEST_F(MapTest, UnbindingANodeByItsRecord) {
    StartGame(Data::GameMode::EndlessPVE);
    SnakePlayer* s = Place(1, {1500, 1000}, 62);
    gm.UpdateNodeRegions();
    SnakeNode* node = s->NodeAt(s->SnakeData().keyStep);
    ASSERT_TRUE(node->IsKeyNode());
    ASSERT_NE(node->BindSeq(), 0u);
    Region* region = gm.getMap()->getRegionByIndexPosition(node->regionIndexPosition());
    ASSERT_NE(region, nullptr);
    const int listed = region->getAllSnakeNodeNum();
    region->UnbindNode(*node);
    EXPECT_EQ(region->getAllSnakeNodeNum(), listed - 1);
    EXPECT_EQ(node->BindSeq(), 0u);
    region->UnbindNode(*node);  // in no list now: nothing else goes
    EXPECT_EQ(region->getAllSnakeNodeNum(), listed - 1);
    region->bindSnakeNode(node->GlobalId());  // its id alone
    ASSERT_TRUE(region->HasNodesOfNoSnake());
    region->UnbindNode(*node);
    EXPECT_EQ(region->getAllSnakeNodeNum(), listed - 1);
    EXPECT_FALSE(region->HasNodesOfNoSnake());
}

// A living snake's key nodes are listed from its nodes' records, the other entries from the
// region's store: the list read back holds both, in binding order, and an unbinding by id alone
// finds either kind.
TEST_F(MapTest, OwnedAndStoredEntriesListInBindingOrder) {
    StartGame(Data::GameMode::EndlessPVE);
    SnakePlayer* s = Place(1, {1500, 1000}, 62);
    gm.UpdateNodeRegions();
    const int k = s->SnakeData().keyStep;
    SnakeNode* node = s->NodeAt(k);
    ASSERT_TRUE(Region::IsOwned(node->BindAt()));
    Region* region = gm.getMap()->getRegionByIndexPosition(node->regionIndexPosition());
    ASSERT_NE(region, nullptr);
    const int before = region->getAllSnakeNodeNum();
    region->bindSnakeNode(9001);
    region->UnbindNode(*node);
    region->BindKeyNode(*node);
    ASSERT_TRUE(Region::IsOwned(node->BindAt()));
    EXPECT_EQ(s->BindSeqAt(k), node->BindSeq());
    region->bindSnakeNode(9002);
    const auto listed = [&] {
        std::vector<std::uint64_t> ids;
        std::uint64_t last = 0;
        region->ForEachSnakeNode([&](const Region::NodeRef& ref) {
            EXPECT_GT(ref.seq, last);
            last = ref.seq;
            ids.push_back(ref.id);
        });
        EXPECT_EQ(static_cast<int>(ids.size()), region->getAllSnakeNodeNum());
        return std::vector<std::uint64_t>(ids.end() - std::min<std::ptrdiff_t>(3, std::ssize(ids)), ids.end());
    };
    EXPECT_EQ(listed(), (std::vector<std::uint64_t>{9001, node->GlobalId(), 9002}));
    EXPECT_EQ(region->getAllSnakeNodeNum(), before + 2);

    region->unbindSnakeNode(node->GlobalId());
    EXPECT_EQ(node->BindSeq(), 0u);
    EXPECT_EQ(s->BindSeqAt(k), 0u);
    EXPECT_EQ(region->getAllSnakeNodeNum(), before + 1);
    region->unbindSnakeNode(9001);
    EXPECT_EQ(region->getAllSnakeNodeNum(), before);
    const std::vector<std::uint64_t> tail = listed();
    EXPECT_EQ(tail.back(), 9002u);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), node->GlobalId()), 0);
}

TEST_F(MapTest, StartFillsTheMapOverRenderedFrames) {
    Constants::loadingInit = false;
    StartGame(Data::GameMode::EndlessPVE);
    MapScript* map = gm.getMap();
    EXPECT_EQ(gm.FoodCount(), 0);
    gm.RenderFrame(1.0f / 60);  // the map starts: one item and one computer snake at once
    EXPECT_EQ(gm.FoodCount(), 1);
    EXPECT_EQ(gm.GetPlayerList().size(), 1u);
    for (int i = 0; i < 118; ++i) gm.RenderFrame(1.0f / 60);
    EXPECT_EQ(gm.FoodCount(), 119);
    gm.RenderFrame(1.0f / 60);
    gm.RenderFrame(1.0f / 60);
    EXPECT_EQ(gm.FoodCount(), 120);
    EXPECT_EQ(map->FoodFillRoutines(), 0);
    // One computer snake every 2 s of real time until ten are in the game.
    for (int i = 0; i < 10; ++i) gm.RenderFrame(1.0f / 60);
    EXPECT_EQ(gm.GetPlayerList().size(), 2u);  // 2.2 s have passed
    for (int i = 0; i < 60 * 30; ++i) gm.RenderFrame(1.0f / 60);
    EXPECT_EQ(gm.GetPlayerList().size(), 10u);
    EXPECT_FALSE(map->SnakeRoutineRunning());
}

TEST_F(MapTest, WarmUpCreatesEightSnakesAtOnce) {
    Constants::loadingInit = true;
    StartGame(Data::GameMode::EndlessPVE);
    gm.RenderFrame(0.02f);
    EXPECT_EQ(gm.GetPlayerList().size(), 8u);
    for (const SnakePlayer* s : gm.GetPlayerList()) {
        EXPECT_EQ(s->SnakeData().length, s->getExp());  // built at once
        EXPECT_GE(s->Id(), 100u);
        EXPECT_EQ(s->Data().ai, 1);
        EXPECT_GE(s->TeamId(), 1);
        EXPECT_LE(s->TeamId(), 9);
        EXPECT_GE(s->SnakeData().id, 0);
        EXPECT_LE(s->SnakeData().id, 37);
        const int e = s->getExp();
        EXPECT_TRUE((e >= 50 && e < 150) || (e >= 200 && e < 600) || (e >= 700 && e < 1000)) << e;
        EXPECT_NE(s->ai(), nullptr);
    }
}

TEST_F(MapTest, FoodAndSnakePassesOfTheStep) {
    StartGame(Data::GameMode::EndlessPVE);
    MapScript* map = gm.getMap();
    // Frames 1..5 after the last snake pass add nothing; from the sixth on one item each.
    for (int f = 1; f <= 5; ++f) map->EnterFrame(f);
    EXPECT_EQ(gm.FoodCount(), 0);
    map->EnterFrame(6);
    EXPECT_EQ(gm.FoodCount(), 1);
    EXPECT_EQ(gm.GetPlayerList().size(), 0u);
    map->EnterFrame(61);
    EXPECT_EQ(map->m_lastActionFrame, 61);
    EXPECT_EQ(gm.GetPlayerList().size(), 1u);  // one computer snake per pass
    map->EnterFrame(62);
    EXPECT_EQ(gm.FoodCount(), 2);
    // Power-ups: every 5 s of rendered-frame time, up to their limits, also on a full map.
    while (gm.FoodCount() < 120) gm.AddFoodRandom();
    for (int round = 0; round < 5; ++round) {
        gm.RenderFrame(5.01f);
        map->EnterFrame(70);
    }
    EXPECT_EQ(gm.FoodCount(), 120 + 3 + 2 + 2 + 2 + 5);
    EXPECT_EQ(gm.magnetNum(), 3);
    EXPECT_EQ(gm.magnifierNum(), 2);
    EXPECT_EQ(gm.mulNum(), 2);
    EXPECT_EQ(gm.speedUpNum(), 2);
    EXPECT_EQ(gm.coinNum(), 5);
}

TEST_F(MapTest, MultiplayerArenasSpawnFoodButNoComputerSnakes) {
    StartGame(Data::GameMode::EndlessPVP, 3);
    Step(300);
    EXPECT_GT(gm.FoodCount(), 100);
    EXPECT_TRUE(gm.GetPlayerList().empty());
    EXPECT_GT(gm.magnetNum(), 0);  // the step's own clock runs the power-up timer
}

TEST_F(MapTest, LobbyKeepsTwoSnakesAndNoFood) {
    Constants::loadingInit = false;
    StartGame(Data::GameMode::EndlessPVE, 0, true);
    std::size_t most = 0;
    for (int i = 0; i < 400; ++i) {
        gm.FixedStep();
        gm.RenderFrame(1.0f / 60);
        ASSERT_LE(gm.GetPlayerList().size(), 2u);
        most = std::max(most, gm.GetPlayerList().size());
    }
    EXPECT_EQ(most, 2u);
    // No map food and no power-ups: only what the lobby's snakes shed or leave behind.
    for (const NormalFood* f = gm.FirstFood(); f != nullptr; f = f->registryNext)
        EXPECT_FALSE(NormalFood::IsTool(f->Type()));
    EXPECT_EQ(gm.magnetNum() + gm.magnifierNum() + gm.mulNum() + gm.speedUpNum() + gm.coinNum(), 0);
}

TEST_F(MapTest, SeaLookAfterTheUserGrowsBig) {
    StartGame(Data::GameMode::EndlessPVP, 9);
    Place(1, {1500, 1000}, 3001);
    MapScript* map = gm.getMap();
    map->EnterFrame(1);
    EXPECT_TRUE(map->SeaBgVisible());
    EXPECT_EQ(map->loadNewBgState, Map::loadBgState::Start);
    for (int f = 2; f < 520 && map->loadNewBgState != Map::loadBgState::Done; ++f) map->EnterFrame(f);
    EXPECT_EQ(map->loadNewBgState, Map::loadBgState::Done);
    EXPECT_TRUE(gm.isSeaType);
    EXPECT_LE(map->DefaultBgAlpha(), 0.01f);
    // Sea food takes no picture number; tools keep their pictures.
    const int seed = gm.Context()->random->Seed();
    NormalFood* body = gm.AddSnakeBodyFood({100, 100}, 2);
    EXPECT_EQ(gm.Context()->random->Seed(), seed);
    EXPECT_TRUE(body->IsSeaType());
    EXPECT_EQ(body->ResourcePath(), "food/food_sea");
    EXPECT_EQ(gm.AddFood({100, 100}, 2, NormalFood::TYPE_MAGNET_FOOD)->ResourcePath(), "food/tool/magnet");
    gm.RestartGame();  // single-player restart: plain food again, snakes kept
    EXPECT_FALSE(gm.isSeaType);
    EXPECT_EQ(gm.GetPlayerList().size(), 1u);
    EXPECT_EQ(gm.FoodCount(), 1);  // the fill restarted with its first item
    EXPECT_EQ(gm.magnetNum(), 0);
    EXPECT_FALSE(gm.FirstFood()->IsSeaType());
}

}  // namespace
