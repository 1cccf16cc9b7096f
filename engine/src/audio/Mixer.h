// The SDL_mixer device: opened by the window backend, absent headless. Every function is
// safe to call while closed (it does nothing and reports -1 / false).
#pragma once

#include <cstdint>

namespace Engine {
class AudioClip;
}

namespace Engine::detail::Mixer {

bool Open();  // false: no device (logged); sounds stay silent
void Close();
bool isOpen();

struct Voice {  // a playing sound on a mixer channel
    int channel = -1;
    std::uint32_t token = 0;
    bool valid() const { return channel >= 0; }
};
Voice Play(const AudioClip& clip, float volume, float pan, float pitch, bool loop);
void Stop(Voice v);
void Pause(Voice v);
void Resume(Voice v);
void SetVolume(Voice v, float volume, float pan);
void SetMaster(float volume);
void ForgetClip(const AudioClip& clip);  // the clip goes away: stop and free its chunks

}  // namespace Engine::detail::Mixer
