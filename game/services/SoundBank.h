// SoundBank: the game's synthesised sounds, made on first request through Resources (a clip
// generator answers every path below "audio/") and cached there.
//   "audio/eat"              eating (short, soft: it repeats many times a second)
//   "audio/shutdown"         a kill, and the player's death at the border
//   "audio/gameover"         the settlement window
//   "audio/bgm"              in-game music, a seamless 16-second loop at 120 bpm
//   "audio/home"             home music, a 24-second piece that ends
//   "audio/kill/<0..10>"     kill-window announcements by kills in this life (1 .. 11 and more)
//   "audio/killSerial/<0..3>" multi-kill announcements by streak (1 .. 4)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class AudioClip;
}

namespace Vermio {

class SoundBank {
public:
    static constexpr const char* PREFIX = "audio/";
    static constexpr const char* EAT = "audio/eat";
    static constexpr const char* SHUTDOWN = "audio/shutdown";
    static constexpr const char* GAME_OVER = "audio/gameover";
    static constexpr const char* GAME_MUSIC = "audio/bgm";
    static constexpr const char* HOME_MUSIC = "audio/home";
    static constexpr int KILL_CLIPS = 11;
    static constexpr int KILL_SERIAL_CLIPS = 4;

    static std::string KillClip(int index);        // "audio/kill/<index>"
    static std::string KillSerialClip(int index);  // "audio/killSerial/<index>"

    static void Register();  // the clip generator for PREFIX (again after Resources were cleared)

    // 16-bit mono PCM at 44100 Hz for a path above; empty for any other path.
    static std::vector<std::int16_t> Render(std::string_view path);
    static std::shared_ptr<Engine::AudioClip> MakeClip(std::string_view path);  // null when unknown
};

}  // namespace Vermio
