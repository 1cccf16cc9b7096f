// Shared fixture of the arena tests: a game manager of the test's own (not the screens'
// instance) with recording services and views, the shipped tables, and helpers to place snakes
// and food.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Random.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/entity/EntityFactory.h"
#include "arena/entity/NormalFood.h"
#include "arena/entity/SnakeNode.h"
#include "arena/player/PCSnakeAI.h"
#include "arena/player/SnakePlayer.h"

namespace ArenaTest {

using namespace Vermio;
using namespace Vermio::Game;
using Entity::Food::NormalFood;
using Entity::Snake::SnakeNode;
using Player::SnakePlayer;

struct RecordingServices : IArenaServices {
    int coins = 0, eats = 0, shutdowns = 0, bgmStarts = 0, bgmStops = 0, killTasks = 0;
    bool lastFirstKill = false;
    double clock = 1000.0;
    void AddUserCoins(int amount) override { coins += amount; }
    void UpdateTaskKillSnakeInfo(const Data::PlayerData&, bool isFirstKill) override {
        ++killTasks;
        lastFirstKill = isFirstKill;
    }
    void PlayBGM() override { ++bgmStarts; }
    void StopBGM() override { ++bgmStops; }
    void PlayEat() override { ++eats; }
    void PlayShutdown() override { ++shutdowns; }
    double WallClockSeconds() override { return clock; }
};

// Views that exist for every entity asked for; eating animations are recorded, not run.
struct RecordingViews : IArenaViews {
    std::set<const Entity::Factory::EntityObject*> bound;
    std::vector<std::string> created;
    std::vector<std::uint64_t> animations;
    float cameraSize = 0;
    int cameraResets = 0;
    void CreateView(std::string_view resPath, std::string_view, Entity::Factory::EntityObject& entity,
                    Player::SnakePlayer*) override {
        bound.insert(&entity);
        created.emplace_back(resPath);
    }
    void ReleaseView(Entity::Factory::EntityObject& entity) override { bound.erase(&entity); }
    bool HasView(const Entity::Factory::EntityObject& entity) const override { return bound.count(&entity) != 0; }
    void PlayEatAnimation(NormalFood& food, Vec2) override { animations.push_back(food.FoodId()); }
    void SetCameraSize(float size) override { cameraSize = size; }
    void ResetCameraSize() override { ++cameraResets; }
};

class ArenaFixture : public ::testing::Test {
protected:
    std::unique_ptr<GameManager> ownManager = std::make_unique<GameManager>();
    GameManager& gm = *ownManager;
    RecordingServices services;
    RecordingViews views;  // installed by UseViews(); outlives the game released in TearDown
    void UseViews() { gm.SetViews(&views); }

    void SetUp() override {
        gm.SetUseEngineLoop(false);
        gm.SetServices(&services);
        gm.SetViews(nullptr);
        gm.SetStepAllSnakes(false);
        gm.SetMapSizeOverride({});
        gm.SetEntityReserve(0, 0, 0);  // games start faster; the pools fill as they go
        Constants::loadingInit = true;
        Engine::Random::InitState(20240601u);
        ASSERT_TRUE(gm.LoadConfigTables());
        DefineSkin(TEST_SKIN, 20, 16, 12, 3, 6, 15);
    }
    void TearDown() override {
        gm.ReleaseGame();
        gm.SetServices(nullptr);
        gm.SetViews(nullptr);
        gm.onPlayerKill.Clear();
        gm.onPlayerRank.Clear();
        gm.onMagnet.Clear();
        gm.onMagnifier.Clear();
        gm.onMul.Clear();
        gm.onSpeedUp.Clear();
        Constants::loadingInit = true;
    }

    void StartGame(Data::GameMode mode, int seed = 1, bool lobby = false) {
        Data::GameParam param;
        param.mode = mode;
        param.randSeed = seed;
        gm.CreateGame(param, lobby);
        ASSERT_TRUE(gm.IsRunning());
    }

    // A skin of known sizes for the tests (ids from 100 up do not clash with the shipped ones).
    static constexpr int TEST_SKIN = 100;
    void DefineSkin(int id, int head, int body, int tail, int bodyNum, int step, int stepMax) {
        gm.skinCfg.m_mapSkin[id] = Data::SkinData{id, id, head, id, bodyNum, body, id, tail, 62, step, stepMax};
    }

    std::shared_ptr<Data::PlayerData> Register(std::uint32_t id, int exp, int ai = 0, int skin = TEST_SKIN) {
        auto data = std::make_shared<Data::PlayerData>();
        data->id = id;
        data->name = "P" + std::to_string(id);
        data->ai = ai;
        data->teamId = static_cast<int>(id % 9) + 1;
        data->snakeData.id = skin;
        data->snakeData.setCfg(gm.skinCfg.getSkinDataById(skin));
        data->snakeData.m_experience = exp;
        gm.RegPlayerData(data);
        return data;
    }

    // A snake of `exp` nodes built at once at `pos`, heading nowhere yet.
    SnakePlayer* Place(std::uint32_t id, Vec2 pos, int exp = 62, int ai = 0, int skin = TEST_SKIN) {
        Register(id, exp, ai, skin);
        SnakePlayer* s = gm.CreatePlayerAt(id, pos);
        EXPECT_NE(s, nullptr);
        return s;
    }

    // Steps the arena `n` times (frame indices continue from the context's).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) gm.EnterFrame(gm.Context()->currentFrameIndex + 1);
    }
};

}  // namespace ArenaTest
