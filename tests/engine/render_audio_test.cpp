// Sound without a device: what played is recorded, and a source plays for as long as its
// clip lasts on the frame clock; synthesised clips come out the same every time.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Audio.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/SoundFactory.h"

using namespace Engine;

namespace {

// Exercises audio playback and sound synthesis against virtual time and in-memory samples. The
// playback tests give a synthesised clip to an AudioSource, run frames through a HeadlessScope to
// move its position, then read the source's state or the play history. That history belongs to
// Audio rather than to a test, so the fixture empties it before each one. The synthesis tests need
// no scope and look straight at samples, envelope levels and note positions.
std::shared_ptr<AudioClip> Beep(const char* name, float seconds) {
    SoundBuilder s(seconds);
    s.Tone({.start = 0, .duration = seconds, .frequency = 440});
    return s.ToClip(name);
}

// gtest builds a new fixture for each test, so the scope exists before SetUp runs and playback
// starts on a fresh clock.
class HeadlessAudio : public ::testing::Test {
protected:
    void SetUp() override { Audio::ClearHistory(); }
    HeadlessScope scope;
};

TEST_F(HeadlessAudio, PlaysAreRecordedWithTheirSettings) {
    auto clip = Beep("sfx/eat", 0.2f);
    auto* src = GameObject::Create("Audio")->AddComponent<AudioSource>();
    EXPECT_FALSE(Audio::deviceOpen());
    src->clip = clip.get();
    src->volume = 0.5f;
    src->pan = -0.25f;
    src->Play();
    src->PlayOneShot(clip.get(), 0.5f);
    // An assertion, because the lines below index entries 0 and 1.
    ASSERT_EQ(Audio::history().size(), 2u);
    const Audio::PlayRecord& r = Audio::history()[0];
    EXPECT_EQ(r.clip, "sfx/eat");
    EXPECT_FLOAT_EQ(r.volume, 0.5f);
    EXPECT_FLOAT_EQ(r.pan, -0.25f);
    EXPECT_FALSE(r.oneShot);
    EXPECT_EQ(r.source, src->instanceId());
    EXPECT_TRUE(Audio::history()[1].oneShot);
    // A one-shot's own volume multiplies the source's: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(Audio::history()[1].volume, 0.25f);
}

TEST_F(HeadlessAudio, ASourcePlaysForItsClipsLengthOverPitch) {
    auto clip = Beep("tone", 0.5f);
    auto* src = GameObject::Create("Audio")->AddComponent<AudioSource>();
    src->clip = clip.get();
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    scope.RunSeconds(0.4);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.4f, 0.02f);
    // 0.4 + 0.2 = 0.6 seconds, past the clip's 0.5.
    scope.RunSeconds(0.2);
    EXPECT_FALSE(src->isPlaying());
    src->pitch = 2;  // twice as fast: a quarter of a second
    src->Play();
    // At pitch 1 the half-second clip would still be playing after 0.3 seconds, so this proves the
    // pitch counts.
    scope.RunSeconds(0.3);
    EXPECT_FALSE(src->isPlaying());
    src->loop = true;
    src->Play();
    // Pitch is still 2, so three seconds cover twelve passes of the clip.
    scope.RunSeconds(3);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(HeadlessAudio, PausingHoldsThePlaceAndTheApplicationPausePausesToo) {
    auto clip = Beep("tone", 1.0f);
    auto* src = GameObject::Create("Audio")->AddComponent<AudioSource>();
    src->clip = clip.get();
    src->Play();
    scope.RunSeconds(0.5);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    // Longer than the whole clip: a position that kept moving would have reached the end.
    scope.RunSeconds(2);
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    Application::NotifyPause(true);
    scope.RunSeconds(2);
    Application::NotifyPause(false);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 0.05f);
}

TEST_F(HeadlessAudio, DisablingASourceStopsIt) {
    auto clip = Beep("tone", 1.0f);
    auto* src = GameObject::Create("Audio")->AddComponent<AudioSource>();
    src->clip = clip.get();
    src->Play();
    src->gameObject()->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    src->gameObject()->SetActive(true);
    EXPECT_FALSE(src->isPlaying());  // it does not resume by itself
}

TEST(SoundSynthesis, ClipsHaveTheirLengthAndAreTheSameEveryTime) {
    auto make = [] {
        SoundBuilder s(0.3f);
        // The tone ends at 0.25 and the noise at 0.1, yet the clip keeps the 0.3 seconds given to
        // the builder.
        s.Tone({.start = 0.05f,
                .duration = 0.2f,
                .frequency = 880,
                .frequencyEnd = 440,
                .wave = Wave::Square,
                .volume = 0.4f});
        s.Noise({.start = 0, .duration = 0.1f, .volume = 0.2f, .lowpass = 0.3f});
        s.Normalize(0.8f);
        return s.ToClip("sfx/test");
    };
    auto a = make(), b = make();
    EXPECT_NEAR(a->length(), 0.3f, 1e-3f);
    EXPECT_EQ(a->frequency(), 44100);
    // std::equal reads as many samples from b as a holds, so the sizes must match first.
    ASSERT_EQ(a->samples().size(), b->samples().size());
    EXPECT_TRUE(std::equal(a->samples().begin(), a->samples().end(), b->samples().begin()));
    int peak = 0;
    for (std::int16_t s : a->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Normalize sets the loudest sample: 0.8 of the 16-bit maximum is about 26214.
    EXPECT_NEAR(peak, 0.8 * 32767, 40);
}

TEST(SoundSynthesis, EnvelopesRiseSustainAndFade) {
    // With a length of 1, the level climbs to 1 at 0.1, falls to 0.5 by 0.2, holds until 0.8 and
    // reaches 0 at 1. The release lies inside the length, so 0.9 is halfway down: 0.25.
    const Envelope e{.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f};
    EXPECT_FLOAT_EQ(e.At(0, 1), 0);
    EXPECT_NEAR(e.At(0.05f, 1), 0.5f, 1e-5f);
    EXPECT_NEAR(e.At(0.1f, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(e.At(0.5f, 1), 0.5f, 1e-5f);
    EXPECT_NEAR(e.At(0.9f, 1), 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(e.At(1.5f, 1), 0);
}

TEST(SoundSynthesis, MelodiesPlaceNotesOneAfterAnother) {
    // Each note is a MIDI number and a length in beats; -1 is a rest. At half a second per beat
    // the rest covers 0.5 to 1.0 seconds.
    const Note notes[] = {{69, 1}, {-1, 1}, {81, 2}};
    // Shorter than the melody, so the builder has to grow to hold it.
    SoundBuilder s(0.1f);
    const float end = s.Melody(notes, 120, ToneSpec{.volume = 0.5f, .envelope = {.attack = 0, .release = 0}});
    EXPECT_FLOAT_EQ(end, 2.0f);  // four beats at 120 per minute
    EXPECT_GE(s.seconds(), 2.0f - 1e-3f);
    // The rest is silent, the notes are not.
    const auto samples = s.samples();
    const auto at = [&](float t) { return std::fabs(samples[static_cast<std::size_t>(t * 44100)]); };
    float loud = 0, rest = 0;
    // Both windows stay 0.1 seconds clear of the note edges, and the maximum is taken because
    // single samples of a wave can be near zero.
    for (float t = 0.1f; t < 0.4f; t += 0.001f) loud = std::max(loud, at(t));
    for (float t = 0.6f; t < 0.9f; t += 0.001f) rest = std::max(rest, at(t));
    EXPECT_GT(loud, 0.4f);
    EXPECT_EQ(rest, 0.0f);
    EXPECT_FLOAT_EQ(SoundBuilder::MidiToFrequency(69), 440.0f);
}

}  // namespace
