/*
 * Runs the arena views without a window: the constructor brings the engine up before the views,
 * and the destructor takes them down in the opposite order.
 */
#include "view/HeadlessViews.h"

#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "view/ArenaViews.h"
#include "view/GameCamera.h"

namespace Vermio::Game::View {

HeadlessViews::HeadlessViews() : m_scope(std::make_unique<Engine::HeadlessScope>()) {
    Engine::GameObject* go = Engine::GameObject::Create("Main Camera");
    go->AddComponent<Engine::Camera>()->orthographicSize = GameCamera::DEFAULT_SIZE;
    ArenaViews::Install();
}

HeadlessViews::~HeadlessViews() {
    ArenaViews::Uninstall();
    m_scope.reset();
}

void HeadlessViews::RenderFrame(float deltaTime) {
    // A step of zero or less renders nothing and is not counted.
    if (deltaTime <= 0) return;
    m_scope->app().SetFrameTime(deltaTime);
    m_scope->RunFrame();
    ++m_frames;
}

}  // namespace Vermio::Game::View
