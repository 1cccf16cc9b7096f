// Shared fixture of the view tests: a headless engine with a camera, the arena views installed,
// and a fresh game manager that the tests step themselves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Random.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/entity/NormalFood.h"
#include "arena/entity/SnakeNode.h"
#include "arena/player/SnakePlayer.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"
#include "view/ViewFactory.h"
#include "view/ViewObject.h"

namespace ViewTest {

using namespace Vermio;
using namespace Vermio::Game;
using Entity::Food::NormalFood;
using Entity::Snake::SnakeNode;
using Player::SnakePlayer;

// The screens' game manager between games, stepped by the test itself (no engine listeners).
inline void ResetManager(GameManager& gm) {
    // The manager is one object for the whole process and may still hold a game from an earlier
    // test, so that game ends before the settings change.
    if (gm.IsRunning()) gm.ReleaseGame();
    // With the engine loop off, rendering frames does not advance the arena; the tests do that
    // through EnterFrame.
    gm.SetUseEngineLoop(false);
    gm.SetServices(nullptr);
    gm.SetStepAllSnakes(false);
    gm.SetMapSizeOverride({});
}

// Builds a small world for each test: engine scope, clean manager, tables, camera, then views. A
// test starts a game, places snakes and moves two separate clocks, Step() for the arena and
// Frames() for the engine. A check on something drawn therefore needs a frame after the last step.
class ViewFixture : public ::testing::Test {
protected:
    std::unique_ptr<Engine::HeadlessScope> scope;
    GameManager& gm = GameManager::Instance();
    Engine::Camera* camera = nullptr;

    void SetUp() override {
        scope = std::make_unique<Engine::HeadlessScope>();
        ResetManager(gm);
        Constants::loadingInit = true;  // snakes are built at once
        // A fixed seed makes the engine's random numbers repeat from run to run.
        Engine::Random::InitState(77u);
        ASSERT_TRUE(gm.LoadConfigTables());
        Engine::GameObject* go = Engine::GameObject::Create("Main Camera");
        camera = go->AddComponent<Engine::Camera>();
        camera->orthographicSize = View::GameCamera::DEFAULT_SIZE;
        View::ArenaViews::Install();
    }
    // The manager outlives the fixture, so the game and any death handlers, which may refer to a
    // test's locals, are cleared here. The engine scope goes last because input, arena and views
    // are taken down while it still exists.
    void TearDown() override {
        View::GameInput::Release();
        gm.ReleaseGame();
        View::ArenaViews::Uninstall();
        gm.onPlayerDie.Clear();
        scope.reset();
        Constants::loadingInit = true;
    }

    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without a
    // running game.
    void StartGame(Data::GameMode mode = Data::GameMode::EndlessPVE, int seed = 1, bool lobby = false) {
        Data::GameParam param;
        param.mode = mode;
        param.randSeed = seed;
        gm.CreateGame(param, lobby);
        ASSERT_TRUE(gm.IsRunning());
    }

    // Makes a player known to the manager without putting a snake in the arena. The skin's id and
    // its configuration are set together, before the data is registered.
    std::shared_ptr<Data::PlayerData> Register(std::uint32_t id, int exp = 62, int skin = 3, int ai = 0) {
        auto data = gm.NewPlayerData();
        data->id = id;
        data->name = "Snake" + std::to_string(id);
        data->ai = ai;
        data->snakeData.id = skin;
        data->snakeData.setCfg(gm.skinCfg.getSkinDataById(skin));
        data->snakeData.m_experience = exp;
        gm.RegPlayerData(data);
        return data;
    }
    // Uses EXPECT because a fatal assertion needs a void function. On failure the caller therefore
    // receives null.
    SnakePlayer* Place(std::uint32_t id, Vec2 pos, int exp = 62, int skin = 3) {
        Register(id, exp, skin);
        SnakePlayer* s = gm.CreatePlayerAt(id, pos);
        EXPECT_NE(s, nullptr);
        return s;
    }

    void Frames(int n, double fps = 60) { scope->RunFrames(n, fps); }
    // Needs a running game. The index is read again on each turn, so numbering goes on from where
    // the arena stands: at 10, Step(3) enters 11, 12 and 13.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) gm.EnterFrame(gm.Context()->currentFrameIndex + 1);
    }

    // Gives null both when the entity has no view and when its view is of another type.
    template <typename T>
    static T* ViewOf(const Entity::Factory::EntityObject* e) {
        return dynamic_cast<T*>(View::ViewFactory::GetViewObject(e));
    }
    Engine::Vector2 ViewPoint(Vec2 p) const {
        const Vec2 v = gm.Context()->EntityToViewPoint(p);
        return {v.x, v.y};
    }
};

}  // namespace ViewTest
