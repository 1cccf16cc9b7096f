// One frame of drawing: cameras (world renderers by sorting order), then overlay canvases.
#pragma once

#include "render/Painter.h"

namespace Engine {
class Canvas;
}

namespace Engine::detail {

void DrawFrame(Device& device);
Affine WorldToDevice(const Camera& camera, int deviceWidth, int deviceHeight);
Affine ScreenToDevice(int deviceHeight);  // y-up screen pixels -> device

// Screen element trees (engine/src/ui).
void DrawCanvasTree(Canvas& canvas, UiPainter& painter);

}  // namespace Engine::detail
