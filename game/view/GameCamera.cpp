#include "view/GameCamera.h"

#include <cmath>

#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"
#include "view/VSnakeNode.h"
#include "view/ViewFactory.h"
#include "view/ViewInterpolation.h"

namespace Vermio::Game::View {

GameCamera* GameCamera::Create() {
    Engine::Camera* cam = Engine::Camera::main();
    if (!cam) cam = Engine::GameObject::FindObjectOfType<Engine::Camera>();
    if (!cam) {
        Tarn::Debuger::LogError(LOG_TAG, "Create() Cannot Find Camera In Scene!");
        return nullptr;
    }
    auto* gc = cam->GetComponent<GameCamera>();
    // A camera component released earlier in this frame is still there until the frame ends.
    if (!gc || !gc->enabled()) gc = cam->gameObject()->AddComponent<GameCamera>();
    return gc;
}

void GameCamera::Release() {
    if (GameCamera* gc = s_current.Get()) {
        gc->resetCameraSizeNow();
        gc->SetEnabled(false);
        Engine::GameObject::Destroy(gc);
    }
    s_current.Reset();
}

void GameCamera::Awake() {
    // Taken here rather than at Start so that a zoom asked for before the first frame still
    // knows where to come back to.
    m_camera = GetComponent<Engine::Camera>();
    s_current = Engine::Ref<GameCamera>(this);
    s_mainCamera = Engine::Ref<Engine::Camera>(m_camera);
    if (m_camera) cameraDefaultSize = destinationSize = m_camera->orthographicSize;
}

void GameCamera::Start() {
    s_current = Engine::Ref<GameCamera>(this);
    s_mainCamera = Engine::Ref<Engine::Camera>(m_camera);
    m_context = GameManager::Instance().Context();
}

void GameCamera::setCameraSize(float size) {
    destinationSize = size;
    sizeChangeNow = true;
}

void GameCamera::resetCamaraSize() { setCameraSize(cameraDefaultSize); }

void GameCamera::resetCameraSizeNow() {
    destinationSize = cameraDefaultSize;
    sizeChangeNow = false;
    if (m_camera) m_camera->orthographicSize = cameraDefaultSize;
}

void GameCamera::resetPosition() { transform()->localPosition = {0, 0}; }

void GameCamera::LateUpdate() {
    GameManager& gm = GameManager::Instance();
    if (!gm.IsRunning() || !m_camera) return;
    m_context = gm.Context();
    if (const Player::SnakePlayer* snake = gm.GetPlayer(FocusPlayerId); snake && snake->Head() && m_context) {
        const Vec2 v = m_context->EntityToViewPoint(snake->Head()->Position());
        Engine::Vector2 target{v.x, v.y};
        if (ViewInterpolation::Enabled()) {
            // Where the head is drawn, then a short smoothing so that a turn or a boost does
            // not jerk the whole picture; a reborn far away is taken at once.
            if (const auto* head = dynamic_cast<const VSnakeNode*>(ViewFactory::GetViewObject(snake->Head())))
                target = head->ShownPosition();
            const Engine::Vector2 now = transform()->position();
            const float tau = ViewInterpolation::cameraSmoothing;
            if (tau > 0 && (target - now).magnitude() < ViewInterpolation::SNAP_DISTANCE) {
                const float k = 1.0f - std::exp(-Engine::Time::unscaledDeltaTime() / tau);
                target = now + (target - now) * k;
            }
        }
        transform()->SetPosition(target);
    }
    if (sizeChangeNow) {
        const float size = m_camera->orthographicSize;
        if (std::fabs(destinationSize - size) > sizeStep) {
            m_camera->orthographicSize = size + (destinationSize > size ? sizeStep : -sizeStep);
        } else {
            m_camera->orthographicSize = destinationSize;
            sizeChangeNow = false;
        }
    }
}

void GameCamera::OnDestroy() {
    if (m_camera) m_camera->orthographicSize = cameraDefaultSize;
    m_context = nullptr;
    if (s_current.Get() == this) s_current.Reset();
}

}  // namespace Vermio::Game::View
