// AudioChannels: the game's sound service. Eight channels for short sounds and the in-game
// music loop, and a ninth source for the home music. One-shots are not restarted within
// 0.03 s of the same clip, take the first free channel, and otherwise cut off the one-shot that
// started first; loops take a free channel only and are never cut off. The named sounds honour
// the sound and music switches of the preferences at the moment they start.
// One component in the main scene; its clips default to the synthesised SoundBank clips.
#pragma once

#include <array>

#include "Engine/Audio.h"
#include "Engine/Component.h"

namespace Vermio {

class AudioChannels : public Engine::Component {
public:
    static constexpr const char* LOG_TAG = "AudioChannels";
    static constexpr int AUDIO_CHANNEL_NUM = 8;
    static constexpr float REPEAT_GUARD_SECONDS = 0.03f;

    struct CHANNEL {
        Engine::AudioSource* channel = nullptr;
        float keyOnTime = 0;  // game time at which its current sound started
    };

    static inline AudioChannels* instance = nullptr;

    std::array<CHANNEL, AUDIO_CHANNEL_NUM> m_channels{};
    Engine::AudioSource* MusicPlayer = nullptr;
    Engine::AudioClip* homeMusic = nullptr;
    Engine::AudioClip* m_bgClip = nullptr;
    Engine::AudioClip* m_eatClip = nullptr;
    Engine::AudioClip* m_shutDown = nullptr;
    Engine::AudioClip* m_gameOver = nullptr;
    int bgmId = 0;

    AudioChannels();
    ~AudioChannels() override;
    void Awake() override;

    // --- named sounds
    void PlayHomeMusic();
    void StopHomeMusic();
    void playBGM();
    void stopBGM();
    void playEat();
    void playShutdown();
    void playGameOver();

    // --- channels: the channel index, or -1 when none was free (or the clip repeats too soon)
    int PlayOneShot(Engine::AudioClip* clip, float volume = 1, float pan = 0, float pitch = 1);
    int PlayLoop(Engine::AudioClip* clip, float volume = 1, float pan = 0, float pitch = 1);
    void Stop(int id);
    void StopAll();  // the eight channels, not the music player

private:
    void StartChannel(int index, Engine::AudioClip* clip, float volume, float pan, float pitch, bool loop);
};

}  // namespace Vermio
