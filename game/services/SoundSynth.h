// SoundSynth: a small PCM synthesiser for the game's sounds and music (no recorded audio is
// shipped). Notes are band-limited oscillators shaped by an ADSR envelope, with optional pitch
// glide, vibrato, a detuned second voice and a one-pole low-pass; drums are tuned sine drops and
// filtered noise. A buffer made for looping wraps every tail past its end back to its start, so
// the loop joins without a click. Deterministic: noise comes from a fixed-seed generator.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Vermio {

enum class Osc : std::uint8_t { Sine, Triangle, Square, Saw, Pulse };

struct Envelope {
    float attack = 0.005f;                      // seconds to full level
    float decay = 0.05f;                        // seconds from full level to the sustain level
    float sustain = 0.7f;                       // 0..1
    float release = 0.08f;                      // seconds after the note's duration
    float Gain(float t, float duration) const;  // at t seconds after the note's start
};

struct Voice {
    Osc osc = Osc::Sine;
    Envelope env;
    float glideTo = 0;  // Hz at the note's end (exponential glide); 0 none
    float vibratoHz = 0;
    float vibratoCents = 0;
    float detuneCents = 0;     // a second oscillator this far above, mixed equally; 0 none
    float lowpass = 1;         // 0..1 per-sample smoothing (1 leaves the tone as it is)
    float pulseWidth = 0.25f;  // for Osc::Pulse
};

class SoundSynth {
public:
    static constexpr int RATE = 44100;

    SoundSynth(float seconds, bool loop = false);

    void Note(float start, float duration, float frequency, const Voice& voice, float volume);
    void Chord(float start, float duration, std::span<const int> midiNotes, const Voice& voice, float volume);
    void Kick(float start, float volume);  // a short tuned drop
    void Hat(float start, float volume, float length = 0.04f);
    void Snare(float start, float volume);
    void NoiseBurst(float start, float duration, float volume, float lowpass, const Envelope& env);
    void Echo(float delay, float feedback, int repeats);
    void FadeOut(float seconds);

    float seconds() const { return static_cast<float>(m_samples.size()) / RATE; }
    std::span<const float> samples() const { return m_samples; }
    // 16-bit mono PCM scaled so the loudest sample reaches `peak` (of full scale), soft-limited.
    std::vector<std::int16_t> ToPcm(float peak = 0.85f) const;

    static float MidiToHz(int midi);

private:
    void Add(std::int64_t index, float value);
    std::vector<float> m_samples;
    bool m_loop;
    std::uint32_t m_noise = 0x9E3779B9u;
};

}  // namespace Vermio
