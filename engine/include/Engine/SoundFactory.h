// SoundFactory: synthesises the game's sounds into AudioClips; no recorded audio is shipped.
//   SoundBuilder s(0.25f);
//   s.Tone({.start = 0, .duration = 0.2f, .frequency = 660, .frequencyEnd = 990,
//           .wave = Wave::Square, .volume = 0.4f, .envelope = {.attack = 0.005f, .release = 0.1f}});
//   s.Noise({.start = 0, .duration = 0.05f, .volume = 0.2f});
//   auto clip = s.ToClip("sfx/eat");
// Everything is mixed in floating point and written out once as 16-bit mono PCM at 44100 Hz.
// The builder is deterministic: noise comes from a seeded generator.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Engine/Audio.h"
#include "Engine/Math.h"

namespace Engine {

enum class Wave : std::uint8_t { Sine, Square, Triangle, Saw };

struct Envelope {  // ADSR: times in seconds, sustain as a level 0..1
    float attack = 0.01f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.05f;                    // at the end of the note's duration
    float At(float t, float duration) const;  // gain at time t into a note of that duration
};

struct ToneSpec {
    float start = 0;  // seconds into the sound
    float duration = 0.1f;
    float frequency = 440;   // Hz at the start
    float frequencyEnd = 0;  // Hz at the end (exponential glide); 0: no glide
    Wave wave = Wave::Sine;
    float volume = 0.5f;
    Envelope envelope{};
    float vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
};

struct NoiseSpec {
    float start = 0;
    float duration = 0.1f;
    float volume = 0.3f;
    float lowpass = 1;  // 0..1: 1 leaves white noise, smaller is darker
    Envelope envelope{};
};

struct Note {  // for melodies: MIDI note (60 = middle C; < 0 rests) and length in beats
    int midi = 60;
    float beats = 1;
};

class SoundBuilder {
public:
    explicit SoundBuilder(float seconds, int frequency = 44100);

    void Tone(const ToneSpec& spec);
    void Noise(const NoiseSpec& spec);
    // Notes one after another from `start` at `bpm`; each note a Tone built from `voice`.
    float Melody(std::span<const Note> notes, float bpm, const ToneSpec& voice, float start = 0);  // end time
    void Mix(const SoundBuilder& other, float start = 0, float gain = 1);
    void Echo(float delay, float feedback, int repeats = 3);
    void Normalize(float peak = 0.9f);  // scales so the loudest sample reaches peak
    void FadeOut(float seconds);

    float seconds() const;
    int frequency() const { return m_frequency; }
    std::span<const float> samples() const { return m_samples; }
    std::shared_ptr<AudioClip> ToClip(std::string name) const;  // clipped to -1..1

    static float MidiToFrequency(int midi);

private:
    std::vector<float> m_samples;
    int m_frequency;
    std::uint32_t m_noiseState = 0x12345678u;
};

}  // namespace Engine
