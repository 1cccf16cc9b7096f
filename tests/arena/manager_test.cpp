// The game manager: keys, players, ranking, the update set, collisions, kill credit, eating
// and the computer snakes' reactions and type choice.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ArenaTestSupport.h"

namespace {

using namespace ArenaTest;
using Player::Component::PCSnakeAI;

class ManagerTest : public ArenaFixture {
protected:
    // Moves a snake straight for `steps` steps on its own (its body strings out behind it and
    // its invincibility runs out), then brings the region grid up to date.
    void Stretch(SnakePlayer* s, Vec2 dir, int steps) {
        for (int i = 0; i < steps; ++i) {
            s->setDirection(dir);
            s->EnterFrame(i);
        }
        gm.UpdateNodeRegions();
    }
    std::map<std::uint32_t, int> deaths;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> kills;
    void Listen() {
        gm.onPlayerDie.Add([this](std::uint32_t id) { ++deaths[id]; });
        gm.onPlayerKill.Add([this](std::uint32_t killer, std::uint32_t victim) { kills.emplace_back(killer, victim); });
    }
    // The user (id 1) and snake 2 moving head-on in a multiplayer arena, 20 units apart; the
    // next step brings their heads within touching distance.
    std::pair<SnakePlayer*, SnakePlayer*> HeadOn(int userExp, int otherExp) {
        StartGame(Data::GameMode::EndlessPVP, 2);
        Listen();
        SnakePlayer* user = Place(1, {790, 1000}, userExp);
        SnakePlayer* other = Place(2, {1410, 1000}, otherExp);
        Stretch(user, {1, 0}, 100);
        Stretch(other, {-1, 0}, 100);
        user->setDirection({1, 0});
        other->setDirection({-1, 0});
        return {user, other};
    }
    Data::AIData Reactive() const {
        Data::AIData cfg;
        cfg.id = 1;
        cfg.headDistance = 8;
        cfg.attackHead = 0;
        cfg.eatBodyTime = 10;
        cfg.eatNormalMinTime = 10;
        cfg.eatNormalMaxTime = 10;
        cfg.avoidCollide = 10000;  // reacts to every node it meets
        return cfg;
    }
};

TEST_F(ManagerTest, VirtualKeysAndCreation) {
    StartGame(Data::GameMode::EndlessPVP, 11);
    Register(7, 62);
    gm.InputVKey(Data::GameVKey::MoveX, 1, 0);  // no player: ignored
    EXPECT_TRUE(gm.GetPlayerList().empty());
    gm.InputVKey(Data::GameVKey::GAME_EXIT, 0, 7);  // no snake yet: nothing
    gm.InputVKey(Data::GameVKey::CreatePlayer, 0, 7);
    ASSERT_EQ(gm.GetPlayerList().size(), 1u);
    SnakePlayer* s = gm.GetPlayer(7);
    gm.InputVKey(Data::GameVKey::CreatePlayer, 0, 7);  // alive: no second snake
    EXPECT_EQ(gm.GetPlayerList().size(), 1u);
    EXPECT_EQ(gm.GetPlayer(7), s);
    gm.InputVKey(Data::GameVKey::MoveY, -0.5f, 7);
    gm.InputVKey(Data::GameVKey::MoveX, 0.25f, 7);
    EXPECT_TRUE(s->InputMoveDirection().Same({0.25f, -0.5f}));
    gm.InputVKey(Data::GameVKey::SpeedUp, 6, 7);
    EXPECT_TRUE(s->isSpeedUp());
    EXPECT_EQ(gm.CreatePlayer(8), nullptr);  // not registered
    EXPECT_EQ(s->Data().killNumThisLife, 0);
    EXPECT_STREQ(s->LogTag(), "SnakePlayer[7]");
    gm.InputVKey(Data::GameVKey::GAME_EXIT, 0, 7);  // the player left: its snake goes with it
    EXPECT_TRUE(gm.GetPlayerList().empty());
}

TEST_F(ManagerTest, SnakesAreCreatedNearTheUserInsideTheInnerMap) {
    StartGame(Data::GameMode::EndlessPVE);
    Place(1, {100, 100});
    for (std::uint32_t id = 200; id < 260; ++id) {
        Register(id, 20);
        SnakePlayer* s = gm.CreatePlayer(id);
        ASSERT_NE(s, nullptr);
        const Vec2 p = s->Position();
        EXPECT_GE(p.x, 300.0f);
        EXPECT_LE(p.x, 700.0f);
        EXPECT_GE(p.y, 2048.0f * 0.1f - 0.01f);
        EXPECT_LE(p.y, 600.0f);
    }
}

TEST_F(ManagerTest, RankingOrdersByExpKeepingEarlierSnakesFirst) {
    StartGame(Data::GameMode::EndlessPVP);
    const int exps[] = {50, 80, 80, 20};
    for (int i = 0; i < 4; ++i) Place(static_cast<std::uint32_t>(10 + i), {500.0f + 300 * i, 500}, exps[i]);
    std::vector<std::uint32_t> order;
    gm.onPlayerRank.Add([&](const std::vector<SnakePlayer*>& list) {
        order.clear();
        for (const SnakePlayer* s : list) order.push_back(s->Id());
    });
    gm.SortTheSnakes();
    EXPECT_EQ(order, (std::vector<std::uint32_t>{11, 12, 10, 13}));
    // Raised by the step once a second (51 steps: 0.02 added up in single precision).
    order.clear();
    Step(50);
    EXPECT_TRUE(order.empty());
    Step(1);
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(ManagerTest, ReleaseKeepsRecordsAndContext) {
    StartGame(Data::GameMode::EndlessPVP, 3);
    Place(1, {500, 500});
    int dies = 0, ranks = 0;
    gm.onPlayerDie.Add([&](std::uint32_t) { ++dies; });
    gm.onPlayerRank.Add([&](const std::vector<SnakePlayer*>&) { ++ranks; });
    const Data::GameContext* context = gm.Context();
    gm.ReleaseGame();
    EXPECT_FALSE(gm.IsRunning());
    EXPECT_NE(gm.getUserPlayerData(), nullptr);
    EXPECT_EQ(gm.Context(), context);
    EXPECT_FALSE(static_cast<bool>(gm.onPlayerDie));  // emptied
    EXPECT_TRUE(static_cast<bool>(gm.onPlayerRank));  // kept
    EXPECT_EQ(services.bgmStops, 1);
    gm.EnterFrame(5);  // idle: nothing
    EXPECT_EQ(gm.Context()->currentFrameIndex, 0);
    StartGame(Data::GameMode::EndlessPVP, 3);
    gm.CreateGame(Data::GameParam{}, false);  // refused while running
    EXPECT_EQ(gm.Context()->param.randSeed, 3);
}

TEST_F(ManagerTest, FourSnakesOnScreenMeanNoOtherSnakeMoves) {
    StartGame(Data::GameMode::EndlessPVE);
    Place(1, {1500, 1000});
    Place(2, {1400, 1000});
    Place(3, {1600, 1000});
    Place(4, {1500, 1100});
    SnakePlayer* far = Place(5, {200, 200});
    gm.UpdateNodeRegions();
    const Vec2 before = far->Position();
    Step(30);
    EXPECT_TRUE(far->Position().Same(before));
    EXPECT_EQ(gm.LastUpdateSet(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_NE(gm.GetPlayer(5), nullptr);  // need 0: never taken out
}

TEST_F(ManagerTest, TwoOnScreenAndFiveOffScreen) {
    StartGame(Data::GameMode::EndlessPVP, 21);
    Place(1, {1500, 1000});
    Place(2, {1450, 1000});
    const std::vector<std::uint32_t> others = {30, 31, 32, 33, 34};
    for (std::size_t i = 0; i < others.size(); ++i) Place(others[i], {150.0f + 120 * i, 150});
    for (SnakePlayer* s : gm.GetPlayerList()) s->SetMoveSpeed(0);  // all stand still
    gm.UpdateNodeRegions();
    std::set<std::size_t> starts;
    for (int step = 0; step < 200; ++step) {
        Step();
        const auto& set = gm.LastUpdateSet();
        ASSERT_EQ(set.size(), 4u);
        EXPECT_EQ(set[0], 1u);
        EXPECT_EQ(set[1], 2u);
        // Two neighbours of the off-screen list, starting anywhere but at its last entry.
        const auto at = std::find(others.begin(), others.end(), set[2]) - others.begin();
        ASSERT_LT(at, 4);
        EXPECT_EQ(set[3], others[static_cast<std::size_t>(at) + 1]);
        starts.insert(static_cast<std::size_t>(at));
    }
    EXPECT_EQ(starts.size(), 4u);
    EXPECT_EQ(gm.GetPlayerList().size(), 7u);  // multiplayer: none taken out
}

TEST_F(ManagerTest, OffScreenSnakesAreTakenOutInSinglePlayerGames) {
    StartGame(Data::GameMode::EndlessPVE);
    Listen();
    // The user alone on screen and nine standing snakes elsewhere: ten, so no new ones come.
    Place(1, {1500, 1000});
    for (std::uint32_t id = 40; id < 49; ++id) Place(id, {150.0f + 60 * (id - 40), 150});
    for (SnakePlayer* s : gm.GetPlayerList()) s->SetMoveSpeed(0);
    gm.UpdateNodeRegions();
    int steps = 0;
    while (deaths.empty() && steps < 5000) {
        Step();
        ++steps;
    }
    ASSERT_EQ(deaths.size(), 1u) << "a chance of (49 + 150) in 10000 per step for the chosen one";
    const auto [id, count] = *deaths.begin();
    EXPECT_EQ(count, 2);  // raised when taken out, and once more at the end of the step
    EXPECT_EQ(gm.GetPlayer(id), nullptr);
    EXPECT_NE(gm.GetPlayer(1), nullptr);  // never the user
    EXPECT_EQ(gm.GetPlayerList().size(), 9u);
}

// While the user waits to be reborn no snake is on its screen block; the computer snakes must
// not be taken out off screen then, or the arena empties before the user comes back.
TEST_F(ManagerTest, TheComputerSnakesStayWhileTheUserIsDead) {
    Constants::loadingInit = true;  // the map makes its first snakes at once
    Register(1, 62);
    StartGame(Data::GameMode::EndlessPVE);
    int fewest = 1000;
    for (int f = 1; f <= 5000; ++f) {
        gm.EnterFrame(f);
        gm.RenderFrame(0.02f);
        if (f > 700) fewest = std::min(fewest, static_cast<int>(gm.GetPlayerList().size()));
    }
    EXPECT_EQ(gm.getUserPlayer(), nullptr);
    EXPECT_GE(fewest, Constants::ALL_SNAKE_NUM - 3) << "deaths by borders and bites only, refilled by the map";
    EXPECT_GE(static_cast<int>(gm.GetPlayerList().size()), Constants::ALL_SNAKE_NUM - 2);
    // The user comes back to a full arena, and from then on off-screen removal works again.
    ASSERT_NE(gm.CreatePlayer(1), nullptr);
}

TEST_F(ManagerTest, EqualHeadsSurviveEachOther) {
    const auto [a, b] = HeadOn(62, 62);
    ASSERT_FALSE(a->Invincible());
    ASSERT_NEAR(Vec2::Distance(a->Position(), b->Position()), 20.0f, 1e-3f);
    Step();                       // 14 units apart: the heads touch
    EXPECT_EQ(gm.killAllNum, 2);  // each snake counted its hit
    EXPECT_NE(gm.GetPlayer(1), nullptr);
    EXPECT_NE(gm.GetPlayer(2), nullptr);
    EXPECT_TRUE(deaths.empty());
}

TEST_F(ManagerTest, SmallerHeadDiesAndTheBiggerOneGetsTheKill) {
    HeadOn(100, 62);
    const std::uint64_t food = gm.LastFoodId();
    Step();
    EXPECT_EQ(gm.GetPlayer(2), nullptr);
    EXPECT_EQ(deaths[2], 1);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0], std::make_pair(1u, 2u));
    EXPECT_EQ(gm.getUserPlayerData()->killNum, 1);
    EXPECT_EQ(gm.getUserPlayerData()->killNumThisLife, 1);
    EXPECT_EQ(services.killTasks, 1);
    EXPECT_TRUE(services.lastFirstKill);
    EXPECT_GT(gm.LastFoodId(), food);  // the dead snake turned into food
}

TEST_F(ManagerTest, TheUsersDeathRaisesNoKill) {
    HeadOn(62, 100);
    Step();
    EXPECT_EQ(gm.getUserPlayer(), nullptr);
    EXPECT_EQ(deaths[1], 1);
    EXPECT_TRUE(kills.empty());
    EXPECT_EQ(services.shutdowns, 1);
    EXPECT_EQ(gm.GetPlayerData(2)->killNum, 1);
    EXPECT_EQ(services.killTasks, 0);
}

// A snake whose key-node spacing changes in its turn (it ate) is still seen by the snakes that
// come after it in the same pass: the node index holds its old key nodes, so the scan takes its
// key nodes as they are now.
TEST_F(ManagerTest, ASnakeThatGrewEarlierInThePassStillKills) {
    StartGame(Data::GameMode::EndlessPVP, 3);
    Listen();
    SnakePlayer* wall = Place(9, {1000, 1000}, 777);  // keyStep 6, one node below 7
    Stretch(wall, {0, 1}, 150);                       // a body along x = 1000, up from y = 1000
    wall->setDirection({0, 1});
    SnakePlayer* victim = Place(2, {1000, 1120}, 62);  // its head on the wall's body
    victim->setDirection({0, 1});
    victim->SetInvincible(false);
    victim->SnakeData().invincibleSeconds = 0;
    ASSERT_EQ(wall->SnakeData().keyStep, 6);
    // The wall (stepped first: the pass goes from the highest id down) eats an item at its
    // head, and what it ate becomes nodes at once: a new spacing.
    wall->SnakeData().ExperienceNotToNodes = 5000;
    gm.AddNormalFood(wall->Position() + Vec2{0, 4}, 1);
    Step();
    ASSERT_GT(wall->SnakeData().keyStep, 6) << "the wall's key nodes changed in the pass";
    EXPECT_EQ(gm.GetPlayer(2), nullptr) << "the victim touched the wall in the same step";
    EXPECT_EQ(deaths[2], 1);
    EXPECT_NE(gm.GetPlayer(9), nullptr);
}

TEST_F(ManagerTest, InvincibleSnakesDoNotDieOfTouching) {
    SnakePlayer* other = HeadOn(100, 62).second;
    other->SetInvincible(true);
    other->SnakeData().invincibleSeconds = 2;
    Step();
    EXPECT_NE(gm.GetPlayer(2), nullptr);
    EXPECT_EQ(gm.killAllNum, 0);
}

TEST_F(ManagerTest, BorderDeathLeavesFoodTwice) {
    StartGame(Data::GameMode::EndlessPVP, 2);
    Listen();
    SnakePlayer* s = Place(1, {2699, 1000}, 12);
    Stretch(s, {1, 0}, 100);  // head at 2999, invincibility over
    ASSERT_LT(s->Position().x, 3000.0f);
    int keys = 0;
    s->ForEachKeyNode([&](SnakeNode*) { ++keys; });
    const std::uint64_t food = gm.LastFoodId();
    s->setDirection({1, 0});
    Step();
    EXPECT_EQ(gm.getUserPlayer(), nullptr);
    EXPECT_EQ(deaths[1], 1);
    EXPECT_EQ(services.shutdowns, 1);
    // Two body items per key node, plus whatever the map spawned in that step.
    int body = 0;
    for (std::uint64_t id = food + 1; id <= gm.LastFoodId(); ++id)
        if (const NormalFood* f = gm.getFoodByFoodId(id)) body += f->Type() == NormalFood::TYPE_SNAKEBODY_FOOD;
    EXPECT_EQ(body, 2 * keys);
}

TEST_F(ManagerTest, KillStreaksCountKillsAtMostFiveSecondsApart) {
    StartGame(Data::GameMode::EndlessPVE);
    SnakePlayer* user = Place(1, {1500, 1000});
    SnakeNode* head = user->Head();
    struct Case {
        double gap;
        int streak;
    };
    const Case cases[] = {{0, 1}, {5.0, 2}, {5.0, 3}, {5.1, 1}, {0.5, 2}};
    for (const Case& c : cases) {
        services.clock += c.gap;
        head->AddOneKillNum();
        EXPECT_EQ(user->Data().killSerial, c.streak) << c.gap;
    }
    EXPECT_EQ(user->Data().killNum, 5);
    EXPECT_EQ(services.killTasks, 5);
    EXPECT_DOUBLE_EQ(user->Data().lastKillTime, services.clock);
}

TEST_F(ManagerTest, MultiplayerStreaksRunOnArenaTime) {
    StartGame(Data::GameMode::EndlessPVP);
    SnakePlayer* s = Place(3, {1500, 1000});
    s->Head()->AddOneKillNum();
    services.clock += 1000;  // the wall clock is not read
    Step(250);               // 5.0 s of arena time
    s->Head()->AddOneKillNum();
    EXPECT_EQ(s->Data().killSerial, 2);
    EXPECT_DOUBLE_EQ(s->Data().lastKillTime, 250 * 0.02);
}

TEST_F(ManagerTest, EatingAnimationsKeepItemsRegisteredUntilTheyEnd) {
    StartGame(Data::GameMode::EndlessPVE);
    UseViews();
    SnakePlayer* s = Place(1, {1500, 1000});
    gm.UpdateNodeRegions();
    NormalFood* food = gm.AddFood(s->Position() + Vec2{20, 0}, 1, NormalFood::TYPE_NORMAL_FOOD);
    const std::uint64_t id = food->FoodId();
    s->setDirection({-1, 0});
    Step();
    ASSERT_EQ(views.animations, (std::vector<std::uint64_t>{id}));
    EXPECT_EQ(gm.getFoodByFoodId(id), food);  // still registered while the animation runs
    EXPECT_EQ(s->getExp(), 63);
    EXPECT_EQ(services.eats, 1);
    Map::Region* region = gm.getMap()->getRegion(food->Position());
    EXPECT_EQ(region->getAllFoodNum(), 0);  // but nobody can eat it again
    gm.OnEatAnimationEnd(id);
    EXPECT_EQ(gm.getFoodByFoodId(id), nullptr);
    EXPECT_FALSE(views.HasView(*food));
    // Without a view the item is removed at once.
    gm.SetViews(nullptr);
    NormalFood* plain = gm.AddFood(s->Position() + Vec2{5, 0}, 1, NormalFood::TYPE_NORMAL_FOOD);
    const std::uint64_t plainId = plain->FoodId();
    Step();
    EXPECT_EQ(gm.getFoodByFoodId(plainId), nullptr);
}

TEST_F(ManagerTest, MultiplayerEatenItemsLeaveAfterFifteenStepsWithOrWithoutViews) {
    for (const bool withViews : {false, true}) {
        StartGame(Data::GameMode::EndlessPVP, 8);
        if (withViews) UseViews();
        SnakePlayer* s = Place(1, {1500, 1000});
        gm.UpdateNodeRegions();
        NormalFood* food = gm.AddFood(s->Position() + Vec2{20, 0}, 1, NormalFood::TYPE_MAGNET_FOOD);
        const std::uint64_t id = food->FoodId();
        s->setDirection({-1, 0});
        Step();
        EXPECT_EQ(views.animations.size(), withViews ? 1u : 0u);
        gm.OnEatAnimationEnd(id);  // the views' end changes nothing here
        EXPECT_EQ(gm.magnetNum(), 1);
        Step(14);
        EXPECT_NE(gm.getFoodByFoodId(id), nullptr);
        Step();
        EXPECT_EQ(gm.getFoodByFoodId(id), nullptr);
        EXPECT_EQ(gm.magnetNum(), 0);
        gm.ReleaseGame();
        gm.SetViews(nullptr);
        views.animations.clear();
    }
}

TEST_F(ManagerTest, MagnetDoublesTheEatingRadius) {
    StartGame(Data::GameMode::EndlessPVP, 4);
    SnakePlayer* s = Place(1, {1500, 1000});
    gm.UpdateNodeRegions();
    const float r = s->HitDistance();  // 8 at view scale 0.4
    NormalFood* far = gm.AddFood(s->Position() + Vec2{0, 7 * r}, 1, NormalFood::TYPE_NORMAL_FOOD);
    EXPECT_FALSE(s->TryEatFood(*far));
    s->hasEatFood(*gm.AddFood({5, 5}, 1, NormalFood::TYPE_MAGNET_FOOD));
    EXPECT_TRUE(s->TryEatFood(*far));
    EXPECT_FALSE(s->TryEatFood(*gm.AddFood(s->Position() + Vec2{0, 8 * r}, 1, 0)));
}

TEST_F(ManagerTest, UserQueries) {
    StartGame(Data::GameMode::EndlessPVP);
    EXPECT_EQ(gm.getBeAttackRate(), 10000);
    EXPECT_TRUE(gm.getUserPlayerPosition().Same({}));
    EXPECT_TRUE(gm.getPositionFrontOfUserPlayer().Same({}));
    SnakePlayer* user = Place(1, {1500, 1000}, 62);
    EXPECT_EQ(gm.getBeAttackRate(), 10000 - 372);
    user->setDirection({0, 1});
    user->EnterFrame(1);
    EXPECT_TRUE(gm.getPositionFrontOfUserPlayer().Same(user->Position() + Vec2{0, 10}));
    EXPECT_FALSE(gm.isUserPlayerBig());
    user->SnakeData().m_experience = 3001;
    EXPECT_TRUE(gm.isUserPlayerBig());
    gm.UpdateNodeRegions();
    EXPECT_EQ(gm.getUserPlayerIndexRegion(), gm.getMap()->getRegionIndexPosition(user->Position()));
}

TEST_F(ManagerTest, ScreenIdsInFirstMetOrder) {
    StartGame(Data::GameMode::EndlessPVP);
    Place(5, {1500, 1000});  // region (13, 8)
    Place(3, {1300, 1000});  // region (11, 8): an earlier column
    Place(9, {1510, 600});   // region (13, 5): same column, lower row
    Place(4, {200, 200});    // off screen
    gm.UpdateNodeRegions();
    std::vector<std::uint32_t> ids;
    gm.getScreenPlayerId({13, 8}, ids);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{3, 9, 5}));
    std::vector<std::uint32_t> rest;
    gm.getNotIncludeePlayerId(ids, rest);
    EXPECT_EQ(rest, (std::vector<std::uint32_t>{4}));
}

// ---- computer snakes ----------------------------------------------------------------------------

TEST_F(ManagerTest, AITypeChoice) {
    StartGame(Data::GameMode::EndlessPVE);
    const int n = gm.aiCfg.getTypeNum();
    Place(1, {1500, 1000}, 62);
    // Fewer than two weak snakes: one of the four highest types, also after the first minute.
    gm.Context()->currentFrameIndex = 5000;
    for (std::uint32_t id = 100; id < 140; ++id) {
        SnakePlayer* s = Place(id, {300, 300}, 50, 1);
        EXPECT_GE(s->ai()->aiId(), n - 4);
        EXPECT_LT(s->ai()->aiId(), n);
        gm.ReleasePlayer(id);
    }
    // Two weak snakes: any type in the first minute, type 1 afterwards.
    for (std::uint32_t id : {150u, 151u})
        Place(id, {300, 300}, 50, 1)->ai()->SetType(n - 1, gm.aiCfg.getAIDataById(n - 1));
    ASSERT_EQ(gm.getFoolSnakesNum(), 2);
    gm.Context()->currentFrameIndex = 100;
    std::set<int> seen;
    for (std::uint32_t id = 200; id < 260; ++id) {
        seen.insert(Place(id, {300, 300}, 50, 1)->ai()->aiId());
        gm.ReleasePlayer(id);
    }
    EXPECT_GE(*seen.begin(), 1);
    EXPECT_LT(*seen.rbegin(), n);
    EXPECT_GT(seen.size(), 3u);
    gm.Context()->currentFrameIndex = 3000;  // 60 s
    EXPECT_EQ(Place(300, {300, 300}, 50, 1)->ai()->aiId(), 1);
    // A big user makes every new snake type 1.
    gm.ReleasePlayer(150);
    gm.ReleasePlayer(151);
    gm.getUserPlayer()->SnakeData().m_experience = 3001;
    const SnakePlayer* s = Place(301, {300, 300}, 50, 1);
    EXPECT_EQ(s->ai()->aiId(), 1);
    EXPECT_FLOAT_EQ(s->SnakeData().HitDistanceForCheckRate, static_cast<float>(gm.aiCfg.getAIDataById(1).headDistance));
}

TEST_F(ManagerTest, ComputerSnakesTurnAwayFromBodiesTheyWouldHit) {
    StartGame(Data::GameMode::EndlessPVE);
    SnakePlayer* wall = Place(1, {1000, 1000}, 200);
    Stretch(wall, {0, 1}, 100);  // a body from (1000, 1000) up to (1000, 1300)
    SnakePlayer* ai = Place(100, {950, 1150}, 40, 1);
    ai->ai()->SetType(1, Reactive());
    Stretch(ai, {1, 0}, 1);  // heading right at the body, about 45 units away
    ai->SetInvincible(false);
    const Vec2 before = ai->InputMoveDirection();
    Step();
    EXPECT_NE(gm.GetPlayer(100), nullptr);
    EXPECT_TRUE(ai->ai()->avoidCollision());
    EXPECT_FALSE(ai->InputMoveDirection().Same(before));  // turned away from going straight at it
}

TEST_F(ManagerTest, ComputerSnakesChaseTheUser) {
    StartGame(Data::GameMode::EndlessPVE);
    SnakePlayer* user = Place(1, {1000, 1000}, 62);
    Stretch(user, {0, 1}, 100);
    user->SetMoveSpeed(0);
    user->SnakeData().m_experience = 2000;  // attack rate below zero: every roll chases
    SnakePlayer* ai = Place(100, {1100, 1300}, 200, 1);
    Data::AIData lazy = Reactive();
    lazy.avoidCollide = 0;
    ai->ai()->SetType(1, lazy);
    ai->SetInvincible(false);
    gm.UpdateNodeRegions();
    Step();
    PCSnakeAI* c = ai->ai();
    ASSERT_TRUE(c->followIt());
    EXPECT_EQ(ai->MoveSpeed(), 6.0f);
    // 5.5 s for a user below 3000 exp: the end is due 275 steps after the chase began.
    ASSERT_EQ(c->followEnds().Count(), 1);
    const int end = c->followEnds().Earliest();
    EXPECT_EQ(end, gm.StepCount() + 275);
    // A second, shorter chase: the first timer to run ends the chase, the other stays pending.
    c->setFollowForSecondes(1.0f);
    c->RunTimers(gm.StepCount() + 50);
    EXPECT_FALSE(c->followIt());
    EXPECT_EQ(ai->MoveSpeed(), 3.0f);
    EXPECT_EQ(c->followEnds().Count(), 1);
    EXPECT_EQ(c->followEnds().Earliest(), end);
}

TEST_F(ManagerTest, TurnToCenterOutsideAnAvoidancePhaseAimsAtTheCentre) {
    StartGame(Data::GameMode::EndlessPVE);
    SnakePlayer* s = Place(100, {50, 1024}, 40, 1);
    s->ai()->SetType(1, Reactive());
    s->TryHitBound(*gm.Context());
    EXPECT_TRUE(s->ai()->avoidCollision());
    EXPECT_NEAR(s->InputMoveDirection().x, 1.0f, 1e-6f);
    EXPECT_NEAR(s->InputMoveDirection().y, 0.0f, 1e-6f);
    // Inside the phase it only turns when still heading toward the border.
    Stretch(s, {1, 0}, 1);
    const Vec2 away = s->InputMoveDirection();
    s->TryHitBound(*gm.Context());
    EXPECT_TRUE(s->InputMoveDirection().Same(away));
    EXPECT_FLOAT_EQ(s->SnakeData().HitDistanceForCheckRate, 8.0f);
}

TEST_F(ManagerTest, TurningAwayFromANode) {
    StartGame(Data::GameMode::EndlessPVE);
    SnakePlayer* s = Place(100, {500, 500}, 40, 1);
    Stretch(s, {1, 0}, 1);
    PCSnakeAI* c = s->ai();
    // Moving away from the node already: the direction stays, in a phase or not.
    for (const bool inPhase : {false, true}) {
        if (inPhase) c->SetAvoidCollision();
        s->setDirection({1, 0});
        c->ReverseDirection(s->Position() - Vec2{40, 0}, {0, 1});
        EXPECT_TRUE(s->InputMoveDirection().Same({1, 0}));
        EXPECT_TRUE(c->avoidCollision());
    }
    // Heading at it outside a phase: the turn depends on the node's own step (a = 90 here).
    for (int i = 1; i <= 41; ++i) c->RunTimers(gm.StepCount() + i);  // the phase's 0.8 s run out
    ASSERT_FALSE(c->avoidCollision());
    c->ReverseDirection(s->Position() + Vec2{40, 0}, {0, 1});
    EXPECT_NEAR(s->InputMoveDirection().x, -1.0f, 1e-5f);
    EXPECT_NEAR(s->InputMoveDirection().y, 0.0f, 1e-5f);
    // Inside a phase: a turn by one of the four angles.
    s->setDirection({1, 0});
    c->ReverseDirection(s->Position() + Vec2{40, 0}, {0, 1});
    const float turned = Vec2::Angle(s->MoveDirection(), s->InputMoveDirection());
    EXPECT_TRUE(std::fabs(turned - 20) < 1e-3f || std::fabs(turned - 40) < 1e-3f || std::fabs(turned - 50) < 1e-3f ||
                std::fabs(turned - 70) < 1e-3f)
        << turned;
}

TEST_F(ManagerTest, AvoidancePhaseEndsAfterPointEightSeconds) {
    StartGame(Data::GameMode::EndlessPVP, 6);
    Place(1, {1500, 1000});
    SnakePlayer* s = Place(100, {500, 1000}, 40, 1);
    s->SnakeData().ReduceHitDistanceForCheck();
    s->ai()->SetAvoidCollision();
    Step(39);
    EXPECT_TRUE(s->ai()->avoidCollision());
    Step();
    EXPECT_FALSE(s->ai()->avoidCollision());
    EXPECT_FLOAT_EQ(s->SnakeData().HitDistanceForCheck, 8.0f * s->SnakeData().HeadHitDistance);
}

}  // namespace
