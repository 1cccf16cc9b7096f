// GameInput: the in-game controls. Turns the on-screen joystick and boost button, the keyboard
// (A D W S and the arrows, space), a game controller (left stick steers, A boosts: the kit's
// joystick and button follow it) and the mouse (direction from the screen centre to the
// pointer, left button boosts) into arena virtual keys with a float argument, handed to the
// listeners of the static OnVkey (the single-player or the multiplayer game).
//
// The joystick and the boost button are drawn only while touch or the on-screen controls
// themselves are in use; they fade out as soon as the keyboard, the mouse or a game controller
// steers, and back in at the next touch (they still take presses while faded out).
//
// Layout: the resource "GameInput" keeps the joystick on the left half of the screen and the
// boost button at the lower right (left-handed play). With the left-handed option off the
// joystick works on the right half and the button sits at the lower left.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "Engine/Component.h"
#include "Engine/Event.h"
#include "Engine/Input.h"
#include "Engine/Math.h"
#include "Engine/Ref.h"

namespace Engine {
class GameObject;
class VirtualJoystick;
class VirtualButton;
class Image;
class CanvasGroup;
}  // namespace Engine

namespace Vermio::Game::View {

class GameInput : public Engine::Component {
public:
    static constexpr const char* LOG_TAG = "GameInput";
    static constexpr std::string_view RESOURCE = "GameInput";
    static constexpr float MOUSE_DEAD_ZONE = 24;  // pixels around the screen centre

    // ---- lifetime (static) ----
    static GameInput* Create();     // nullptr and an error when controls already exist
    static void showIt(bool show);  // hidden: no subscriptions, no polling
    static void Release();          // destroys the controls, clears OnVkey
    static GameInput* Instance() { return m_Instance.Get(); }

    // Listeners: (virtual key, argument). Cleared by Release.
    static Engine::Event<int, float> OnVkey;
    // Where the left-handed option comes from (the preferences; set by the application).
    static void SetLeftHandedQuery(std::function<bool()> query);
    static bool IsLeftHanded();

    // Registers the prefab "GameInput" (the joystick, the boost button and their canvas).
    static void RegisterPrefab();

    // ---- the component ----
    Engine::VirtualJoystick* m_Joystick = nullptr;
    Engine::VirtualButton* m_Button = nullptr;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void HandleVKey(int vkey, float arg);
    bool mouseSteering() const { return m_mouseSteering; }
    // Who steered last: the on-screen controls (or touch), something else, or no one yet.
    enum class Steering : std::uint8_t { None, OnScreen, Other };
    static Steering LastSteering() { return s_steering; }
    bool controlsShown() const { return s_steering == Steering::OnScreen; }
    float controlsAlpha() const { return m_alpha; }
    static constexpr float FADE_SECONDS = 0.15f;

private:
    void FindControls();
    void Subscribe();
    void Unsubscribe();
    void PollKeyboard();
    void PollMouse();
    void SetMouseSteering(bool on);
    void TrackSteering();

    struct KeyBinding {
        Engine::KeyCode key;
        int vkey;
        float down, up;
    };
    static const std::array<KeyBinding, 9>& Bindings();
    // Last seen pressed state per binding (the keyboard part of the controls' state).
    static inline std::array<bool, 9> m_MapKeyState{};
    static inline Engine::Ref<GameInput> m_Instance;
    static inline Engine::Ref<Engine::GameObject> m_Object;
    static inline std::function<bool()> s_leftHanded;

    Engine::EventHandle m_hMove = 0, m_hMoveEnd = 0, m_hDown = 0, m_hUp = 0;
    bool m_subscribed = false;
    bool m_mouseSteering = false;
    bool m_mouseBoost = false;
    Engine::Vector2 m_lastMouse;
    bool m_haveMouse = false;
    bool m_otherSteered = false;  // a key, the mouse or a controller steered this frame
    float m_alpha = 0;
    Engine::CanvasGroup* m_group = nullptr;
    static inline Steering s_steering = Steering::None;  // kept from game to game
};

}  // namespace Vermio::Game::View
