/*
 * Provides an on-screen stick and an on-screen button that a finger, a script or a controller can
 * operate. On the stick the sources end in SetDirection, which starts a movement, and in Release,
 * which ends it; Update sends the repeated move callback. On the button each source changes its
 * own flag and Changed compares pressed() before and after. Both let go in OnDisable, so that
 * nothing stays held while they are off.
 */
#include "Engine/VirtualJoystick.h"

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/SpriteFactory.h"
#include "Engine/Transform.h"

namespace Engine {

namespace {

RectTransform* MakeCircle(GameObject* parent, const char* name, float diameter, Color color, float ringWidth) {
    GameObject* go = GameObject::Create(name, parent);
    auto* image = go->AddComponent<Image>();
    // The circles must not catch presses, which belong to the area around them.
    image->raycastTarget = false;
    const int px = static_cast<int>(diameter);
    image->SetSprite(ringWidth > 0 ? SpriteFactory::Circle(px, color, Color::FromRGBA8(255, 255, 255, 140), ringWidth)
                                   : SpriteFactory::Circle(px, color));
    RectTransform* rt = image->rectTransform();
    rt->SetSizeDelta({diameter, diameter});
    return rt;
}

}  // namespace

// Builds whatever has not been assigned already: the area, the background and the thumb. The thumb
// is a child of the background, so its local position is its offset from there.
void VirtualJoystick::Awake() {
    RectTransform* area = GetComponent<RectTransform>();
    if (!area) area = gameObject()->AddComponent<RectTransform>();
    // The area takes the presses: an invisible graphic makes it a raycast target.
    if (!GetComponent<Graphic>()) gameObject()->AddComponent<Image>()->color = Color::clear();
    if (!background) {
        background = MakeCircle(gameObject(), "Background", radius * 2, Color::FromRGBA8(0, 0, 0, 70), 4);
        background->SetAnchorPreset(AnchorPreset::BottomLeft, {}, false);
        background->SetPivot({0.5f, 0.5f});
        // Leaves 60 units between the circle and the corner: with radius 100 the centre is at 160
        // and the edge at 60.
        background->SetAnchoredPosition({radius + 60, radius + 60});
    }
    if (!thumb)
        thumb = MakeCircle(background->gameObject(), "Thumb", radius * 0.9f, Color::FromRGBA8(255, 255, 255, 170), 0);
    // Release returns the background here, so any code that moves the resting place must update
    // it, as SetArea does.
    m_restPosition = background->anchoredPosition();
}

void VirtualJoystick::SetArea(Area area, Vector2 restOffset) {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    switch (area) {
        case Area::LeftHalf: rt->SetAnchors({0, 0}, {0.5f, 1}); break;
        case Area::RightHalf: rt->SetAnchors({0.5f, 0}, {1, 1}); break;
        case Area::FullScreen: rt->SetAnchors({0, 0}, {1, 1}); break;
    }
    rt->SetPivot({0.5f, 0.5f});
    // With a zero size delta the rectangle exactly fills the span between its anchors.
    rt->SetSizeDelta({});
    rt->SetAnchoredPosition({});
    if (background) {
        if (area == Area::RightHalf) {
            background->SetAnchors({1, 0}, {1, 0});
            // The offset is measured inwards from the right edge, so a restOffset.x of 150 becomes
            // -150.
            background->SetAnchoredPosition({-restOffset.x, restOffset.y});
        } else {
            background->SetAnchors({0, 0}, {0, 0});
            background->SetAnchoredPosition(restOffset);
        }
        m_restPosition = background->anchoredPosition();
    }
}

bool VirtualJoystick::OnPointerDown(PointerEventData& e) {
    if (m_pointer != kNoPointer) return true;  // another finger holds it
    m_pointer = e.pointerId;
    // A finger takes over from a script or controller that was steering.
    m_scripted = m_controller = false;
    // A dynamic stick jumps to the finger first, so that Track measures from the new place.
    if (dynamic && background) {
        Vector2 local;
        if (auto* area = GetComponent<RectTransform>(); area && area->ScreenPointToLocal(e.position, local))
            background->transform()->localPosition = local;
    }
    Track(e.position);
    return true;
}

void VirtualJoystick::OnDrag(PointerEventData& e) {
    if (e.pointerId == m_pointer) Track(e.position);
}

void VirtualJoystick::OnPointerUp(PointerEventData& e) {
    if (e.pointerId == m_pointer) Release();
}

void VirtualJoystick::Track(Vector2 screen) {
    if (!background) return;
    Vector2 local;
    if (!background->ScreenPointToLocal(screen, local)) return;
    // With radius 100, a finger 150 to the right gives 1.5, cut to length 1, so the thumb stops at
    // the rim. A zero radius gives no direction instead of a division by zero.
    Vector2 d = radius > 0 ? local / radius : Vector2{};
    if (d.magnitude() > 1) d = d.normalized();
    if (thumb) thumb->transform()->localPosition = d * radius;
    // Inside the dead zone the thumb still follows the finger, but the reported direction is zero.
    SetDirection(d.magnitude() < deadZone ? Vector2{} : d);
}

void VirtualJoystick::SetDirection(Vector2 d) {
    m_direction = d;
    // m_moving stays set when the direction falls back to zero, so re-entering the dead zone does
    // not end the movement or start a second one.
    if (!m_moving && d != Vector2{}) {
        m_moving = true;
        if (onMoveStart) onMoveStart();
    }
}

void VirtualJoystick::SetScriptedDirection(Vector2 d) {
    // Zero means letting go, and Release drops a finger's hold too.
    if (d == Vector2{}) {
        Release();
        return;
    }
    if (d.magnitude() > 1) d = d.normalized();
    m_scripted = true;
    if (thumb) thumb->transform()->localPosition = d * radius;
    SetDirection(d);
}

void VirtualJoystick::Release() {
    // State is cleared before onMoveEnd runs, so the callback finds the stick at rest. Releasing a
    // stick that never moved reports nothing.
    const bool wasMoving = m_moving;
    m_pointer = kNoPointer;
    m_scripted = m_controller = false;
    m_direction = {};
    m_moving = false;
    if (thumb) thumb->transform()->localPosition = {};
    if (background) background->SetAnchoredPosition(m_restPosition);
    if (wasMoving && onMoveEnd) onMoveEnd();
}

void VirtualJoystick::Update() {
    // The controller steers just while no finger or script does. Its return to zero releases the
    // stick once, as Release clears m_controller.
    if (followController && m_pointer == kNoPointer && !m_scripted) {
        const Vector2 stick = Input::GetControllerStick(true);
        if (stick != Vector2{}) {
            m_controller = true;
            if (thumb) thumb->transform()->localPosition = stick * radius;
            SetDirection(stick);
        } else if (m_controller) {
            Release();
        }
    }
    if (isHeld() || m_controller)
        if (m_direction != Vector2{} && onMove) onMove(m_direction);
}

void VirtualJoystick::OnDisable() {
    if (isHeld() || m_controller) Release();
}

// ---- VirtualButton --------------------------------------------------------------------------

void VirtualButton::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    if (!GetComponent<Graphic>()) gameObject()->AddComponent<Image>()->color = Color::clear();
    m_baseScale = transform()->localScale;
}

bool VirtualButton::OnPointerDown(PointerEventData& e) {
    if (m_pointer != kNoPointer) return true;
    const bool was = pressed();
    m_pointer = e.pointerId;
    Changed(was);
    return true;
}

void VirtualButton::OnPointerUp(PointerEventData& e) {
    if (e.pointerId != m_pointer) return;
    const bool was = pressed();
    m_pointer = kNoPointer;
    Changed(was);
}

void VirtualButton::SetScriptedPressed(bool down) {
    const bool was = pressed();
    m_scripted = down;
    Changed(was);
}

void VirtualButton::Update() {
    if (!followController) return;
    // Acts on changes of the controller button, not on every frame it is held.
    const bool held = Input::GetControllerButton(controllerButton);
    if (held == m_controller) return;
    const bool was = pressed();
    m_controller = held;
    Changed(was);
}

// Expects pressed() as it was before the caller changed a source. If the result is the same, no
// scaling or callback happens.
void VirtualButton::Changed(bool wasPressed) {
    const bool now = pressed();
    if (now == wasPressed) return;
    if (now) {
        // The scale is read again at each press, so a change made since the last one survives the
        // release. A scale of 1 with pressedScale 0.9 goes to 0.9 and back to 1.
        m_baseScale = transform()->localScale;
        transform()->localScale = m_baseScale * pressedScale;
        if (onDown) onDown();
    } else {
        transform()->localScale = m_baseScale;
        if (onUp) onUp();
    }
}

void VirtualButton::OnDisable() {
    const bool was = pressed();
    m_pointer = kNoPointer;
    m_scripted = m_controller = false;
    // The sources are cleared together first, so a held button reports a single onUp.
    Changed(was);
}

}  // namespace Engine
