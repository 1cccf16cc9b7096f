// EventSystem: routes pointer and touch input to screen elements.
// Each frame it takes Input::pointerEvents() in order. A press goes to the topmost element
// under the pointer (highest canvas sortingOrder first, then the last drawn element; only
// Graphics with raycastTarget, inside every RectMask above them, in CanvasGroups that block
// raycasts) and from there up the hierarchy to the first IPointerHandler that takes it. The
// handler that took the press gets the release and, if the pointer is released over it without
// having dragged something else, the click. Drags go to the first handler above the hit that
// accepts drags, once the pointer moved dragThreshold pixels; if that is not the pressed
// handler, the press is cancelled (a button inside a scroll view scrolls instead of clicking).
// Every pointer (mouse button, finger) is tracked on its own, so a joystick and a boost button
// work at the same time. One EventSystem is made when the first canvas wakes up.
#pragma once

#include <array>
#include <vector>

#include "Engine/Component.h"
#include "Engine/Input.h"
#include "Engine/Math.h"
#include "Engine/Ref.h"

namespace Engine {

class Graphic;

struct PointerEventData {
    int pointerId = -1;     // see Engine/Input.h
    Vector2 position;       // screen pixels now
    Vector2 delta;          // since the previous event of this pointer
    Vector2 pressPosition;  // where it went down
    Vector2 scrollDelta;
    bool dragging = false;
    GameObject* hit = nullptr;  // the object under the pointer (the Graphic's)
};

// Implemented by components that take pointer input. Each hook returns whether it took the
// event; the event system stops at the first handler (from the hit upwards) that takes it.
class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual bool OnPointerDown(PointerEventData&) { return false; }
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual bool AcceptsDrag() const { return false; }
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual bool OnScroll(PointerEventData&) { return false; }
    virtual void OnSelect() {}  // became the selected element (input fields)
    virtual void OnDeselect() {}
    virtual bool Selectable() const { return false; }  // takes the selection when pressed
};

class EventSystem : public Component {
public:
    float dragThreshold = 10;  // pixels

    static EventSystem* current();  // nullptr until one exists
    static EventSystem* Ensure();   // creates one (kept across scene loads) when there is none

    // The topmost raycast target under a screen point, and the full list top first.
    GameObject* Raycast(Vector2 screen) const;
    void RaycastAll(Vector2 screen, std::vector<GameObject*>& out) const;
    bool IsPointerOverGameObject(int pointerId = -1) const;  // that pointer is pressed on, or hovers, UI
    GameObject* selected() const { return m_selected.Get(); }
    void SetSelected(GameObject* object);            // OnDeselect / OnSelect as needed
    GameObject* pressedObject(int pointerId) const;  // the handler's object holding that pointer

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void Process();  // handles this frame's pointer events (Update calls it)

private:
    struct Pointer {
        int id = 0;
        bool down = false;
        bool dragging = false;
        bool eligibleForClick = false;
        Vector2 position, pressPosition;
        Ref<GameObject> hit;
        Ref<Component> press;  // the handler that took the press
        Ref<Component> drag;   // the handler that accepts drags
    };
    Pointer& PointerFor(int id);
    void HandleDown(Pointer& p, Vector2 pos);
    void HandleMove(Pointer& p, Vector2 pos);
    void HandleUp(Pointer& p, Vector2 pos);
    void HandleScroll(Vector2 pos, Vector2 delta);

    std::vector<Pointer> m_pointers;
    Ref<GameObject> m_selected;
    int m_processedFrame = -1;
    mutable std::vector<GameObject*> m_scratch;
};

}  // namespace Engine
