// The sound service's channel policy on the headless audio (which keeps time by the virtual
// clock), the named sounds with their switches, and the synthesised clips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "Engine/Audio.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Resources.h"
#include "Engine/Time.h"
#include "ProgressionTestSupport.h"
#include "services/AudioChannels.h"
#include "services/SoundBank.h"
#include "services/SoundSynth.h"

using namespace Vermio;
using Engine::AudioClip;

namespace {

// The clip is mono at 1000 samples a second, so its sample count is its length in milliseconds:
// Clip("eat", 1) holds 1000 samples and is over after 1 s of virtual time.
std::unique_ptr<AudioClip> Clip(const char* name, float seconds) {
    return std::make_unique<AudioClip>(name, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000), 100),
                                       1, 1000);
}

// Each test gets one AudioChannels component on a headless scope, moves the clock with Step and
// looks at the channels through Playing and On. The clips belong to the fixture and the component
// is handed plain pointers to them, so they are declared before m_scope and outlive it.
class AudioTest : public ProgressionTest::ProgressionFixture {
protected:
    void SetUp() override {
        m_scope = std::make_unique<Engine::HeadlessScope>();
        ProgressionFixture::SetUp();
        Engine::Audio::ClearHistory();
        // The component takes the clips bound before it wakes, as a scene would bind them.
        m_host = Engine::GameObject::Create("audio");
        // AddComponent on an inactive object does not wake the component yet; the SetActive(true)
        // below does.
        m_host->SetActive(false);
        audio = m_host->AddComponent<AudioChannels>();
        audio->m_eatClip = eat.get();
        audio->m_shutDown = shutdown.get();
        audio->m_gameOver = gameOver.get();
        audio->m_bgClip = bgm.get();
        audio->homeMusic = home.get();
        m_host->SetActive(true);
        Step(1.0);  // leave time 0 behind
    }
    // Undoes SetUp in the opposite order: the base fixture is taken down while the headless scope
    // still exists, and the scope goes last.
    void TearDown() override {
        ProgressionFixture::TearDown();
        m_scope.reset();
    }
    // A single frame at 1 / seconds frames a second lasts the wanted time: Step(0.05) is one frame
    // at 20 fps. The length must be greater than zero.
    void Step(double seconds) { m_scope->RunFrames(1, 1.0 / seconds); }
    // The index is not checked here or in On, so i must be 0 to 7; the -1 of a refused play would
    // turn into a huge index.
    bool Playing(int i) { return audio->m_channels[static_cast<std::size_t>(i)].channel->isPlaying(); }
    AudioClip* On(int i) { return audio->m_channels[static_cast<std::size_t>(i)].channel->clip; }

    std::unique_ptr<AudioClip> eat = Clip("eat", 1), shutdown = Clip("shutdown", 1), gameOver = Clip("over", 2),
                               bgm = Clip("bgm", 4), home = Clip("home", 10);
    std::unique_ptr<Engine::HeadlessScope> m_scope;
    Engine::GameObject* m_host = nullptr;
    AudioChannels* audio = nullptr;
};

TEST_F(AudioTest, EightChannelsAndAMusicPlayerAreMadeAtWakeUp) {
    EXPECT_EQ(AudioChannels::instance, audio);
    std::set<Engine::AudioSource*> sources;
    for (const auto& ch : audio->m_channels) {
        ASSERT_TRUE(ch.channel);
        sources.insert(ch.channel);
        EXPECT_EQ(ch.keyOnTime, 0.0f);
    }
    ASSERT_TRUE(audio->MusicPlayer);
    sources.insert(audio->MusicPlayer);
    // The set drops duplicates, so 9 (8 channels and the music player) also shows that no two of
    // them share a source.
    EXPECT_EQ(sources.size(), 9u);
    EXPECT_EQ(audio->m_eatClip, eat.get());  // bound clips are kept
}

TEST_F(AudioTest, TheSameClipIsNotRestartedWithinThirtyMilliseconds) {
    EXPECT_EQ(audio->PlayOneShot(eat.get()), 0);
    Step(0.01);
    EXPECT_EQ(audio->PlayOneShot(eat.get()), -1);
    EXPECT_EQ(audio->PlayOneShot(shutdown.get()), 1);  // another clip is not held back
    // The clock is now 0.01 + 0.04 = 0.05 s past the first start, which is outside the 30 ms
    // window. Channel 0 still plays its 1 s clip and channel 1 the shutdown clip, so the next free
    // channel is 2.
    Step(0.04);
    EXPECT_EQ(audio->PlayOneShot(eat.get()), 2);  // 0.05 s after the first: both play
    EXPECT_TRUE(Playing(0) && Playing(2));
    // Counting the history shows that the refused call started nothing: three calls for this clip,
    // two records.
    int eats = 0;
    for (const auto& r : Engine::Audio::history()) eats += r.clip == "eat" ? 1 : 0;
    EXPECT_EQ(eats, 2);
}

// One loop and seven one-shots fill all eight channels. The shots last 5 s and start 0.05 s apart,
// so none has ended when the extra clip comes and their start times give a clear order.
TEST_F(AudioTest, ABusyChannelPoolCutsOffTheOneShotThatStartedFirst) {
    EXPECT_EQ(audio->PlayLoop(bgm.get()), 0);
    std::vector<std::unique_ptr<AudioClip>> shots;
    for (int i = 0; i < 7; ++i) {
        Step(0.05);
        shots.push_back(Clip("shot", 5));
        EXPECT_EQ(audio->PlayOneShot(shots.back().get()), i + 1);
    }
    // Copied before the channel is taken over, because the takeover writes a new keyOnTime. That
    // new time makes channel 1 the youngest, which is why the next takeover below falls on channel
    // 2.
    const float firstShot = audio->m_channels[1].keyOnTime;
    Step(0.05);
    auto extra = Clip("extra", 1);
    EXPECT_EQ(audio->PlayOneShot(extra.get()), 1);  // channel 0 loops; channel 1 started first
    EXPECT_EQ(On(1), extra.get());
    EXPECT_GT(audio->m_channels[1].keyOnTime, firstShot);
    EXPECT_EQ(On(0), bgm.get());
    EXPECT_TRUE(Playing(0));

    Step(0.05);
    auto another = Clip("another", 1);
    EXPECT_EQ(audio->PlayOneShot(another.get()), 2);  // now channel 2 holds the oldest one-shot
    EXPECT_EQ(audio->PlayLoop(bgm.get()), -1);        // a loop never takes a busy channel
}

// No Step runs here, so all eight start times are equal and the tie goes to the lowest index. The
// clips share a name but are separate objects, and all of them play at once: the 30 ms rule goes
// by the clip object, not by its name.
TEST_F(AudioTest, OfOneShotsStartedAtTheSameMomentTheFirstChannelIsTaken) {
    std::vector<std::unique_ptr<AudioClip>> shots;
    for (int i = 0; i < 8; ++i) {
        shots.push_back(Clip("same", 5));
        EXPECT_EQ(audio->PlayOneShot(shots.back().get()), i);
    }
    auto extra = Clip("extra", 1);
    EXPECT_EQ(audio->PlayOneShot(extra.get()), 0);
}

TEST_F(AudioTest, LoopsAreNeverTakenOver) {
    std::vector<std::unique_ptr<AudioClip>> loops;
    for (int i = 0; i < 8; ++i) {
        loops.push_back(Clip("loop", 1));
        EXPECT_EQ(audio->PlayLoop(loops.back().get()), i);
    }
    Step(5.0);  // loops play on past their length
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Playing(i));
    // With eight loops running there is no one-shot to cut off, so even a one-shot is refused with
    // -1. Only an explicit Stop makes room, and the next sound then gets just that channel.
    EXPECT_EQ(audio->PlayOneShot(eat.get()), -1);
    EXPECT_EQ(audio->PlayLoop(bgm.get()), -1);
    audio->Stop(3);
    EXPECT_EQ(audio->PlayOneShot(eat.get()), 3);
}

TEST_F(AudioTest, AFinishedOneShotFreesItsChannel) {
    EXPECT_EQ(audio->PlayOneShot(eat.get()), 0);
    EXPECT_EQ(audio->PlayOneShot(shutdown.get()), 1);
    // 1.5 s is past the end of both clips, so channels 0 and 1 are free again and the lowest one
    // is taken first.
    Step(1.5);  // both 1 s clips are over
    EXPECT_FALSE(Playing(0));
    EXPECT_EQ(audio->PlayOneShot(gameOver.get()), 0);
    EXPECT_EQ(audio->PlayOneShot(nullptr), -1);
    // Numbers outside 0 to 7 are ignored. As -1 is also the answer of a refused play, a caller can
    // hand that result to Stop without testing it; 8 is the first number past the end.
    audio->Stop(-1);  // nothing to stop
    audio->Stop(8);
    EXPECT_TRUE(Playing(0));
}

// The arguments after the clip are volume, pan and pitch, in that order. Both plays must succeed,
// since their results are used directly as indexes.
TEST_F(AudioTest, OneShotsAndLoopsGetTheirSettings) {
    const int one = audio->PlayOneShot(eat.get(), 0.5f, -0.25f, 1.5f);
    const int loop = audio->PlayLoop(bgm.get(), 0.8f, 0.5f, 0.9f);
    const Engine::AudioSource& a = *audio->m_channels[static_cast<std::size_t>(one)].channel;
    const Engine::AudioSource& b = *audio->m_channels[static_cast<std::size_t>(loop)].channel;
    EXPECT_FALSE(a.loop);
    EXPECT_EQ(a.volume, 0.5f);
    EXPECT_EQ(a.pan, -0.25f);
    EXPECT_EQ(a.pitch, 1.5f);
    EXPECT_TRUE(b.loop);
    EXPECT_EQ(b.volume, 0.8f);
    // Exact equality of floats holds because no frame runs between the play and this check, so the
    // clock has not moved.
    EXPECT_EQ(audio->m_channels[static_cast<std::size_t>(one)].keyOnTime, Engine::Time::time());
}

TEST_F(AudioTest, NamedSoundsFollowTheSwitches) {
    audio->playEat();
    audio->playShutdown();
    audio->playGameOver();
    EXPECT_EQ(On(0), eat.get());
    EXPECT_EQ(On(1), shutdown.get());
    EXPECT_EQ(On(2), gameOver.get());
    audio->StopAll();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(Playing(i));

    PrefsManager::CloseGameSound();
    // The same clips were started just before. Moving on by 1 s rules out the 30 ms window as the
    // cause of the silence, which leaves the switch.
    Step(1.0);
    // Removes the records of the three sounds above, so that an empty history speaks only for the
    // calls below.
    Engine::Audio::ClearHistory();
    audio->playEat();
    audio->playShutdown();
    audio->playGameOver();
    EXPECT_TRUE(Engine::Audio::history().empty());
}

TEST_F(AudioTest, GameMusicAndHomeMusicTakeTurns) {
    audio->PlayHomeMusic();
    EXPECT_TRUE(audio->MusicPlayer->isPlaying());
    EXPECT_FALSE(audio->MusicPlayer->loop);  // the home music plays once per call
    EXPECT_EQ(audio->MusicPlayer->clip, home.get());

    // The eating sound takes channel 0 first, so the game music lands on channel 1 and the checks
    // can tell stopping bgmId from stopping channel 0.
    audio->playEat();
    audio->playBGM();  // stops the home music
    EXPECT_FALSE(audio->MusicPlayer->isPlaying());
    EXPECT_EQ(audio->bgmId, 1);  // channel 0 carries the eating sound
    EXPECT_EQ(On(1), bgm.get());
    EXPECT_TRUE(audio->m_channels[1].channel->loop);

    audio->PlayHomeMusic();  // stops the game music
    EXPECT_FALSE(Playing(1));
    EXPECT_TRUE(Playing(0));
    EXPECT_TRUE(audio->MusicPlayer->isPlaying());
    audio->StopAll();
    EXPECT_TRUE(audio->MusicPlayer->isPlaying());  // StopAll leaves the music player alone
    audio->StopHomeMusic();
    EXPECT_FALSE(audio->MusicPlayer->isPlaying());

    // No time has passed since the first playEat, yet the sound must start again: a clip that
    // StopAll has silenced is not held back by the 30 ms rule.
    audio->playEat();
    audio->playBGM();
    // Copied before stopBGM, so the check below does not depend on what stopBGM leaves in bgmId.
    const int music = audio->bgmId;
    ASSERT_GE(music, 0);
    audio->stopBGM();
    EXPECT_FALSE(Playing(music));
    EXPECT_TRUE(Playing(0));  // the eating sound plays on
    audio->stopBGM();         // twice: nothing else is stopped
    EXPECT_TRUE(Playing(0));
}

// The music switch covers both kinds of music. playBGM still silences the music player when the
// switch is off, but starts no channel, and PlayHomeMusic then stays silent too.
TEST_F(AudioTest, WithMusicOffTheGameMusicOnlyStopsTheHomeMusic) {
    audio->PlayHomeMusic();
    PrefsManager::CloseBgMusic();
    audio->playBGM();
    EXPECT_FALSE(audio->MusicPlayer->isPlaying());
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(Playing(i));
    audio->PlayHomeMusic();
    EXPECT_FALSE(audio->MusicPlayer->isPlaying());
}

// The game music had channel 0 and the eating sound takes it over after stopBGM. PlayHomeMusic
// stops the game music first, so a channel number remembered from before would cut off the wrong
// sound here.
TEST_F(AudioTest, AStoppedGameMusicChannelIsNotStoppedAgainForTheNextSound) {
    audio->playBGM();
    ASSERT_EQ(audio->bgmId, 0);
    audio->stopBGM();
    audio->playEat();  // takes channel 0
    audio->PlayHomeMusic();
    EXPECT_TRUE(Playing(0));
}

// --- the synthesised clips

TEST(SoundBankTest, EveryClipIsMadeAndSoundsForItsLength) {
    // The bounds are in seconds and inclusive; the checks add 1 ms on either side for rounding.
    // Equal bounds, as for the game music, ask for an exact length.
    struct Case {
        std::string path;
        float minSeconds, maxSeconds;
    };
    std::vector<Case> cases = {{SoundBank::EAT, 0.05f, 0.2f},
                               {SoundBank::SHUTDOWN, 0.3f, 1.0f},
                               {SoundBank::GAME_OVER, 1.5f, 4.0f},
                               {SoundBank::GAME_MUSIC, 16.0f, 16.0f},
                               {SoundBank::HOME_MUSIC, 20.0f, 30.0f}};
    for (int i = 0; i < SoundBank::KILL_CLIPS; ++i) cases.push_back({SoundBank::KillClip(i), 0.3f, 1.5f});
    for (int i = 0; i < SoundBank::KILL_SERIAL_CLIPS; ++i) cases.push_back({SoundBank::KillSerialClip(i), 0.3f, 1.5f});
    for (const Case& c : cases) {
        const std::vector<std::int16_t> pcm = SoundBank::Render(c.path);
        const float seconds = static_cast<float>(pcm.size()) / SoundSynth::RATE;
        EXPECT_GE(seconds, c.minSeconds - 0.001f) << c.path;
        EXPECT_LE(seconds, c.maxSeconds + 0.001f) << c.path;
        // Peak and energy complement each other: a lone click can reach a high peak, but its root
        // mean square over the whole clip stays low.
        int peak = 0;
        double energy = 0;
        for (std::int16_t s : pcm) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            energy += static_cast<double>(s) * s;
        }
        EXPECT_GT(peak, 8000) << c.path << " is too quiet";
        EXPECT_LT(peak, 32000) << c.path << " clips";  // normalised below full scale
        // For an empty render this divides zero by zero; the NaN compares false, so the check
        // fails rather than passes.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(pcm.size())), 300.0) << c.path << " is mostly silence";
    }
    // A kill number without a clip, a kill path without a number and an unknown path all give an
    // empty buffer.
    EXPECT_TRUE(SoundBank::Render("audio/kill/11").empty());
    EXPECT_TRUE(SoundBank::Render("audio/kill/x").empty());
    EXPECT_TRUE(SoundBank::Render("audio/unknown").empty());
    EXPECT_EQ(SoundBank::Render(SoundBank::EAT), SoundBank::Render(SoundBank::EAT));  // deterministic
}

TEST(SoundBankTest, TheGameMusicLoopJoinsWithoutAJump) {
    const std::vector<std::int16_t> pcm = SoundBank::Render(SoundBank::GAME_MUSIC);
    ASSERT_FALSE(pcm.empty());
    // The largest difference between neighbouring samples is the yardstick for the seam. The
    // subtraction is done in int, so two 16-bit extremes cannot overflow it.
    int largestStep = 0;
    for (std::size_t i = 1; i < pcm.size(); ++i) largestStep = std::max(largestStep, std::abs(pcm[i] - pcm[i - 1]));
    // The seam from the last sample back to the first is no larger than steps inside the music.
    EXPECT_LE(std::abs(pcm.front() - pcm.back()), largestStep);
    // A bar of 2 s at 120 bpm: the loop is a whole number of bars.
    EXPECT_EQ(pcm.size() % (2 * SoundSynth::RATE), 0u);
}

TEST(SoundBankTest, ClipsAreServedByResourcesUnderTheirPaths) {
    Engine::HeadlessScope scope;
    SoundBank::Register();
    AudioClip* clip = Engine::Resources::LoadClip(SoundBank::SHUTDOWN);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), SoundBank::SHUTDOWN);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->channels(), 1);
    // The same pointer comes back, not an equal copy, so clips from Resources can be compared by
    // address.
    EXPECT_EQ(Engine::Resources::LoadClip(SoundBank::SHUTDOWN), clip);  // cached
    EXPECT_EQ(Engine::Resources::TryLoadClip("audio/none"), nullptr);
}

// Gain takes the time since the note began and the time it was held. Attack and decay are straight
// lines: 0.05 of 0.1 s gives 0.5, and half way down from 1 to 0.5 gives 0.75.
TEST(SoundSynthTest, EnvelopesRiseHoldAndFall) {
    const Envelope env{.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f};
    EXPECT_FLOAT_EQ(env.Gain(0.05f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(env.Gain(0.1f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(env.Gain(0.15f, 1.0f), 0.75f);
    EXPECT_FLOAT_EQ(env.Gain(0.5f, 1.0f), 0.5f);
    // The release falls along a square: 0.1 s into a 0.2 s release leaves half the time, so the
    // gain is 0.5 * 0.5 * 0.5 = 0.125, where a straight line would give 0.25.
    EXPECT_NEAR(env.Gain(1.1f, 1.0f), 0.125f, 1e-6f);
    EXPECT_FLOAT_EQ(env.Gain(1.2f, 1.0f), 0.0f);
    EXPECT_NEAR(env.Gain(0.15f, 0.05f), 0.5f * 0.25f, 1e-6f);  // released during the attack
    EXPECT_FLOAT_EQ(SoundSynth::MidiToHz(69), 440.0f);
    EXPECT_NEAR(SoundSynth::MidiToHz(60), 261.63f, 0.01f);
}

// The note starts at 0.9 s, is held for 0.3 s and fades for 0.1 s, so it runs to 1.3 s in a buffer
// of 1 s. The plain buffer drops what lies past its end; the loop buffer adds it at the start.
TEST(SoundSynthTest, ALoopBufferWrapsTailsToItsStart) {
    SoundSynth once(1.0f), loop(1.0f, true);
    const Voice v{.osc = Osc::Sine, .env = {.attack = 0.001f, .decay = 0, .sustain = 1, .release = 0.1f}};
    once.Note(0.9f, 0.3f, 440, v, 1.0f);
    loop.Note(0.9f, 0.3f, 440, v, 1.0f);
    float headOnce = 0, headLoop = 0;
    // 4410 samples are the first 0.1 s. The wrapped note is still held there (1.0 to 1.1 s of its
    // own timeline), so it is near full level.
    for (int i = 0; i < 4410; ++i) {
        headOnce = std::max(headOnce, std::fabs(once.samples()[static_cast<std::size_t>(i)]));
        headLoop = std::max(headLoop, std::fabs(loop.samples()[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(headOnce, 0.0f);
    EXPECT_GT(headLoop, 0.5f);
}

}  // namespace
