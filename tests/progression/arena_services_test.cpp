// The progression layer behind the arena's services: coins of coin items, kills counted by the
// task system in the running arena's mode, and the arena's sounds and music.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Audio.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "ProgressionTestSupport.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "progression/GameTaskSystem.h"
#include "services/ArenaServicesImpl.h"
#include "services/AudioChannels.h"

using namespace Vermio;

namespace {

// Calls the arena's service interface as a running game would, and checks what arrives in the user
// data, the preference store, the task counters and the audio channels. The set-up builds a
// headless engine scope over a fresh progression store, installs the services, then creates the
// task and sound components they work on. Tests start a game in some mode, call through
// gm.Services() and read the components directly. The game manager and the service installation
// are shared by the whole process, so teardown releases the game first, uninstalls the services
// next and closes the scope last.
class ArenaServicesTest : public ProgressionTest::ProgressionFixture {
protected:
    Game::GameManager& gm = Game::GameManager::Instance();

    void SetUp() override {
        m_scope = std::make_unique<Engine::HeadlessScope>();
        ProgressionFixture::SetUp();
        // The manager is a singleton, so a game may still be running from an earlier test.
        if (gm.IsRunning()) gm.ReleaseGame();
        gm.SetUseEngineLoop(false);
        gm.SetViews(nullptr);
        ASSERT_TRUE(gm.LoadConfigTables());
        ArenaServicesImpl::Install();

        Engine::GameObject* host = Engine::GameObject::Create("services");
        tasks = host->AddComponent<GameTaskSystem>();
        tasks->dailyTaskcfg = R"([{"taskType": 2, "taskID": 2, "completedConditions": [3], "reward": [110]}])";
        // The tests below show type 24 counting kills in endless games, 25 in time-limited ones
        // and 6 a kill in a time-limited one. Their first step is 5, more than a test reaches.
        tasks->achievementTaskcfg = R"([
          {"taskType": 24, "taskID": 124, "completedConditions": [5, 10, 20], "reward": [1, 2, 3]},
          {"taskType": 25, "taskID": 125, "completedConditions": [5, 10, 20], "reward": [1, 2, 3]},
          {"taskType": 6, "taskID": 106, "completedConditions": [5, 10, 20], "reward": [1, 2, 3]}])";
        // Small stand-ins for the synthesised clips (SoundBankTest covers those), bound before
        // the component wakes as a scene would bind them.
        auto* soundHost = Engine::GameObject::Create("sound");
        soundHost->SetActive(false);
        audio = soundHost->AddComponent<AudioChannels>();
        // The component gets bare pointers. The fixture owns the clips and outlives the scope,
        // which TearDown resets while they still exist.
        audio->m_eatClip = eat.get();
        audio->m_shutDown = shutdown.get();
        audio->m_gameOver = gameOver.get();
        audio->m_bgClip = bgm.get();
        audio->homeMusic = home.get();
        soundHost->SetActive(true);
        m_scope->RunFrame();
    }
    void TearDown() override {
        // Releasing a game also stops its music, so it is done while the services are still
        // installed.
        if (gm.IsRunning()) gm.ReleaseGame();
        ArenaServicesImpl::Uninstall();
        // This is a static that the music test switches off; it is put back so that the next test
        // does not inherit it.
        Game::Constants::loadingInit = true;
        ProgressionFixture::TearDown();
        m_scope.reset();
    }
    void StartGame(Game::Data::GameMode mode, bool lobby = false) {
        Game::Data::GameParam param;
        param.mode = mode;
        gm.CreateGame(param, lobby);
        // A failed ASSERT here returns from this helper only, and the calling test carries on.
        ASSERT_TRUE(gm.IsRunning());
    }

    // The name matters: the audio history reports it, and the music test compares it.
    static std::unique_ptr<Engine::AudioClip> Clip(const char* name) {
        return std::make_unique<Engine::AudioClip>(name, std::vector<std::int16_t>(2000, 100), 1, 1000);
    }
    std::unique_ptr<Engine::AudioClip> eat = Clip("audio/eat"), shutdown = Clip("audio/shutdown"),
                                       gameOver = Clip("audio/gameover"), bgm = Clip("audio/bgm"),
                                       home = Clip("audio/home");
    std::unique_ptr<Engine::HeadlessScope> m_scope;
    GameTaskSystem* tasks = nullptr;
    AudioChannels* audio = nullptr;
};

TEST_F(ArenaServicesTest, CoinItemsAreCreditedToTheUserAndStored) {
    // Only the user in memory is given 500. The 550 read back from the store therefore shows that
    // the new total was written, not just the 50 added.
    UserManager::Instance().MainUserData()->coinNum = 500;
    gm.Services().AddUserCoins(Game::Constants::COINS_ONE_ADD);
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 550);
    EXPECT_EQ(PrefsManager::getCoins(), 550);
}

TEST_F(ArenaServicesTest, KillsCountInTheRunningArenasMode) {
    Game::Data::PlayerData user;
    user.id = 1;
    user.killSerial = 1;
    user.killNumThisLife = 1;
    // The mode is not an argument of the kill report but comes from the running game, so each mode
    // needs a game of its own. The counters live in the task component and carry over from one
    // game to the next.
    StartGame(Game::Data::GameMode::TimelimitPVE);
    gm.Services().UpdateTaskKillSnakeInfo(user, true);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(25)->process, 1);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(24)->process, 0);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(6)->process, 1);
    EXPECT_EQ(tasks->GetTadayTask()->process, 1);
    gm.ReleaseGame();

    StartGame(Game::Data::GameMode::EndlessPVE);
    gm.Services().UpdateTaskKillSnakeInfo(user, false);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(24)->process, 1);
    gm.ReleaseGame();

    StartGame(Game::Data::GameMode::EndlessPVP);
    gm.Services().UpdateTaskKillSnakeInfo(user, false);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(24)->process, 1);  // multiplayer: left alone
    EXPECT_EQ(tasks->getAchievementTaskDataByType(25)->process, 1);
    // The daily task counted one kill in each of the three games, multiplayer included, while the
    // achievements stopped at the first two.
    EXPECT_EQ(tasks->GetTadayTask()->process, 3);
}

TEST_F(ArenaServicesTest, AGameStartsAndStopsItsMusicAndTheUsersSnakeItsSounds) {
    Game::Constants::loadingInit = false;
    // Home music is started first so that the check after StartGame covers a game silencing it.
    audio->PlayHomeMusic();
    StartGame(Game::Data::GameMode::EndlessPVE);
    EXPECT_FALSE(audio->MusicPlayer->isPlaying());
    // Checked before it is used as an index: a negative id cast to size_t would point far past the
    // channels.
    ASSERT_GE(audio->bgmId, 0);
    const Engine::AudioSource* music = audio->m_channels[static_cast<std::size_t>(audio->bgmId)].channel;
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_EQ(music->clip, audio->m_bgClip);

    // Starting the music may already have left entries, so the history is emptied to make the
    // count of 2 cover the two effects alone.
    Engine::Audio::ClearHistory();
    gm.Services().PlayEat();
    gm.Services().PlayShutdown();
    ASSERT_EQ(Engine::Audio::history().size(), 2u);
    EXPECT_EQ(Engine::Audio::history()[0].clip, "audio/eat");
    EXPECT_EQ(Engine::Audio::history()[1].clip, "audio/shutdown");

    gm.ReleaseGame();
    EXPECT_FALSE(music->isPlaying());

    StartGame(Game::Data::GameMode::EndlessPVE, /*lobby=*/true);  // the lobby has no game music
    // The eat and shutdown sounds may still be playing, so only a channel that both plays and
    // loops counts as music.
    for (const auto& ch : audio->m_channels) EXPECT_FALSE(ch.channel->isPlaying() && ch.channel->loop);
}

}  // namespace
