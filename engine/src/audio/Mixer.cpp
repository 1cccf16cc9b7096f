/*
 * Plays clips through one process-wide mixer device. Play asks ChunkFor for the clip at the wanted
 * pitch in the device's format, made once and then cached in the clip's Native, starts it on a
 * free channel and returns a Voice. That handle pairs the channel with a token, and Stop, Pause,
 * Resume and SetVolume act only while the token is still the channel's latest. Open must succeed
 * before anything sounds, and Close frees the cached chunks before the device goes.
 */
#include "audio/Mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Audio.h"
#include "Engine/Log.h"

namespace Engine {

struct AudioClip::Native {
    std::map<int, Mix_Chunk*> chunks;  // pitch in hundredths -> chunk in the device format
    // Generation of the device that the chunks were made for. 0 matches no opened device, because
    // Open counts up before the first Play can get through.
    std::uint32_t device = 0;
};

namespace detail::Mixer {

namespace {

constexpr int kChannels = 32;

struct Device {
    bool open = false;
    // Goes up on each successful Open, so a clip can tell that its cache belongs to an earlier
    // device.
    std::uint32_t generation = 0;
    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    std::vector<std::uint32_t> tokens;  // per channel: the voice playing there
    // Starts at 1 because 0 in tokens marks a channel that has played nothing since Open.
    std::uint32_t nextToken = 1;
    std::set<AudioClip::Native*> natives;  // clips holding chunks of this device
    bool warnedBusy = false;
};
Device& D() {
    static Device d;
    return d;
}

// One chunk may be playing on several channels at once. Each of them is halted before the chunk is
// freed, since the mixer would otherwise go on reading released samples.
void FreeChunks(AudioClip::Native& n) {
    for (auto& [p, chunk] : n.chunks) {
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_GetChunk(ch) == chunk) Mix_HaltChannel(ch);
        Mix_FreeChunk(chunk);
    }
    n.chunks.clear();
}

// The clip's samples, resampled for pitch and converted to the device's format.
Mix_Chunk* MakeChunk(const AudioClip& clip, int pitchHundredths) {
    Device& d = D();
    const auto src = clip.samples();
    const int inChannels = std::max(1, clip.channels());
    const std::size_t frames = clip.sampleFrames();
    if (frames == 0) return nullptr;
    // Pitch: read the clip faster (or slower) with linear interpolation.
    const double step = pitchHundredths / 100.0;
    // At pitch 200 the step is 2, so 44100 frames become 22050 and the sound lasts half as long.
    // The minimum of 1 keeps a very short clip from vanishing at high pitch.
    const std::size_t outFrames = std::max<std::size_t>(1, static_cast<std::size_t>(frames / step));
    std::vector<std::int16_t> pitched(outFrames * inChannels);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double pos = i * step;
        // With step 1.5, output frame 3 reads position 4.5: i0 is 4, i1 is 5 and t is 0.5. Both
        // indexes are held at the last frame, so the end of the clip never reads past the samples.
        const std::size_t i0 = std::min(frames - 1, static_cast<std::size_t>(pos));
        const std::size_t i1 = std::min(frames - 1, i0 + 1);
        const double t = pos - static_cast<double>(i0);
        for (int c = 0; c < inChannels; ++c)
            pitched[i * inChannels + c] =
                static_cast<std::int16_t>(src[i0 * inChannels + c] * (1 - t) + src[i1 * inChannels + c] * t);
    }
    SDL_AudioCVT cvt;
    // The source rate is the clip's own, as the pitch change is already in the number of frames.
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(inChannels), clip.frequency(), d.format,
                          static_cast<Uint8>(d.channels), d.frequency) < 0) {
        Log::Error("Engine::Audio cannot convert clip '" + clip.name() + "': " + SDL_GetError());
        return nullptr;
    }
    const int bytes = static_cast<int>(pitched.size() * sizeof(std::int16_t));
    cvt.len = bytes;
    // SDL converts in place and the data can grow by len_mult, so the buffer is sized for the
    // largest stage. It comes from SDL_malloc because Mix_FreeChunk releases it later.
    cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<std::size_t>(bytes) * std::max(1, cvt.len_mult)));
    if (!cvt.buf) return nullptr;
    std::memcpy(cvt.buf, pitched.data(), static_cast<std::size_t>(bytes));
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees abuf too
    chunk->abuf = cvt.buf;
    // len_cvt is filled in by SDL_ConvertAudio, so it counts only when a conversion ran.
    chunk->alen = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : bytes);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch) {
    Device& d = D();
    // Pitches that round to the same hundredth share a chunk: 1.004 gives 100 and 1.25 gives 125.
    // The lower limit of 10 also keeps the step in MakeChunk, which it divides by, above zero.
    const int key = std::clamp(static_cast<int>(std::lround(pitch * 100)), 10, 300);
    AudioClip::Native& n = clip.EnsureNative();
    if (n.device != d.generation) {
        n.chunks.clear();  // chunks of a closed device were freed with it
        n.device = d.generation;
    }
    if (auto it = n.chunks.find(key); it != n.chunks.end()) return it->second;
    Mix_Chunk* chunk = MakeChunk(clip, key);
    // A failed conversion is not cached, so the next Play of the clip tries again.
    if (chunk) {
        n.chunks.emplace(key, chunk);
        d.natives.insert(&n);
    }
    return chunk;
}

// If voice {3, 7} ended and channel 3 was since given token 12, the old handle no longer matches.
// The open test comes first because tokens is empty until the first Open.
bool Owns(Voice v) {
    const Device& d = D();
    return d.open && v.channel >= 0 && v.channel < kChannels &&
           d.tokens[static_cast<std::size_t>(v.channel)] == v.token;
}

}  // namespace

bool Open() {
    Device& d = D();
    if (d.open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Engine::Audio no audio device (") + SDL_GetError() + "); playing silently");
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("Engine::Audio no audio device (") + Mix_GetError() + "); playing silently");
        // Undoes the SDL_InitSubSystem above, so a failed Open leaves no audio reference behind.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int channels = 2;
    // The device may not run at the requested settings, and MakeChunk must convert to what it
    // really uses.
    Mix_QuerySpec(&d.frequency, &d.format, &channels);
    d.channels = channels;
    Mix_AllocateChannels(kChannels);
    d.tokens.assign(kChannels, 0);
    d.open = true;
    ++d.generation;
    d.warnedBusy = false;
    return true;
}

void Close() {
    Device& d = D();
    if (!d.open) return;
    // Order matters: silence the channels, free the chunks while the mixer is still open, then
    // close it.
    Mix_HaltChannel(-1);
    for (AudioClip::Native* n : d.natives) FreeChunks(*n);
    d.natives.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.open = false;
}

bool isOpen() { return D().open; }

Voice Play(const AudioClip& clip, float volume, float pan, float pitch, bool loop) {
    Device& d = D();
    if (!d.open) return {};
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk) return {};
    // Channel -1 asks for any free one; a loop count of -1 repeats without end and 0 plays once.
    const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        if (!d.warnedBusy) Log::Warning("Engine::Audio every mixer channel is busy; a sound was dropped");
        d.warnedBusy = true;
        return {};
    }
    const Voice v{ch, d.nextToken++};
    // The token must be stored before SetVolume, which ignores a voice that does not own its
    // channel.
    d.tokens[static_cast<std::size_t>(ch)] = v.token;
    SetVolume(v, volume, pan);
    return v;
}

void Stop(Voice v) {
    if (Owns(v)) Mix_HaltChannel(v.channel);
}
void Pause(Voice v) {
    if (Owns(v)) Mix_Pause(v.channel);
}
void Resume(Voice v) {
    if (Owns(v)) Mix_Resume(v.channel);
}

void SetVolume(Voice v, float volume, float pan) {
    if (!Owns(v)) return;
    Mix_Volume(v.channel, static_cast<int>(std::lround(Mathf::Clamp01(volume) * MIX_MAX_VOLUME)));
    const float p = Mathf::Clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: 0 gives 255 and 255, 0.5 gives left 128 and right 255, and
    // -1 gives left 255 and right 0.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(v.channel, left, right);
}

// The value is not kept while the device is closed, so it has to be set after Open.
void SetMaster(float volume) {
    if (D().open) Mix_MasterVolume(static_cast<int>(std::lround(Mathf::Clamp01(volume) * MIX_MAX_VOLUME)));
}

void ForgetClip(const AudioClip& clip) {
    Device& d = D();
    AudioClip::Native* n = clip.native();
    if (!n) return;
    // The set holds plain pointers, so the entry is erased below even when there are no current
    // chunks to free.
    if (d.open && n->device == d.generation) FreeChunks(*n);
    d.natives.erase(n);
}

}  // namespace detail::Mixer

// ---- AudioClip ------------------------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int frequency)
    : m_name(std::move(name)),
      m_samples(std::move(samples)),
      m_channels(std::clamp(channels, 1, 2)),
      m_frequency(std::max(1000, frequency)) {
    // Drops a trailing partial frame: 5 samples in stereo become 4.
    if (m_samples.size() % static_cast<std::size_t>(m_channels) != 0)
        m_samples.resize(m_samples.size() - m_samples.size() % m_channels);
}

// The destructor body runs before the members go, so the Native is still alive while its chunks
// are freed.
AudioClip::~AudioClip() { detail::Mixer::ForgetClip(*this); }

float AudioClip::length() const { return static_cast<float>(sampleFrames()) / static_cast<float>(m_frequency); }

// Made on first playback, so a clip that is never played has no Native and ForgetClip returns
// early.
AudioClip::Native& AudioClip::EnsureNative() const {
    if (!m_native) m_native = std::make_unique<Native>();
    return *m_native;
}

}  // namespace Engine
