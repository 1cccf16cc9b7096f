// VirtualJoystick and VirtualButton: the on-screen controls of a touch game.
// The joystick's element is its active area: a press anywhere inside it puts the stick's base
// there (when dynamic) and dragging moves the thumb; direction() is the thumb's offset divided
// by the radius (length at most 1, zero inside the dead zone, y up). While it is held off
// centre the joystick raises onMove(direction) once per frame; on release it raises onMoveEnd
// and direction() is zero again. With followController, the first game controller's left
// stick drives the same events while no finger holds the joystick.
// The button raises onDown when pressed and onUp when released (finger lifted anywhere);
// with a controller it follows controllerButton too.
#pragma once

#include <cstdint>

#include "Engine/Canvas.h"
#include "Engine/Event.h"
#include "Engine/EventSystem.h"
#include "Engine/Input.h"

namespace Engine {

class Image;

class VirtualJoystick : public Component, public IPointerHandler {
public:
    float radius = 90;      // canvas units of full deflection
    float deadZone = 0.1f;  // fraction of the radius
    bool dynamic = true;    // the base jumps to where the press lands
    bool followController = true;
    RectTransform* background = nullptr;  // the base (a child); made on Awake when missing
    RectTransform* thumb = nullptr;       // the stick (a child of background)
    Event<Vector2> onMove;
    Event<> onMoveStart;
    Event<> onMoveEnd;

    Vector2 direction() const { return m_direction; }
    bool isHeld() const { return m_pointer != kNoPointer || m_scripted; }
    // Puts the joystick at a direction as a finger would (scripts): zero releases it.
    void SetScriptedDirection(Vector2 direction);
    // Moves the active area to one side of the screen (half the width, full height), with an
    // offset of the base's rest position from that side's lower corner.
    enum class Area : std::uint8_t { LeftHalf, RightHalf, FullScreen };
    void SetArea(Area area, Vector2 restOffset = {160, 160});

    bool OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    bool AcceptsDrag() const override { return true; }
    void OnDrag(PointerEventData& e) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    static constexpr int kNoPointer = -1000;
    void Track(Vector2 screen);
    void Release();
    void SetDirection(Vector2 d);

    Vector2 m_direction;
    Vector2 m_restPosition;  // base's anchored position when idle
    int m_pointer = kNoPointer;
    bool m_scripted = false;
    bool m_controller = false;
    bool m_moving = false;  // onMoveStart raised, onMoveEnd pending
};

class VirtualButton : public Component, public IPointerHandler {
public:
    Event<> onDown;
    Event<> onUp;
    bool followController = true;
    ControllerButton controllerButton = ControllerButton::A;
    float pressedScale = 0.9f;

    bool pressed() const { return m_pointer != kNoPointer || m_scripted || m_controller; }
    void SetScriptedPressed(bool down);  // as a finger would (scripts)

    bool OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    static constexpr int kNoPointer = -1000;
    void Changed(bool wasPressed);
    int m_pointer = kNoPointer;
    bool m_scripted = false;
    bool m_controller = false;
    Vector2 m_baseScale{1, 1};
};

}  // namespace Engine
