// Shared fixture of the single-player tests: a headless engine whose loop drives the session
// (fixed steps, rendered frames, delayed calls), a fresh game manager without views, the module
// registered and created as the application does, and a helper that kills the user's snake at
// the border through a real arena step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/HeadlessScope.h"
#include "Engine/Random.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/player/SnakePlayer.h"
#include "module/ModuleManager.h"
#include "modules/PVE/PVEGame.h"
#include "modules/PVE/PVEModule.h"
#include "progression/UserManager.h"
#include "view/GameInput.h"

namespace SessionTest {

using namespace Vermio;
using namespace Vermio::Game;
using Module::PVE::PVEGame;
using Module::PVE::PVEModule;
using Player::SnakePlayer;
using Tarn::Module::Framework::ModuleManager;

class SessionFixture : public ::testing::Test {
protected:
    std::unique_ptr<Engine::HeadlessScope> scope;
    GameManager& gm = GameManager::Instance();
    PVEModule* module = nullptr;
    std::vector<std::string> pagesOpened;

    void SetUp() override {
        scope = std::make_unique<Engine::HeadlessScope>();
        if (gm.IsRunning()) gm.ReleaseGame();
        gm.SetUseEngineLoop(true);
        gm.SetServices(nullptr);
        gm.SetViews(nullptr);
        gm.SetStepAllSnakes(false);
        gm.SetMapSizeOverride({});
        gm.SetEntityReserve(0, 0, 0);
        Constants::loadingInit = true;  // snakes are built at once, no music
        Engine::Random::InitState(4242u);
        ASSERT_TRUE(gm.LoadConfigTables());
        View::GameInput::RegisterPrefab();
        UserManager::Instance().Login();
        ModuleManager& mm = ModuleManager::Instance();
        mm.ReleaseAll();
        mm.Init("Vermio.Module");
        PVEModule::Register();
        PVEModule::SetPageOpener([this](const char* page) { pagesOpened.emplace_back(page); });
        module = dynamic_cast<PVEModule*>(mm.CreateModule(PVEModule::NAME));
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        ModuleManager::Instance().ReleaseAll();
        PVEModule::SetPageOpener(nullptr);
        View::GameInput::Release();
        gm.ReleaseGame();
        gm.onPlayerKill.Clear();
        gm.onPlayerRank.Clear();
        gm.onMagnet.Clear();
        gm.onMagnifier.Clear();
        gm.onMul.Clear();
        gm.onSpeedUp.Clear();
        gm.SetUseEngineLoop(false);
        scope.reset();
    }

    std::shared_ptr<PVEGame> Start(Data::GameMode mode) {
        EXPECT_TRUE(module->StartGame(mode));
        return module->GetCurrentGame();
    }
    // Frames at 50 fps: one fixed step each.
    void Frames(int n) { scope->RunFrames(n, 50); }

    // Puts the user's snake just inside the left border heading out, with its invincibility
    // off: the next arena step kills it there.
    SnakePlayer* UserAtBorder() {
        if (gm.GetPlayer(1) != nullptr) gm.ReleasePlayer(1);
        SnakePlayer* me = gm.CreatePlayerAt(1, {2, 1000});
        EXPECT_NE(me, nullptr);
        if (me == nullptr) return nullptr;
        me->SetInvincible(false);
        me->setDirection({-1, 0});
        return me;
    }
    // Steps until the user's snake is gone (at most a second of frames).
    void KillUser() {
        ASSERT_NE(UserAtBorder(), nullptr);
        for (int i = 0; i < 50 && gm.GetPlayer(1) != nullptr; ++i) {
            if (SnakePlayer* me = gm.GetPlayer(1)) {
                me->SetInvincible(false);
                me->setDirection({-1, 0});
            }
            Frames(1);
        }
        ASSERT_EQ(gm.GetPlayer(1), nullptr);
    }
};

}  // namespace SessionTest
