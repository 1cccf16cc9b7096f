// GameCamera: keeps the scene's orthographic camera on one snake's head (the head's last
// arena-step position; while ViewInterpolation is on, where the head is drawn, smoothly
// followed) and zooms in steps of 2 units per rendered frame toward a target
// size (the magnifier zooms out to 340 and back). Added to the scene's camera by the game
// manager when a game is created and destroyed when it is released.
#pragma once

#include <cstdint>

#include "Engine/Camera.h"
#include "Engine/Component.h"
#include "Engine/Ref.h"

namespace Vermio::Game::Data {
class GameContext;
}

namespace Vermio::Game::View {

class GameCamera : public Engine::Component {
public:
    static constexpr const char* LOG_TAG = "GameCamera";
    static constexpr float DEFAULT_SIZE = 300.0f;  // the arena camera's size when a scene makes one

    // ---- statics ----
    static GameCamera* Current() { return s_current.Get(); }
    static Engine::Camera* MainCamera() { return s_mainCamera.Get(); }
    static inline std::uint32_t FocusPlayerId = 1;

    static GameCamera* Create();  // on the scene's camera; an error when there is none
    static void Release();        // destroys Current

    // ---- zoom ----
    void setCameraSize(float size);  // zoom toward size
    void resetCamaraSize();          // zoom back to the default size
    void resetCameraSizeNow();       // the default size at once
    void resetPosition();            // x = y = 0

    Data::GameContext* m_context = nullptr;
    float cameraDefaultSize = DEFAULT_SIZE;
    float destinationSize = DEFAULT_SIZE;
    bool sizeChangeNow = false;
    float sizeStep = 2;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Engine::Camera* m_camera = nullptr;
    static inline Engine::Ref<GameCamera> s_current;
    static inline Engine::Ref<Engine::Camera> s_mainCamera;
};

}  // namespace Vermio::Game::View
