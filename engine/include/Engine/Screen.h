// Screen: the size of the drawing surface in pixels.
// Screen coordinates throughout the engine are pixels with the origin at the lower left corner
// and y pointing up (Input::mousePosition, Camera::WorldToScreenPoint, RectTransform corners
// of overlay canvases). With the window backend the size is the renderer's output size (it
// follows resizes); headless it is the --window size of the running application.
#pragma once

#include "Engine/Math.h"

namespace Engine::Screen {

int width();     // pixels
int height();    // pixels
Vector2 size();  // {width, height}
float aspect();  // width / height
float dpi();     // dots per inch the system reports (96 when unknown or headless)
bool fullScreen();
void SetFullScreen(bool fullscreen);        // window backend only; ignored headless
void SetWindowSize(int width, int height);  // window backend; headless: the reported size changes
Rect safeArea();                            // the part of the screen free of notches; the whole screen here

}  // namespace Engine::Screen
