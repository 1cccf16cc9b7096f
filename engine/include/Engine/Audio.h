// Audio: clips and the sources that play them.
// An AudioClip is 16-bit PCM in memory (mono or stereo, any rate; SoundFactory makes them).
// An AudioSource plays one clip at a time (plus any number of one-shots) with volume, stereo
// pan, pitch and looping. With the window backend sounds go to SDL_mixer; headless, or when no
// audio device opens, nothing is heard. Either way every play is recorded (Audio::history())
// and isPlaying() follows the same clock-based rule: a non-looping sound plays for its length
// divided by its pitch, a looping one until stopped. Sources pause while the application is
// paused and stop when destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Engine/Component.h"

namespace Engine {

class AudioClip {
public:
    AudioClip(std::string name, std::vector<std::int16_t> samples, int channels = 1, int frequency = 44100);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return m_name; }
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    std::size_t sampleFrames() const { return m_channels ? m_samples.size() / m_channels : 0; }
    float length() const;  // seconds
    std::span<const std::int16_t> samples() const { return m_samples; }

    struct Native;  // the mixer's copy (engine internal)
    Native* native() const { return m_native.get(); }
    Native& EnsureNative() const;

private:
    std::string m_name;
    std::vector<std::int16_t> m_samples;
    int m_channels;
    int m_frequency;
    mutable std::unique_ptr<Native> m_native;
};

class AudioSource : public Component {
public:
    AudioClip* clip = nullptr;  // owned by Resources (or by whoever made it)
    float volume = 1;           // 0..1
    float pan = 0;              // -1 left .. 1 right
    float pitch = 1;            // playback speed, 0.1..3
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    void Play();  // restarts the clip from the beginning
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);  // on top, not stopped by Stop
    bool isPlaying() const;                                       // the main clip (not one-shots)
    float time() const;                                           // seconds into the main clip

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void LateUpdate() override;  // volume, pan and mute changes reach the mixer

private:
    void StopVoice();
    double Now() const;
    double m_startedAt = 0;  // realtime the current play began (pauses shift it)
    double m_pausedAt = 0;
    float m_playPitch = 1;
    float m_appliedVolume = -1, m_appliedPan = 0;
    bool m_playing = false;
    bool m_paused = false;
    bool m_pausedByApp = false;
    bool m_playLoop = false;
    float m_playLength = 0;   // the clip's length when it started
    int m_voiceChannel = -1;  // the mixer voice (silent: -1)
    std::uint32_t m_voiceToken = 0;
};

namespace Audio {

struct PlayRecord {
    std::string clip;  // the clip's name
    double time = 0;   // Time::realtimeSinceStartup() when it started
    float volume = 1, pan = 0, pitch = 1;
    bool loop = false;
    bool oneShot = false;
    std::uint64_t source = 0;  // the AudioSource's instance id
};

const std::vector<PlayRecord>& history();  // oldest first; the last 4096 plays
void ClearHistory();
bool deviceOpen();  // sounds are heard
float masterVolume();
void SetMasterVolume(float volume);  // 0..1, every source

}  // namespace Audio

}  // namespace Engine
