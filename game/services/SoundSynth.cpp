/*
 * Mixes oscillator notes and filtered noise into one float buffer, then converts it to 16-bit
 * samples. Note and NoiseBurst shape a signal with Envelope::Gain and add it sample by sample
 * through Add, which decides whether a position outside the buffer wraps or is dropped; drums and
 * chords end in the same Add. Echo and FadeOut rework what the buffer already holds, so they must
 * follow the sounds they should affect. Hat and NoiseBurst advance the same noise state, so
 * reordering drum calls changes their exact samples.
 */
#include "services/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace Vermio {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Polynomial band-limited step: removes most of the aliasing of a hard edge at phase 0.
float PolyBlep(float t, float dt) {
    // t is the phase and dt the phase step per sample, so only samples within one step of the edge
    // change. At t = 0 the result is -1 and just below t = 1 it nears +1, which brings both sides
    // of the saw's jump to about 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float Wrap01(float x) { return x - std::floor(x); }

float Oscillate(Osc osc, float phase, float dt, float pulseWidth) {
    switch (osc) {
        case Osc::Sine: return std::sin(kTwoPi * phase);
        case Osc::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Osc::Saw: return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
        case Osc::Square:
            return (phase < 0.5f ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(Wrap01(phase + 0.5f), dt);
        case Osc::Pulse:  // less its mean (2w - 1), so narrow pulses add no offset
            // The falling edge sits at pulseWidth, which the shift by 1 - pulseWidth moves to
            // phase 0. At width 0.25 the mean is -0.5, so the levels become 1.5 and -0.5.
            return (phase < pulseWidth ? 1.0f : -1.0f) + PolyBlep(phase, dt) -
                   PolyBlep(Wrap01(phase + 1.0f - pulseWidth), dt) - (2.0f * pulseWidth - 1.0f);
    }
    return 0.0f;
}

}  // namespace

float Envelope::Gain(float t, float duration) const {
    auto held = [this](float x) {
        if (x < 0) return 0.0f;
        // A zero attack or decay makes its own test fail, so neither division meets a zero
        // divisor.
        if (x < attack) return x / attack;
        if (x < attack + decay) return 1.0f - (1.0f - sustain) * (x - attack) / decay;
        return sustain;
    };
    if (t < duration) return held(t);
    if (release <= 0) return 0.0f;
    const float x = (t - duration) / release;
    if (x >= 1) return 0.0f;
    const float fall = 1.0f - x;
    // The release starts from the level reached at duration, so a note cut off in its attack does
    // not jump: with attack 0.1 and duration 0.05 it falls from 0.5. Squaring leaves a quarter of
    // that halfway through.
    return held(duration) * fall * fall;
}

SoundSynth::SoundSynth(float seconds, bool loop)
    : m_samples(static_cast<std::size_t>(std::max(0.0f, seconds) * RATE + 0.5f), 0.0f), m_loop(loop) {}

float SoundSynth::MidiToHz(int midi) { return 440.0f * std::pow(2.0f, (static_cast<float>(midi) - 69.0f) / 12.0f); }

void SoundSynth::Add(std::int64_t index, float value) {
    const auto size = static_cast<std::int64_t>(m_samples.size());
    if (size == 0) return;
    if (m_loop) {
        // The remainder keeps the sign of index, hence the correction below: with size 100, -130
        // becomes -30 and then 70.
        index %= size;
        if (index < 0) index += size;
    } else if (index < 0 || index >= size) {
        return;
    }
    m_samples[static_cast<std::size_t>(index)] += value;
}

void SoundSynth::Note(float start, float duration, float frequency, const Voice& voice, float volume) {
    if (frequency <= 0 || duration <= 0) return;
    const float length = duration + std::max(0.0f, voice.env.release);
    const auto first = static_cast<std::int64_t>(std::lround(start * RATE));
    const auto count = static_cast<std::int64_t>(length * RATE);
    // A logarithm makes the pitch move by equal ratios in equal times: from 140 to 42 Hz it passes
    // about 77 Hz halfway. It relies on the positive frequency checked above.
    const float glide = voice.glideTo > 0 ? std::log(voice.glideTo / frequency) : 0.0f;
    const float detune = std::pow(2.0f, voice.detuneCents / 1200.0f);
    // Phases are accumulated step by step, which keeps the wave continuous while glide and vibrato
    // change f.
    float phase = 0, phase2 = 0.25f, smooth = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / RATE;
        float f = frequency;
        if (glide != 0) f *= std::exp(glide * std::min(1.0f, t / duration));
        if (voice.vibratoHz > 0)
            f *= std::pow(2.0f, voice.vibratoCents / 1200.0f * std::sin(kTwoPi * voice.vibratoHz * t));
        const float dt = f / RATE;
        float s = Oscillate(voice.osc, phase, dt, voice.pulseWidth);
        if (voice.detuneCents != 0) {
            s = 0.5f * (s + Oscillate(voice.osc, phase2, dt * detune, voice.pulseWidth));
            phase2 = Wrap01(phase2 + dt * detune);
        }
        phase = Wrap01(phase + dt);
        smooth += voice.lowpass * (s - smooth);
        Add(first + i, smooth * voice.env.Gain(t, duration) * volume);
    }
}

void SoundSynth::Chord(float start, float duration, std::span<const int> midiNotes, const Voice& voice, float volume) {
    for (int midi : midiNotes) Note(start, duration, MidiToHz(midi), voice, volume);
}

void SoundSynth::Kick(float start, float volume) {
    Voice body{
        .osc = Osc::Sine, .env = {.attack = 0.001f, .decay = 0.16f, .sustain = 0.0f, .release = 0.02f}, .glideTo = 42};
    Note(start, 0.18f, 140, body, volume);
    NoiseBurst(start, 0.006f, volume * 0.25f, 0.5f,
               {.attack = 0.0005f, .decay = 0.005f, .sustain = 0, .release = 0.002f});
}

void SoundSynth::Hat(float start, float volume, float length) {
    // High-passed noise: the noise minus its own low-passed copy.
    const auto first = static_cast<std::int64_t>(std::lround(start * RATE));
    const auto count = static_cast<std::int64_t>(length * RATE);
    float low = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        m_noise = m_noise * 1664525u + 1013904223u;
        // The top 24 bits give 0 to 16777215, mapped here to -1 up to just under 1.
        const float n = static_cast<float>(m_noise >> 8) / 8388608.0f - 1.0f;
        low += 0.35f * (n - low);
        // Falls to about 0.0025 (e^-6) by the last sample, so the hat can stop without a release
        // stage.
        const float decay = std::exp(-6.0f * static_cast<float>(i) / static_cast<float>(count));
        Add(first + i, (n - low) * decay * volume);
    }
}

void SoundSynth::Snare(float start, float volume) {
    NoiseBurst(start, 0.12f, volume, 0.45f, {.attack = 0.001f, .decay = 0.11f, .sustain = 0, .release = 0.03f});
    Voice tone{.osc = Osc::Triangle,
               .env = {.attack = 0.001f, .decay = 0.07f, .sustain = 0, .release = 0.02f},
               .glideTo = 150};
    Note(start, 0.08f, 210, tone, volume * 0.6f);
}

void SoundSynth::NoiseBurst(float start, float duration, float volume, float lowpass, const Envelope& env) {
    const auto first = static_cast<std::int64_t>(std::lround(start * RATE));
    const float length = duration + std::max(0.0f, env.release);
    const auto count = static_cast<std::int64_t>(length * RATE);
    float smooth = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        m_noise = m_noise * 1664525u + 1013904223u;
        const float n = static_cast<float>(m_noise >> 8) / 8388608.0f - 1.0f;
        smooth += lowpass * (n - smooth);
        Add(first + i, smooth * env.Gain(static_cast<float>(i) / RATE, duration) * volume);
    }
}

void SoundSynth::Echo(float delay, float feedback, int repeats) {
    const auto step = static_cast<std::int64_t>(delay * RATE);
    if (step <= 0 || repeats <= 0) return;
    // Repeats read this copy, so an echo is not echoed again; feedback 0.5 gives gains of 0.5,
    // 0.25 and 0.125.
    const std::vector<float> dry = m_samples;
    float gain = 1;
    for (int r = 1; r <= repeats; ++r) {
        gain *= feedback;
        for (std::size_t i = 0; i < dry.size(); ++i)
            if (dry[i] != 0) Add(static_cast<std::int64_t>(i) + step * r, dry[i] * gain);
    }
}

void SoundSynth::FadeOut(float seconds) {
    const auto count = std::min(m_samples.size(), static_cast<std::size_t>(seconds * RATE));
    for (std::size_t i = 0; i < count; ++i) {
        // i counts back from the end, so the very last sample gets gain 0.
        const float g = static_cast<float>(i) / static_cast<float>(count);
        m_samples[m_samples.size() - 1 - i] *= g * g;
    }
}

std::vector<std::int16_t> SoundSynth::ToPcm(float peak) const {
    float loudest = 0;
    for (float s : m_samples) loudest = std::max(loudest, std::fabs(s));
    // A silent buffer gets scale 0 instead of a division by zero.
    const float scale = loudest > 0 ? peak / loudest : 0.0f;
    std::vector<std::int16_t> pcm(m_samples.size());
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        const float v = std::clamp(m_samples[i] * scale, -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return pcm;
}

}  // namespace Vermio
