/*
 * Plays a clip through the mixer while keeping its own record of the playback. Play stores the
 * start time, pitch, length and loop flag, and isPlaying and time are worked out from these and
 * the clock, not asked of the mixer, so they also hold for a muted source. LateUpdate passes
 * volume, pan and mute changes on to the running voice.
 */
#include <algorithm>
#include <cmath>

#include "Engine/Audio.h"
#include "Engine/Time.h"
#include "audio/Mixer.h"

namespace Engine {

namespace {

constexpr std::size_t kHistoryLimit = 4096;

struct AudioState {
    std::vector<Audio::PlayRecord> history;
    float master = 1;
};
AudioState& A() {
    static AudioState a;
    return a;
}

void Record(const AudioSource& source, const AudioClip& clip, float volume, float pan, float pitch, bool loop,
            bool oneShot) {
    auto& h = A().history;
    // Drops the oldest quarter at once, 1024 of 4096 records, so that a full history is not
    // shifted on every play.
    if (h.size() >= kHistoryLimit) h.erase(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(kHistoryLimit / 4));
    h.push_back({clip.name(), Time::realtimeSinceStartup(), volume, pan, pitch, loop, oneShot, source.instanceId()});
}

float ClampPitch(float p) { return std::clamp(p, 0.1f, 3.0f); }

}  // namespace

namespace Audio {
const std::vector<PlayRecord>& history() { return A().history; }
void ClearHistory() { A().history.clear(); }
bool deviceOpen() { return detail::Mixer::isOpen(); }
float masterVolume() { return A().master; }
void SetMasterVolume(float volume) {
    A().master = Mathf::Clamp01(volume);
    detail::Mixer::SetMaster(A().master);
}
}  // namespace Audio

double AudioSource::Now() const { return Time::realtimeSinceStartup(); }

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
    StopVoice();
    m_playing = false;
    m_paused = false;
    if (!clip) return;
    m_playing = true;
    m_playLength = clip->length();
    m_startedAt = Now();
    // Fixed for this playback, because the elapsed time is scaled by it; a later change of pitch
    // takes effect at the next Play.
    m_playPitch = ClampPitch(pitch);
    m_playLoop = loop;
    Record(*this, *clip, volume, pan, m_playPitch, loop, false);
    // A source muted at this point gets no voice, so unmuting later stays silent until the next
    // Play, though it counts as playing.
    if (!mute) {
        const detail::Mixer::Voice v = detail::Mixer::Play(*clip, volume, pan, m_playPitch, loop);
        m_voiceChannel = v.channel;
        m_voiceToken = v.token;
        m_appliedVolume = volume;
        m_appliedPan = pan;
    }
}

void AudioSource::Stop() {
    StopVoice();
    m_playing = false;
    m_paused = false;
}

void AudioSource::Pause() {
    if (!m_playing || m_paused) return;
    m_paused = true;
    m_pausedAt = Now();
    detail::Mixer::Pause({m_voiceChannel, m_voiceToken});
}

void AudioSource::UnPause() {
    if (!m_paused) return;
    m_paused = false;
    // Shifts the start by the length of the pause: started at 10, paused at 12 and resumed at 15
    // gives 13, so playback goes on at 2 s.
    m_startedAt += Now() - m_pausedAt;
    detail::Mixer::Resume({m_voiceChannel, m_voiceToken});
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot) return;
    const float v = volume * volumeScale;
    Record(*this, *oneShot, v, pan, ClampPitch(pitch), false, true);
    // The voice is not kept, so Stop, Pause and later volume changes do not reach a one-shot.
    if (!mute) detail::Mixer::Play(*oneShot, v, pan, ClampPitch(pitch), false);
}

bool AudioSource::isPlaying() const {
    if (!m_playing || m_paused) return false;
    if (m_playLoop) return true;
    // Clock seconds times pitch is the position in the clip: a 3 s clip at pitch 2 is over after
    // 1.5 s.
    return (Now() - m_startedAt) * m_playPitch < m_playLength;
}

float AudioSource::time() const {
    if (!m_playing) return 0;
    const double elapsed = ((m_paused ? m_pausedAt : Now()) - m_startedAt) * m_playPitch;
    const double len = m_playLength;
    if (len <= 0) return 0;
    // With a 2 s clip and 5 s elapsed, a loop reports 1 and a one-shot stays at 2.
    return static_cast<float>(m_playLoop ? std::fmod(elapsed, len) : std::min(elapsed, len));
}

void AudioSource::LateUpdate() {
    if (m_voiceChannel < 0) return;
    // Muting only drops the volume to zero; the voice runs on, so unmuting is heard at the current
    // position.
    const float v = mute ? 0.0f : volume;
    if (v != m_appliedVolume || pan != m_appliedPan) {
        detail::Mixer::SetVolume({m_voiceChannel, m_voiceToken}, v, pan);
        m_appliedVolume = v;
        m_appliedPan = pan;
    }
}

void AudioSource::OnApplicationPause(bool paused) {
    if (paused && m_playing && !m_paused) {
        Pause();
        // Marks the pause as made here, so that returning to the app does not resume a source the
        // game had paused itself.
        m_pausedByApp = true;
    } else if (!paused && m_pausedByApp) {
        m_pausedByApp = false;
        UnPause();
    }
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::StopVoice() {
    detail::Mixer::Stop({m_voiceChannel, m_voiceToken});
    // A negative channel means no voice, which makes LateUpdate skip the mixer.
    m_voiceChannel = -1;
    m_voiceToken = 0;
}

}  // namespace Engine
