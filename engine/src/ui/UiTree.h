// Walking screen element trees: drawing (render/SceneRenderer.h) and pointer hits.
#pragma once

#include <vector>

#include "Engine/Math.h"

namespace Engine {
class GameObject;
class RectTransform;
}  // namespace Engine

namespace Engine::detail {

// Raycast targets under a screen point over every overlay canvas, topmost first.
void RaycastAll(Vector2 screen, std::vector<GameObject*>& out);
// Overlay canvases fitted to the screen and every element's layout synced (before hits).
void SyncOverlayLayouts();

}  // namespace Engine::detail
