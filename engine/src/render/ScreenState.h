// What the window backend tells the rest of the engine about the screen, and the screenshot
// requests it serves.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "Engine/Platform/Bitmap.h"

namespace Engine::detail {

struct ScreenState {
    bool window = false;        // a window backend is running
    int width = 0, height = 0;  // its output size
    float dpi = 96;
    bool fullscreen = false;
    std::function<void(bool)> setFullscreen;
    std::function<void(int, int)> setWindowSize;
    // Headless: a size set by Screen::SetWindowSize for the application that set it.
    const void* overrideApp = nullptr;
    int overrideWidth = 0, overrideHeight = 0;

    // Screenshots: requests to serve after the next drawing, and drawing on demand.
    std::vector<std::filesystem::path> pendingShots;
    int renderedFrame = -1;                   // frameCount of the last drawn frame
    std::function<bool(Bitmap&)> captureNow;  // draws the scene again and reads it back
};
ScreenState& ScreenInfo();

}  // namespace Engine::detail
