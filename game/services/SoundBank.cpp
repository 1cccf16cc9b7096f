/*
 * Synthesizes the game's sounds and music in code instead of loading audio files. A resource path
 * reaches MakeClip(), Render() picks the builder for it, and the samples are wrapped in an
 * AudioClip. Each builder creates its own SoundSynth with a fixed length in seconds, places notes
 * and drums at absolute times, and converts the mix to 16-bit samples as its last step. The
 * builders share no mutable state, so they can run in any order.
 */
#include "services/SoundBank.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <span>

#include "Engine/Audio.h"
#include "Engine/Resources.h"
#include "services/SoundSynth.h"

namespace Vermio {
namespace {

struct Step {
    int midi;  // < 0: a rest
    float beats;
};

// Plays steps one after another from `start`; each note sounds for `legato` of its length.
float Sequence(SoundSynth& s, float start, float beat, std::initializer_list<Step> steps, const Voice& voice,
               float volume, float legato = 0.9f) {
    // The clock moves by the full step length while the note sounds for only part of it, which
    // leaves a gap between notes. With a beat of 0.36 and legato 0.85, one-beat notes start at 0,
    // 0.36 and 0.72 and last 0.306 s each; the returned end is 1.08.
    float t = start;
    for (const Step& step : steps) {
        if (step.midi >= 0) s.Note(t, step.beats * beat * legato, SoundSynth::MidiToHz(step.midi), voice, volume);
        t += step.beats * beat;
    }
    return t;
}

// A soft bell: a sine with a quieter octave above it.
void Bell(SoundSynth& s, float start, float duration, int midi, float volume, float decay = 0.5f) {
    const Voice body{.osc = Osc::Sine, .env = {.attack = 0.004f, .decay = decay, .sustain = 0.25f, .release = 0.35f}};
    // The octave layer decays twice as fast and to a sustain of zero, so it colours the strike and
    // leaves the body to ring.
    const Voice shimmer{.osc = Osc::Sine,
                        .env = {.attack = 0.002f, .decay = decay * 0.5f, .sustain = 0.0f, .release = 0.2f}};
    s.Note(start, duration, SoundSynth::MidiToHz(midi), body, volume);
    s.Note(start, duration, SoundSynth::MidiToHz(midi + 12), shimmer, volume * 0.3f);
}

std::vector<std::int16_t> Eat() {
    SoundSynth s(0.12f);
    const Voice blip{.osc = Osc::Triangle,
                     .env = {.attack = 0.002f, .decay = 0.045f, .sustain = 0.0f, .release = 0.03f},
                     .glideTo = 1180};
    s.Note(0, 0.06f, 620, blip, 0.8f);
    // Both the start and the glide target are twice those of the blip (1240 to 620, 2360 to 1180),
    // so the layer keeps an octave above it.
    const Voice sparkle{.osc = Osc::Sine,
                        .env = {.attack = 0.001f, .decay = 0.03f, .sustain = 0.0f, .release = 0.02f},
                        .glideTo = 2360};
    s.Note(0.004f, 0.04f, 1240, sparkle, 0.25f);
    return s.ToPcm(0.5f);
}

std::vector<std::int16_t> Shutdown() {
    // The last note ends at 0.39 s; the rest of the 0.65 s leaves room for its release.
    SoundSynth s(0.65f);
    s.Kick(0, 1.0f);
    s.NoiseBurst(0, 0.22f, 0.55f, 0.25f, {.attack = 0.001f, .decay = 0.2f, .sustain = 0.0f, .release = 0.08f});
    const Voice fall{.osc = Osc::Square,
                     .env = {.attack = 0.003f, .decay = 0.25f, .sustain = 0.3f, .release = 0.15f},
                     .glideTo = 70,
                     .detuneCents = 12,
                     .lowpass = 0.25f};
    s.Note(0.01f, 0.38f, 330, fall, 0.45f);
    const Voice zap{.osc = Osc::Saw,
                    .env = {.attack = 0.001f, .decay = 0.08f, .sustain = 0.0f, .release = 0.04f},
                    .glideTo = 200,
                    .lowpass = 0.4f};
    s.Note(0, 0.09f, 1400, zap, 0.25f);
    return s.ToPcm(0.8f);
}

std::vector<std::int16_t> GameOver() {
    SoundSynth s(3.0f);
    const Voice horn{.osc = Osc::Saw,
                     .env = {.attack = 0.03f, .decay = 0.1f, .sustain = 0.8f, .release = 0.12f},
                     .detuneCents = 7,
                     .lowpass = 0.12f};
    // A copy of the horn, so the held note keeps its timbre and differs only in vibrato and a
    // longer release.
    Voice last = horn;
    last.vibratoHz = 5.5f;
    last.vibratoCents = 35;
    last.env.release = 0.5f;
    const float beat = 0.36f;
    // Three falling semitones lead to the held note 52. It starts at 1.08 s and ends at 2.28 s,
    // which leaves 0.72 s of the buffer for release and echo. The lower voice plays 40, an octave
    // below.
    const float end = Sequence(s, 0, beat, {{55, 1}, {54, 1}, {53, 1}}, horn, 0.5f, 0.85f);
    s.Note(end, 1.2f, SoundSynth::MidiToHz(52), last, 0.5f);
    const Voice under{.osc = Osc::Triangle, .env = {.attack = 0.05f, .decay = 0.3f, .sustain = 0.6f, .release = 0.6f}};
    s.Note(end, 1.2f, SoundSynth::MidiToHz(40), under, 0.35f);
    s.Echo(0.18f, 0.25f, 2);
    return s.ToPcm(0.75f);
}

// Kill announcements climb with the kill count: a quick major arpeggio, one step higher each.
std::vector<std::int16_t> KillChime(int index) {
    SoundSynth s(0.9f);
    // Each index raises the chord by one semitone, and the offsets 4, 7 and 12 add the major
    // third, fifth and octave. Index 0 plays 72, 76, 79; index 5 plays 77, 81, 84 and, from the
    // extra bell, 89.
    const int root = 72 + index;
    const float step = 0.07f;
    Bell(s, 0, 0.12f, root, 0.5f, 0.2f);
    Bell(s, step, 0.12f, root + 4, 0.5f, 0.2f);
    Bell(s, 2 * step, 0.35f, root + 7, 0.6f, 0.35f);
    if (index >= 5) Bell(s, 3 * step, 0.4f, root + 12, 0.5f, 0.4f);
    s.Echo(0.11f, 0.3f, 2);
    return s.ToPcm(0.7f);
}

// Multi-kill fanfares: one more note per streak step, on a brassy pulse.
std::vector<std::int16_t> KillSerialFanfare(int index) {
    SoundSynth s(1.2f);
    const Voice brass{.osc = Osc::Pulse,
                      .env = {.attack = 0.01f, .decay = 0.08f, .sustain = 0.7f, .release = 0.12f},
                      .detuneCents = 9,
                      .lowpass = 0.3f,
                      .pulseWidth = 0.3f};
    static constexpr std::array<int, 5> kNotes = {67, 72, 76, 79, 84};
    // Index 0 plays two notes and index 3 plays all five, so 3 is the highest index that kNotes
    // can serve; more fanfares need a longer table.
    const int notes = index + 2;
    const float step = 0.09f;
    for (int i = 0; i < notes; ++i) {
        const bool lastNote = i == notes - 1;
        s.Note(i * step, lastNote ? 0.45f : 0.08f, SoundSynth::MidiToHz(kNotes[static_cast<std::size_t>(i)]), brass,
               lastNote ? 0.5f : 0.4f);
    }
    s.Kick(0, 0.5f);
    // The snare falls together with the held last note, at 0.36 s for index 3.
    s.Snare((notes - 1) * step, 0.3f);
    return s.ToPcm(0.75f);
}

// In-game music: A minor, Am - F - C - G, 8 bars at 120 bpm, drums, bass, pad, arpeggio and lead.
std::vector<std::int16_t> GameMusic() {
    constexpr float beat = 0.5f, bar = 4 * beat;
    // Eight bars of 2 s fill the buffer exactly, with no extra time for a tail, because a gap at
    // the end would break the beat when the music repeats.
    SoundSynth s(8 * bar, /*loop=*/true);
    // The rows of both tables belong together and are selected by the same bar index. The third
    // chord has G as its lowest note (55, 60, 64); the bass supplies the root C with 48.
    static constexpr int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    static constexpr int kRoots[4] = {45, 41, 48, 43};

    const Voice bass{.osc = Osc::Pulse,
                     .env = {.attack = 0.004f, .decay = 0.12f, .sustain = 0.5f, .release = 0.05f},
                     .lowpass = 0.18f,
                     .pulseWidth = 0.4f};
    const Voice pad{.osc = Osc::Triangle,
                    .env = {.attack = 0.08f, .decay = 0.4f, .sustain = 0.6f, .release = 0.25f},
                    .detuneCents = 6};
    const Voice arp{.osc = Osc::Pulse,
                    .env = {.attack = 0.002f, .decay = 0.08f, .sustain = 0.1f, .release = 0.04f},
                    .lowpass = 0.35f,
                    .pulseWidth = 0.25f};
    for (int b = 0; b < 8; ++b) {
        const float t0 = b * bar;
        const int c = b % 4;
        for (int i = 0; i < 4; ++i) {
            s.Kick(t0 + i * beat, 0.55f);
            s.Hat(t0 + i * beat + beat / 2, 0.12f);
        }
        // Snares fall on the second and fourth beats, while the hats above sit halfway between the
        // kicks.
        s.Snare(t0 + beat, 0.22f);
        s.Snare(t0 + 3 * beat, 0.22f);
        for (int i = 0; i < 8; ++i) {
            // Eight half-beat notes per bar, with the fourth and eighth an octave up: in the first
            // bar 45, 45, 45, 57, and the same again.
            const int note = kRoots[c] + (i == 3 || i == 7 ? 12 : 0);
            s.Note(t0 + i * beat / 2, beat / 2 * 0.8f, SoundSynth::MidiToHz(note), bass, 0.32f);
        }
        s.Chord(t0, bar * 0.95f, kChords[c], pad, 0.09f);
        if (b >= 4) {  // the arpeggio joins for the second half
            static constexpr int kPattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
            for (int i = 0; i < 16; ++i) {
                // Sixteen quarter-beat notes run through the pattern twice, an octave above the
                // pad. Over the first chord that gives 69, 72, 76, 72, 69, 76, 72, 76.
                const int note = kChords[c][kPattern[i % 8]] + 12;
                s.Note(t0 + i * beat / 4, beat / 4 * 0.7f, SoundSynth::MidiToHz(note), arp, 0.06f);
            }
        }
    }
    const Voice lead{.osc = Osc::Square,
                     .env = {.attack = 0.01f, .decay = 0.1f, .sustain = 0.6f, .release = 0.08f},
                     .vibratoHz = 5.0f,
                     .vibratoCents = 10,
                     .lowpass = 0.22f};
    // The melody is timed separately from the bars above, so each row must add up to four beats; a
    // longer or shorter row would shift everything after it against the chords. The eight rows
    // make 32 beats, or 16 s.
    Sequence(s, 0, beat, {{76, 1},    {72, 0.5f}, {69, 0.5f}, {72, 1},    {76, 1},  // Am
                          {77, 1.5f}, {76, 0.5f}, {72, 1},    {69, 1},              // F
                          {67, 0.5f}, {72, 0.5f}, {76, 1},    {79, 1},    {76, 1},  // C
                          {74, 1.5f}, {71, 0.5f}, {74, 1},    {-1, 1},              // G
                          {81, 1},    {79, 0.5f}, {76, 0.5f}, {72, 1},    {76, 1},  // Am
                          {77, 1},    {81, 1},    {79, 0.5f}, {77, 0.5f}, {76, 1},  // F
                          {76, 0.5f}, {79, 0.5f}, {84, 1},    {79, 1},    {76, 1},  // C
                          {74, 1},    {71, 1},    {67, 1},    {-1, 1}},             // G
             lead, 0.2f);
    s.Echo(beat * 0.75f, 0.2f, 2);
    return s.ToPcm(0.55f);
}

// Home music: F major, F - Dm - Bb - C twice at 92 bpm, music-box arpeggios under a bell melody,
// ending on a held F chord.
std::vector<std::int16_t> HomeMusic() {
    constexpr float beat = 60.0f / 92.0f, bar = 4 * beat;
    // A beat lasts about 0.652 s, so the eight bars take about 20.9 s; the extra 3.2 s hold the
    // final chord and its tail.
    SoundSynth s(8 * bar + 3.2f);
    static constexpr int kChords[4][4] = {{65, 69, 72, 77}, {62, 65, 69, 74}, {62, 65, 70, 74}, {64, 67, 72, 76}};
    static constexpr int kRoots[4] = {41, 38, 46, 48};
    const Voice box{.osc = Osc::Sine, .env = {.attack = 0.003f, .decay = 0.25f, .sustain = 0.15f, .release = 0.3f}};
    const Voice pad{.osc = Osc::Triangle,
                    .env = {.attack = 0.3f, .decay = 0.5f, .sustain = 0.7f, .release = 0.6f},
                    .detuneCents = 5,
                    .lowpass = 0.3f};
    const Voice bass{.osc = Osc::Triangle, .env = {.attack = 0.01f, .decay = 0.4f, .sustain = 0.5f, .release = 0.3f}};
    static constexpr int kPattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int b = 0; b < 8; ++b) {
        const float t0 = b * bar;
        const int c = b % 4;
        for (int i = 0; i < 8; ++i)
            s.Note(t0 + i * beat / 2, beat / 2, SoundSynth::MidiToHz(kChords[c][kPattern[i]]), box, 0.1f);
        // The pad takes only the first three chord notes; the fourth is there for the arpeggio,
        // whose pattern uses indices 0 to 3.
        s.Chord(t0, bar, std::span<const int>(kChords[c], 3), pad, 0.05f);
        s.Note(t0, beat * 1.8f, SoundSynth::MidiToHz(kRoots[c]), bass, 0.25f);
        // The second bass note, on the third beat, is a fifth above the root: 41 is followed by
        // 48.
        s.Note(t0 + 2 * beat, beat * 1.8f, SoundSynth::MidiToHz(kRoots[c] + 7), bass, 0.2f);
        if (b >= 4)
            for (int i = 0; i < 4; ++i) s.Hat(t0 + i * beat + beat / 2, 0.04f, 0.03f);
    }
    // The same stepping as in Sequence(), written out because Bell() layers two voices and
    // Sequence() plays one. These rows must also hold four beats each, so that the melody stops
    // where the final chord begins.
    float t = 0;
    for (const Step& step : std::initializer_list<Step>{{69, 1.5f}, {67, 0.5f}, {65, 1},    {72, 1},     // F
                                                        {74, 2},    {72, 1},    {69, 1},                 // Dm
                                                        {70, 1.5f}, {69, 0.5f}, {67, 1},    {65, 1},     // Bb
                                                        {67, 3},    {-1, 1},                             // C
                                                        {69, 1},    {72, 1},    {77, 1.5f}, {76, 0.5f},  // F
                                                        {74, 1.5f}, {72, 0.5f}, {69, 1},    {74, 1},     // Dm
                                                        {72, 1},    {70, 1},    {69, 1},    {67, 1},     // Bb
                                                        {64, 1},    {67, 1},    {72, 2}}) {              // C
        if (step.midi >= 0) Bell(s, t, step.beats * beat * 0.9f, step.midi, 0.3f, 0.6f);
        t += step.beats * beat;
    }
    const float end = 8 * bar;
    static constexpr int kFinal[4] = {53, 65, 69, 72};
    s.Chord(end, 2.0f, kFinal, pad, 0.08f);
    Bell(s, end, 2.0f, 77, 0.32f, 1.2f);
    s.Note(end, 2.0f, SoundSynth::MidiToHz(41), bass, 0.3f);
    s.Echo(beat * 0.75f, 0.25f, 3);
    // The fade follows the echo, so that the repeats are part of what fades.
    s.FadeOut(1.5f);
    return s.ToPcm(0.5f);
}

// Reads the clip number behind a prefix and accepts it only if digits fill the whole remainder and
// the value is below count. With "audio/kill/" as prefix, "audio/kill/3" gives 3 if count is at
// least 4, while "audio/kill/", "audio/kill/3x" and "audio/kill/-1" give nothing.
std::optional<int> IndexAfter(std::string_view path, std::string_view prefix, int count) {
    if (!path.starts_with(prefix)) return std::nullopt;
    path.remove_prefix(prefix.size());
    int index = -1;
    const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), index);
    if (error != std::errc() || end != path.data() + path.size() || index < 0 || index >= count) return std::nullopt;
    return index;
}

}  // namespace

// The prefixes here must match those that Render() parses, or the clip will not be found.
std::string SoundBank::KillClip(int index) { return "audio/kill/" + std::to_string(index); }
std::string SoundBank::KillSerialClip(int index) { return "audio/killSerial/" + std::to_string(index); }

std::vector<std::int16_t> SoundBank::Render(std::string_view path) {
    if (path == EAT) return Eat();
    if (path == SHUTDOWN) return Shutdown();
    if (path == GAME_OVER) return GameOver();
    if (path == GAME_MUSIC) return GameMusic();
    if (path == HOME_MUSIC) return HomeMusic();
    // The slash closing the prefix keeps "audio/killSerial/0" from matching here, so the order of
    // these two checks does not matter.
    if (auto i = IndexAfter(path, "audio/kill/", KILL_CLIPS)) return KillChime(*i);
    if (auto i = IndexAfter(path, "audio/killSerial/", KILL_SERIAL_CLIPS)) return KillSerialFanfare(*i);
    return {};
}

std::shared_ptr<Engine::AudioClip> SoundBank::MakeClip(std::string_view path) {
    std::vector<std::int16_t> pcm = Render(path);
    // An unknown path renders no samples and becomes a null clip, not a silent one.
    if (pcm.empty()) return nullptr;
    return std::make_shared<Engine::AudioClip>(std::string(path), std::move(pcm), 1, SoundSynth::RATE);
}

void SoundBank::Register() { Engine::Resources::RegisterClipGenerator(PREFIX, &SoundBank::MakeClip); }

}  // namespace Vermio
