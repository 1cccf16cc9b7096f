// The ring-buffer trail against a plain linked chain in which every node stores its own
// position, heading and last step, and a shift walks the whole chain. Both go through random
// growth, shedding, boosting and turning; every node's position, heading and last step must
// agree at every step, and so must the key nodes and the food dropped while shedding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>
#include <vector>

#include "ArenaTestSupport.h"
#include "arena/player/Trail.h"

namespace {

using namespace ArenaTest;
using Vermio::Game::Player::Trail;

// The chain as Parts of a linked list: head first, tail last.
class LinkedChain {
public:
    struct Node {
        Vec2 pos;
        float heading = 0;
        Vec2 dir;
    };

    void Create(Vec2 pos, float headHeading, Vec2 headDir) {
        nodes.clear();
        nodes.push_back({pos, headHeading, headDir});
        nodes.push_back({pos, 0, {}});  // tail created at pos, then moved onto the head: step 0
    }
    // Each node goes where its predecessor was; the head to pos.
    void Shift(Vec2 pos, float z) {
        Vec2 prevPos = pos;
        float prevHeading = z;
        for (Node& n : nodes) {
            const Vec2 oldPos = n.pos;
            const float oldHeading = n.heading;
            MoveTo(n, prevPos, prevHeading);
            prevPos = oldPos;
            prevHeading = oldHeading;
        }
    }
    // A node created at the origin, linked between the tail's predecessor and the tail.
    void Append() {
        auto tail = std::prev(nodes.end());
        auto before = std::prev(tail);
        Node fresh{{0, 0}, 123.0f, {}};
        MoveTo(fresh, before->pos, 0);
        auto inserted = nodes.insert(tail, fresh);
        MoveTo(*tail, inserted->pos, 0);
    }
    // The node before the tail leaves; the tail moves onto its predecessor. Returns its place.
    Vec2 RemoveBeforeTail() {
        auto tail = std::prev(nodes.end());
        auto gone = std::prev(tail);
        const Vec2 place = gone->pos;
        auto before = std::prev(gone);
        nodes.erase(gone);
        MoveTo(*tail, before->pos, 0);
        return place;
    }
    const Node& At(int k) const { return *std::next(nodes.begin(), k); }
    int Count() const { return static_cast<int>(nodes.size()); }

    std::list<Node> nodes;

private:
    static void MoveTo(Node& n, Vec2 pos, float z) {
        n.dir = pos - n.pos;
        n.pos = pos;
        n.heading = z;
    }
};

::testing::AssertionResult Same(const LinkedChain& model, const Trail& trail) {
    if (model.Count() != trail.Count())
        return ::testing::AssertionFailure() << "count " << trail.Count() << " vs " << model.Count();
    int k = 0;
    for (const auto& n : model.nodes) {
        const Vec2 p = trail.Position(k), d = trail.Direction(k);
        if (!p.Same(n.pos) || !d.Same(n.dir) || trail.Heading(k) != n.heading)
            return ::testing::AssertionFailure()
                   << "node " << k << ": pos " << p.x << "," << p.y << " vs " << n.pos.x << "," << n.pos.y << " dir "
                   << d.x << "," << d.y << " vs " << n.dir.x << "," << n.dir.y << " heading " << trail.Heading(k)
                   << " vs " << n.heading;
        ++k;
    }
    return ::testing::AssertionSuccess();
}

TEST(TrailEquivalence, RandomOperationsMatchTheLinkedChain) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        Trail trail;
        LinkedChain model;
        const Vec2 start{std::uniform_real_distribution<float>(0, 3000)(rng), 500};
        const Vec2 staleDir{0.3f, -0.7f};
        trail.Reset(start, 45.0f, staleDir);
        model.Create(start, 45.0f, staleDir);
        ASSERT_TRUE(Same(model, trail));
        std::vector<Vec2> seen{start, start};
        std::uint64_t seenChanges = trail.Changes();
        float angle = 0;
        for (int op = 0; op < 1500; ++op) {
            const int what = std::uniform_int_distribution<int>(0, 9)(rng);
            if (what < 6) {
                angle += std::uniform_real_distribution<float>(-10, 10)(rng);
                const Vec2 n{std::cos(angle * 0.0174533f), std::sin(angle * 0.0174533f)};
                const Vec2 next = trail.Position(0) + n;
                trail.Shift(next, angle);
                model.Shift(next, angle);
            } else if (what < 8) {
                const int burst = std::uniform_int_distribution<int>(1, 6)(rng);
                for (int i = 0; i < burst; ++i) {
                    trail.InsertBeforeTail();
                    model.Append();
                    ASSERT_TRUE(Same(model, trail)) << "round " << round << " op " << op;
                }
            } else {
                const int burst = std::uniform_int_distribution<int>(1, 4)(rng);
                for (int i = 0; i < burst && model.Count() > 2; ++i) {
                    const Vec2 place = trail.Position(trail.Count() - 2);
                    trail.RemoveBeforeTail();
                    EXPECT_TRUE(place.Same(model.RemoveBeforeTail()));
                    ASSERT_TRUE(Same(model, trail)) << "round " << round << " op " << op;
                }
            }
            ASSERT_TRUE(Same(model, trail)) << "round " << round << " op " << op;
            // A reader's copy of the places is good only while Changes() stays the same.
            std::vector<Vec2> places;
            places.reserve(static_cast<std::size_t>(trail.Count()));
            for (int k = 0; k < trail.Count(); ++k) places.push_back(trail.Position(k));
            if (places.size() != seen.size() ||
                !std::equal(places.begin(), places.end(), seen.begin(), [](Vec2 a, Vec2 b) { return a.Same(b); })) {
                ASSERT_NE(trail.Changes(), seenChanges) << "round " << round << " op " << op;
            }
            seen = std::move(places);
            seenChanges = trail.Changes();
        }
    }
}

// The ranges a cell reader visits hold every body node whose cell changed since the reader
// settled: random walks over small cells, growth and shedding bursts, readers settling after a
// random number of operations (sometimes after many, so that nodes moved far).
void CheckMovedRanges(std::uint64_t edgeRoom) {
    std::mt19937 rng(4242);
    const auto cellsOf = [](Vec2 p) {
        Trail::Cells c;
        c.region = {static_cast<int>(std::floor(p.x / 23.0f)), static_cast<int>(std::floor(p.y / 23.0f))};
        c.grid = static_cast<int>(std::floor(p.x / 16.0f)) * 1000 + static_cast<int>(std::floor(p.y / 16.0f));
        return c;
    };
    for (int round = 0; round < 30; ++round) {
        Trail trail(edgeRoom);
        const Vec2 start{500, 500};
        trail.Reset(start, 0.0f, {}, cellsOf(start));
        for (int i = 0; i < round * 7; ++i) trail.InsertBeforeTail();
        // Each reader: the trail's Laid() when it settled and every body node's cell then.
        // Nodes shed and added again are other nodes: `fewest` is the smallest body since.
        struct Reader {
            unsigned kind = 0;
            std::uint64_t since = 0;
            std::vector<Trail::Cells> cells;
            int fewest = 0;
            bool settled = false;
        };
        Reader readers[2];
        readers[0].kind = Trail::REGION_EDGE;
        readers[1].kind = Trail::GRID_EDGE;
        const auto settle = [&](Reader& r) {
            r.since = trail.Laid();
            r.cells.assign(static_cast<std::size_t>(trail.Count()), Trail::Cells{});
            for (int k = 1; k <= trail.Count() - 2; ++k) r.cells[static_cast<std::size_t>(k)] = trail.CellsAt(k);
            trail.Settle(r.kind);
            r.fewest = trail.Count() - 2;
            r.settled = true;
        };
        float angle = 0;
        for (int op = 0; op < 2000; ++op) {
            const int what = std::uniform_int_distribution<int>(0, 19)(rng);
            if (what < 14) {
                angle += std::uniform_real_distribution<float>(-25, 25)(rng);
                const Vec2 next =
                    trail.Position(0) + Vec2{std::cos(angle * 0.0174533f), std::sin(angle * 0.0174533f)} * 3.0f;
                trail.Shift(next, angle, cellsOf(next));
            } else if (what < 16) {
                for (int i = std::uniform_int_distribution<int>(1, 5)(rng); i > 0; --i) trail.InsertBeforeTail();
            } else if (what < 17) {
                for (int i = std::uniform_int_distribution<int>(1, 5)(rng); i > 0 && trail.Count() > 2; --i)
                    trail.RemoveBeforeTail();
                for (Reader& r : readers) r.fewest = std::min(r.fewest, trail.Count() - 2);
            } else {
                Reader& r = readers[what % 2];
                if (r.settled) {
                    std::vector<bool> covered(static_cast<std::size_t>(trail.Count()), false);
                    int previous = 0;
                    trail.ForEachMovedRange(r.since, r.kind, [&](int lo, int hi) {
                        ASSERT_GT(lo, previous) << "rising and disjoint";
                        ASSERT_LE(lo, hi);
                        ASSERT_LE(hi, trail.Count() - 2);
                        for (int k = lo; k <= hi; ++k) covered[static_cast<std::size_t>(k)] = true;
                        previous = hi;
                    });
                    for (int k = 1; k <= trail.Count() - 2; ++k) {
                        const auto at = static_cast<std::size_t>(k);
                        const Trail::Cells now = trail.CellsAt(k);
                        const bool changed =
                            k > r.fewest || (r.kind == Trail::REGION_EDGE ? now.region != r.cells[at].region
                                                                          : now.grid != r.cells[at].grid);
                        if (changed) {
                            ASSERT_TRUE(covered[at]) << "round " << round << " op " << op << " node " << k;
                        }
                    }
                    // A reader of every step-th node is given exactly the multiples in the ranges,
                    // each with its place among the multiples.
                    for (const int step : {1, 3, 12}) {
                        std::vector<int> expected, given;
                        for (int k = step; k <= trail.Count() - 2; k += step)
                            if (covered[static_cast<std::size_t>(k)]) expected.push_back(k);
                        bool placed = true;
                        trail.ForEachMovedKeyNode(r.since, r.kind, step, [&](int k, int j) {
                            given.push_back(k);
                            placed &= j * step == k;
                        });
                        ASSERT_EQ(given, expected) << "round " << round << " op " << op << " step " << step;
                        ASSERT_TRUE(placed) << "round " << round << " op " << op << " step " << step;
                    }
                }
                if (std::uniform_int_distribution<int>(0, 3)(rng) != 0) settle(r);
            }
        }
    }
}

TEST(TrailEdges, MovedRangesHoldEveryNodeThatChangedCell) { CheckMovedRanges(UINT32_MAX); }

// The same with a small room for the edges' numbers: their base moves up again and again.
TEST(TrailEdges, MovedRangesSurviveMovingTheEdgeBase) { CheckMovedRanges(40); }

// The real snake, driven through growth routines, boosting (which sheds), speed-up items and
// turning, beside the model. The model is told only what a player could see from outside:
// how many nodes were shed and added, and the snake's speed and direction.
class SnakeEquivalence : public ArenaFixture {};

TEST_F(SnakeEquivalence, RealSnakeMatchesTheLinkedChainAtEveryStep) {
    StartGame(Data::GameMode::EndlessPVP, 99);
    std::mt19937 rng(777);
    SnakePlayer* s = Place(1, {1500, 1000}, 62);
    ASSERT_NE(s, nullptr);
    LinkedChain model;
    model.Create({1500, 1000}, 0, {});
    for (int i = 0; i < 62; ++i) model.Append();

    const auto compare = [&](int step) -> ::testing::AssertionResult {
        const Trail& trail = s->GetTrail();
        auto same = Same(model, trail);
        if (!same) return same << " at step " << step;
        // Node objects report their trail values; key nodes are exactly the multiples of keyStep.
        const int keyStep = Vermio::Game::Player::KeyStepOf(s->SnakeData());
        auto it = model.nodes.begin();
        for (int k = 0; k < trail.Count(); ++k, ++it) {
            const SnakeNode* node = s->NodeAt(k);
            const auto& m = *it;
            if (!node->Position().Same(m.pos) || !node->Direction().Same(m.dir) || node->Heading() != m.heading)
                return ::testing::AssertionFailure() << "node object " << k << " at step " << step;
            const bool key = k == 0 || k == trail.Count() - 1 || node->Index() % keyStep == 0;
            if (node->IsKeyNode() != key || (key && gm.getSnakeNode(node->GlobalId()) != node))
                return ::testing::AssertionFailure() << "key state of node " << k << " at step " << step;
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(compare(0));

    float angle = 0;
    for (int step = 1; step <= 3000; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 99)(rng);
        if (what < 30) {
            angle += std::uniform_real_distribution<float>(-120, 120)(rng);
            s->setDirection({std::cos(angle * 0.0174533f), std::sin(angle * 0.0174533f)});
        } else if (what < 38) {
            s->DoVKey_Move(Data::GameVKey::SpeedUp, what < 34 ? 6.0f : 3.0f);
        } else if (what < 42) {
            // Growth: the resize now, then one node, then four per rendered frame.
            s->AddNodes(std::uniform_int_distribution<int>(1, 40)(rng), false);
        } else if (what < 44) {
            NormalFood* item = gm.AddFood({10, 10}, 1, NormalFood::TYPE_SPEEDUP_FOOD);
            s->hasEatFood(*item);
        } else if (what < 47 && s->SnakeData().length > 3) {
            // Shedding directly: the food lands where each shed node was.
            const int cnt = std::uniform_int_distribution<int>(1, 3)(rng);
            for (int i = 0; i < cnt; ++i) {
                const Vec2 place = model.RemoveBeforeTail();
                s->SubNodes(1);
                ASSERT_TRUE(gm.getFoodByFoodId(gm.LastFoodId())->Position().Same(place)) << "step " << step;
            }
        }
        // One rendered frame of growth, mirrored by the nodes it added.
        const int before = s->SnakeData().length;
        s->TickGrowth();
        for (int i = before; i < s->SnakeData().length; ++i) model.Append();
        ASSERT_TRUE(compare(step));

        // One frame step: boost cost first (each shed node drops food at its place), then
        // the shifts along the new direction.
        const int lengthBefore = s->SnakeData().length;
        const std::uint64_t foodBefore = gm.LastFoodId();
        s->EnterFrame(step);
        const int shed = lengthBefore - s->SnakeData().length;
        ASSERT_GE(shed, 0);
        std::uint64_t foodId = foodBefore;
        for (int i = 0; i < shed; ++i) {
            const Vec2 place = model.RemoveBeforeTail();
            ASSERT_TRUE(gm.getFoodByFoodId(++foodId)->Position().Same(place)) << "step " << step;
        }
        const Vec2 n = s->MoveDirection().Normalized();
        if (!Vec2::IsZero(s->MoveDirection()))
            for (int i = 0; static_cast<float>(i) < s->MoveSpeed(); ++i)
                model.Shift(model.At(0).pos + n, s->getHeadAngle());
        ASSERT_TRUE(compare(step));
        if (step % 50 == 0) gm.Factory().ClearReleasedObjects();
    }

    // Death into food: one body food per key node, within 20 units of it.
    const std::uint64_t foodBefore = gm.LastFoodId();
    std::vector<Vec2> keyPlaces;
    s->ForEachKeyNode([&](SnakeNode* node) { keyPlaces.push_back(node->Position()); });
    s->Blast();
    ASSERT_EQ(gm.LastFoodId() - foodBefore, keyPlaces.size());
    for (std::size_t i = 0; i < keyPlaces.size(); ++i) {
        const Vec2 d = gm.getFoodByFoodId(foodBefore + 1 + i)->Position() - keyPlaces[i];
        EXPECT_EQ(d.x, std::floor(d.x));
        EXPECT_TRUE(d.x >= -20 && d.x <= 19 && d.y >= -20 && d.y <= 19) << d.x << "," << d.y;
    }

    // Rebirth from the pool: the reused head starts with the heading and step it last had.
    const LinkedChain::Node lastHead = model.At(0);
    gm.ReleasePlayer(1);
    gm.Factory().ClearReleasedObjects();
    s = gm.CreatePlayerAt(1, {700, 700});
    ASSERT_NE(s, nullptr);
    model.Create({700, 700}, lastHead.heading, lastHead.dir);
    for (int i = 0; i < s->SnakeData().length; ++i) model.Append();
    ASSERT_TRUE(compare(-1));
}

}  // namespace
