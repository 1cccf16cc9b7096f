// Screen capture: the drawn frame as a picture.
// CaptureScreenshot(path) writes a PNG of the window's size: called before this frame is drawn
// (scripts, Update) it is written right after the drawing; called later (end-of-frame routines)
// it is written at once. CaptureScreen() returns the current picture at once. Headless runs
// have no picture: both log a line and fail.
#pragma once

#include <filesystem>
#include <optional>

#include "Engine/Platform/Bitmap.h"

namespace Engine {

bool CaptureScreenshot(const std::filesystem::path& path);  // false: headless or failed (logged)
std::optional<Bitmap> CaptureScreen();                      // RGBA, screen size; nullopt headless

}  // namespace Engine
