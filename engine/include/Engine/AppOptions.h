// AppOptions: how the application starts (from the command line, or set by a test).
// Defaults suit a player's desktop run; designated initialisers keep callers short:
//   AppOptions{.headless = true, .frames = 300}
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

struct AppOptions {
    bool headless = false;                // --headless: no window, no audio device, virtual clock
    int frames = -1;                      // --frames N: quit after N frames; -1 runs until quit
    std::string dataDir{};                // --data-dir DIR; empty: the platform default
    std::string lang{};                   // --lang CODE; empty: the system language
    std::string script{};                 // --script FILE: timed input for automation
    std::optional<std::uint32_t> seed{};  // --seed N
    int width = 1280, height = 720;       // --window WxH
    bool fullscreen = false;              // --fullscreen
    double headlessFrameTime = 1.0 / 60;  // virtual seconds per headless frame
    int fixedFps = 0;                     // --fixed-fps N: every frame advances time by exactly 1/N s
                                          // (window too), so scripted runs repeat; 0: the real clock
    std::string title = "Vermio";         // window title
};

}  // namespace Engine
