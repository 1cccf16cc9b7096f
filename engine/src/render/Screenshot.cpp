/*
 * Takes screenshots through the window backend, either into a PNG file or as a bitmap in memory;
 * without a window both calls log a message and give up.
 */
#include "Engine/Screenshot.h"

#include "Engine/Log.h"
#include "Engine/Time.h"
#include "render/ScreenState.h"

namespace Engine {

// True means written or merely queued: before this frame's drawing the path waits in pendingShots,
// and a later write error cannot reach the caller. After the drawing, the scene is captured and
// saved at once.
bool CaptureScreenshot(const std::filesystem::path& path) {
    detail::ScreenState& s = detail::ScreenInfo();
    if (!s.window) {
        Log::Info("Engine::Screenshot skipped (headless): " + path.string());
        return false;
    }
    if (s.renderedFrame != Time::frameCount()) {
        // Not drawn yet this frame: written right after the drawing.
        s.pendingShots.push_back(path);
        return true;
    }
    Bitmap bitmap;
    if (!s.captureNow || !s.captureNow(bitmap)) return false;
    std::string error;
    if (!SavePng(bitmap, path, &error)) {
        Log::Error("Engine::Screenshot cannot write " + path.string() + ": " + error);
        return false;
    }
    Log::Info("Engine::Screenshot wrote " + path.string());
    return true;
}

std::optional<Bitmap> CaptureScreen() {
    detail::ScreenState& s = detail::ScreenInfo();
    if (!s.window || !s.captureNow) {
        Log::Info("Engine::Screenshot no picture to capture (headless)");
        return std::nullopt;
    }
    Bitmap bitmap;
    if (!s.captureNow(bitmap)) return std::nullopt;
    return bitmap;
}

}  // namespace Engine
