/*
 * Plays the game's sounds on a fixed pool of channels, with the home music on a source of its own.
 * Awake creates the sources and fills in the clips, and until then the play calls do nothing. The
 * named sounds check the preference switches and then go through PlayOneShot or PlayLoop, which
 * choose a channel and leave the start to StartChannel. In-game music and home music stop each
 * other before starting.
 */
#include "services/AudioChannels.h"

#include "Engine/GameObject.h"
#include "Engine/Resources.h"
#include "Engine/Time.h"
#include "progression/PrefsManager.h"
#include "services/SoundBank.h"

namespace Vermio {
namespace {
Engine::AudioClip* ClipOr(Engine::AudioClip* bound, const char* path) {
    return bound ? bound : Engine::Resources::LoadClip(path);
}
}  // namespace

AudioChannels::AudioChannels() { instance = this; }

AudioChannels::~AudioChannels() {
    // A newer component may have taken over the pointer, and destroying the older one must not
    // clear it.
    if (instance == this) instance = nullptr;
}

void AudioChannels::Awake() {
    for (CHANNEL& ch : m_channels) {
        ch.channel = gameObject()->AddComponent<Engine::AudioSource>();
        ch.keyOnTime = 0;
    }
    MusicPlayer = gameObject()->AddComponent<Engine::AudioSource>();
    // The eat clip serves as the probe for the whole bank: if it cannot be loaded, the bank is
    // registered before the lookups below.
    if (!Engine::Resources::TryLoadClip(SoundBank::EAT)) SoundBank::Register();
    homeMusic = ClipOr(homeMusic, SoundBank::HOME_MUSIC);
    m_bgClip = ClipOr(m_bgClip, SoundBank::GAME_MUSIC);
    m_eatClip = ClipOr(m_eatClip, SoundBank::EAT);
    m_shutDown = ClipOr(m_shutDown, SoundBank::SHUTDOWN);
    m_gameOver = ClipOr(m_gameOver, SoundBank::GAME_OVER);
    instance = this;
}

void AudioChannels::StartChannel(int index, Engine::AudioClip* clip, float volume, float pan, float pitch, bool loop) {
    CHANNEL& ch = m_channels[static_cast<std::size_t>(index)];
    ch.channel->clip = clip;
    ch.channel->volume = volume;
    ch.channel->pan = pan;
    ch.channel->loop = loop;
    ch.channel->pitch = pitch;
    ch.channel->Play();
    ch.keyOnTime = Engine::Time::time();
}

int AudioChannels::PlayOneShot(Engine::AudioClip* clip, float volume, float pan, float pitch) {
    // Awake creates all channels together, so a null first channel means that none exist yet.
    if (!clip || !m_channels[0].channel) return -1;
    const float now = Engine::Time::time();
    // A clip started at 10.00 and asked for again at 10.02 is dropped, since 10.00 is not before
    // 9.99; at 10.05 it may sound again on another channel.
    for (const CHANNEL& ch : m_channels)
        if (ch.channel->isPlaying() && ch.channel->clip == clip && ch.keyOnTime >= now - REPEAT_GUARD_SECONDS)
            return -1;

    int freeIndex = -1, oldestIndex = -1;
    float oldest = 1e9f;
    for (int i = 0; i < AUDIO_CHANNEL_NUM; ++i) {
        const CHANNEL& ch = m_channels[static_cast<std::size_t>(i)];
        if (!ch.channel->isPlaying()) {
            freeIndex = i;
            break;
        }
        // Loops are passed over here, so music is not cut off by a short sound.
        if (!ch.channel->loop && ch.keyOnTime < oldest) {
            oldest = ch.keyOnTime;
            oldestIndex = i;
        }
    }
    const int index = freeIndex >= 0 ? freeIndex : oldestIndex;
    // Reached when all eight channels are playing loops.
    if (index < 0) return -1;
    StartChannel(index, clip, volume, pan, pitch, false);
    return index;
}

int AudioChannels::PlayLoop(Engine::AudioClip* clip, float volume, float pan, float pitch) {
    if (!clip || !m_channels[0].channel) return -1;
    for (int i = 0; i < AUDIO_CHANNEL_NUM; ++i) {
        if (m_channels[static_cast<std::size_t>(i)].channel->isPlaying()) continue;
        StartChannel(i, clip, volume, pan, pitch, true);
        return i;
    }
    return -1;
}

void AudioChannels::Stop(int id) {
    // This also absorbs the -1 that the play calls return when nothing was started.
    if (id < 0 || id >= AUDIO_CHANNEL_NUM) return;
    if (Engine::AudioSource* source = m_channels[static_cast<std::size_t>(id)].channel) source->Stop();
}

void AudioChannels::StopAll() {
    for (int i = 0; i < AUDIO_CHANNEL_NUM; ++i) Stop(i);
}

void AudioChannels::playEat() {
    if (PrefsManager::IsGameSoundOpen()) PlayOneShot(m_eatClip);
}

void AudioChannels::playShutdown() {
    if (PrefsManager::IsGameSoundOpen()) PlayOneShot(m_shutDown);
}

void AudioChannels::playGameOver() {
    if (PrefsManager::IsGameSoundOpen()) PlayOneShot(m_gameOver);
}

void AudioChannels::playBGM() {
    StopHomeMusic();
    if (PrefsManager::IsBgMusicOpen()) bgmId = PlayLoop(m_bgClip);
}

// The channel is forgotten once stopped: it may carry another sound later.
void AudioChannels::stopBGM() {
    Stop(bgmId);
    bgmId = -1;
}

void AudioChannels::PlayHomeMusic() {
    // The in-game loop ends even when the music switch is off and no home music follows.
    stopBGM();
    if (!PrefsManager::IsBgMusicOpen() || !MusicPlayer) return;
    MusicPlayer->clip = homeMusic;
    MusicPlayer->loop = false;
    MusicPlayer->Play();
}

void AudioChannels::StopHomeMusic() {
    if (MusicPlayer && MusicPlayer->isPlaying()) MusicPlayer->Stop();
}

}  // namespace Vermio
