// The scene switch the loop performs at the start of a frame. Private.
#pragma once

namespace Engine::SceneManager::detail {
void ProcessPendingLoad();  // Application, FrameStart
void Reset();               // Application::Shutdown: back to "Main", nothing pending
}  // namespace Engine::SceneManager::detail
