/*
 * Synthesizes sounds in code. A SoundBuilder holds one mono buffer of floats, and Tone, Noise,
 * Melody and Mix add into it at a start time, lengthening it when needed. Echo, Normalize and
 * FadeOut then rework the whole buffer as it stands, so their place in the sequence changes the
 * result. Values may exceed 1 while building; ToClip clamps them and produces the 16-bit
 * AudioClip.
 */
#include "Engine/SoundFactory.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Only the fraction of the phase counts, so it may grow without limit. The triangle rises from -1
// at 0 to 1 at 0.5, where both formulas give 1, and falls back to -1.
float Oscillator(Wave wave, double phase) {  // phase in cycles
    const double f = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * f));
        case Wave::Square: return f < 0.5 ? 1.0f : -1.0f;
        case Wave::Triangle: return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
        case Wave::Saw: return static_cast<float>(2 * f - 1);
    }
    return 0;
}
}  // namespace

// With attack 0.1, decay 0.1 and sustain 0.5, time 0.15 gives 1 - 0.5 * 0.05 / 0.1 = 0.75. Times
// outside the note give 0.
float Envelope::At(float t, float duration) const {
    if (t < 0 || t > duration) return 0;
    float g;
    if (attack > 0 && t < attack) {
        g = t / attack;
    } else if (decay > 0 && t < attack + decay) {
        g = 1 - (1 - sustain) * (t - attack) / decay;
    } else {
        g = sustain;
    }
    const float untilEnd = duration - t;
    // Release scales whatever level was reached, so a note too short for its attack or decay still
    // falls to 0. At sustain 0.5 and release 0.2, the level 0.1 s before the end is 0.25.
    if (release > 0 && untilEnd < release) g *= untilEnd / release;
    return std::max(0.0f, g);
}

SoundBuilder::SoundBuilder(float seconds, int frequency)
    : m_samples(static_cast<std::size_t>(std::max(0.0f, seconds) * std::max(1000, frequency)), 0.0f),
      m_frequency(std::max(1000, frequency)) {}

float SoundBuilder::seconds() const { return static_cast<float>(m_samples.size()) / static_cast<float>(m_frequency); }

// Note 69 is 440 Hz and each 12 notes double it, so 81 is 880 Hz.
float SoundBuilder::MidiToFrequency(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

void SoundBuilder::Tone(const ToneSpec& s) {
    const auto first = static_cast<std::size_t>(std::max(0.0f, s.start) * m_frequency);
    const auto count = static_cast<std::size_t>(std::max(0.0f, s.duration) * m_frequency);
    if (m_samples.size() < first + count) m_samples.resize(first + count, 0.0f);
    const double f0 = std::max(1.0f, s.frequency);
    // An end frequency of 0 or less means no glide. Both ends must be above zero for the ratio and
    // power below.
    const double f1 = s.frequencyEnd > 0 ? s.frequencyEnd : f0;
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / m_frequency;
        const double k = s.duration > 0 ? t / s.duration : 0;
        // A glide from 220 to 880 Hz passes 440 at its midpoint, one octave in each half.
        double freq = f0 * std::pow(f1 / f0, k);  // exponential glide sounds even
        if (s.vibratoHz > 0 && s.vibratoDepth != 0)
            freq *= std::pow(2.0, s.vibratoDepth * std::sin(kTwoPi * s.vibratoHz * t) / 12.0);
        // The phase is summed step by step rather than computed as frequency times time, which
        // would make the wave jump whenever glide or vibrato changes the pitch.
        phase += freq / m_frequency;
        m_samples[first + i] += Oscillator(s.wave, phase) * s.volume * s.envelope.At(t, s.duration);
    }
}

void SoundBuilder::Noise(const NoiseSpec& s) {
    const auto first = static_cast<std::size_t>(std::max(0.0f, s.start) * m_frequency);
    const auto count = static_cast<std::size_t>(std::max(0.0f, s.duration) * m_frequency);
    if (m_samples.size() < first + count) m_samples.resize(first + count, 0.0f);
    // The share of each new random value that gets through: 1 leaves the noise unfiltered, and
    // small values smooth it into a duller sound.
    const float k = Mathf::Clamp(s.lowpass, 0.001f, 1.0f);
    float filtered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The state carries over between calls, so a second Noise continues the sequence instead
        // of repeating it. These shifts turn zero into zero, so the state must never start there.
        m_noiseState ^= m_noiseState << 13;
        m_noiseState ^= m_noiseState >> 17;
        m_noiseState ^= m_noiseState << 5;
        // For a 32-bit state the top 24 bits are kept, which maps to the range from -1 up to just
        // below 1.
        const float white = static_cast<float>(m_noiseState >> 8) / static_cast<float>(1u << 23) - 1.0f;
        filtered += k * (white - filtered);
        const float t = static_cast<float>(i) / m_frequency;
        m_samples[first + i] += filtered * s.volume * s.envelope.At(t, s.duration);
    }
}

// Notes are laid end to end: at 120 bpm a beat is 0.5 s, so a 2-beat note takes 1 s. A negative
// midi value is a rest that only moves time on. The returned end time can serve as the start of
// the next phrase.
float SoundBuilder::Melody(std::span<const Note> notes, float bpm, const ToneSpec& voice, float start) {
    const float beat = 60.0f / std::max(1.0f, bpm);
    float t = start;
    for (const Note& n : notes) {
        const float len = n.beats * beat;
        if (n.midi >= 0) {
            ToneSpec spec = voice;
            spec.start = t;
            spec.duration = len;
            spec.frequency = MidiToFrequency(n.midi);
            // The glide target of the voice is cleared, since it would pull each note to the same
            // pitch.
            spec.frequencyEnd = 0;
            Tone(spec);
        }
        t += len;
    }
    return t;
}

void SoundBuilder::Mix(const SoundBuilder& other, float start, float gain) {
    const auto first = static_cast<std::size_t>(std::max(0.0f, start) * m_frequency);
    // Resample by nearest frame when rates differ (builders normally share one rate).
    const double ratio = static_cast<double>(other.m_frequency) / m_frequency;
    // A 22050 Hz source in a 44100 Hz builder has ratio 0.5, so each of its frames is used twice.
    // An empty source gives count 0, and the size() - 1 below is never evaluated.
    const auto count = static_cast<std::size_t>(other.m_samples.size() / ratio);
    if (m_samples.size() < first + count) m_samples.resize(first + count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        const auto j = std::min(other.m_samples.size() - 1, static_cast<std::size_t>(i * ratio));
        m_samples[first + i] += other.m_samples[j] * gain;
    }
}

void SoundBuilder::Echo(float delay, float feedback, int repeats) {
    const auto step = static_cast<std::size_t>(std::max(0.001f, delay) * m_frequency);
    // Echoes are taken from this copy, so they do not feed on each other. Feedback 0.5 with 3
    // repeats adds copies at 0.5, 0.25 and 0.125.
    const std::vector<float> dry = m_samples;
    m_samples.resize(m_samples.size() + step * static_cast<std::size_t>(std::max(0, repeats)), 0.0f);
    float g = feedback;
    for (int r = 1; r <= repeats; ++r, g *= feedback)
        for (std::size_t i = 0; i < dry.size(); ++i) m_samples[i + step * static_cast<std::size_t>(r)] += dry[i] * g;
}

void SoundBuilder::Normalize(float peak) {
    float m = 0;
    for (float s : m_samples) m = std::max(m, std::fabs(s));
    // Silence is left alone, as dividing by a peak near zero would blow up rounding noise.
    if (m <= 1e-6f) return;
    const float k = peak / m;
    for (float& s : m_samples) s *= k;
}

void SoundBuilder::FadeOut(float seconds) {
    // The fade is cut to the length of the sound. Its last sample is multiplied by exactly 0, so
    // the clip ends without a click.
    const auto n = std::min(m_samples.size(), static_cast<std::size_t>(std::max(0.0f, seconds) * m_frequency));
    for (std::size_t i = 0; i < n; ++i)
        m_samples[m_samples.size() - n + i] *= 1.0f - static_cast<float>(i + 1) / static_cast<float>(n);
}

std::shared_ptr<AudioClip> SoundBuilder::ToClip(std::string name) const {
    std::vector<std::int16_t> pcm(m_samples.size());
    // Clamping comes before scaling, because a louder sum would not fit 16 bits.
    for (std::size_t i = 0; i < m_samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(Mathf::Clamp(m_samples[i], -1.0f, 1.0f) * 32767.0f));
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm), 1, m_frequency);
}

}  // namespace Engine
