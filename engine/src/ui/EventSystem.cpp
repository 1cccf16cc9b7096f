/*
 * Turns the frame's pointer events into calls on the UI components under the pointer. Process runs
 * once per frame on the current system and passes each event to a Handle method, which raycasts
 * where needed and offers the call up the hierarchy through FirstTaking. A Pointer record per id
 * carries a press from down to up: what was hit, which component took the press, which one accepts
 * drags, and whether a click is still possible. These targets may vanish between events, so they
 * are fetched again through Get before use.
 */
#include "Engine/EventSystem.h"

#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "ui/UiTree.h"

namespace Engine {

namespace {

EventSystem* g_current = nullptr;

IPointerHandler* AsHandler(Component* c) { return c ? dynamic_cast<IPointerHandler*>(c) : nullptr; }

// Walks from `go` up the hierarchy, offering each active handler the call until one takes it.
template <typename F>
Component* FirstTaking(GameObject* go, F&& takes) {
    // A handler that returns false lets the search go on, first through the other components of
    // the same object and then through its parent. Inactive or disabled handlers are not asked.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        for (std::size_t i = 0, n = g->componentCount(); i < n; ++i) {
            Component* c = g->componentAt(i);
            IPointerHandler* h = AsHandler(c);
            if (!h || !c->isActiveAndEnabled()) continue;
            if (takes(*h)) return c;
        }
    }
    return nullptr;
}

bool IsUnder(GameObject* go, const Component* handler) {
    if (!go || !handler) return false;
    return go->transform()->IsChildOf(handler->transform());
}

}  // namespace

EventSystem* EventSystem::current() { return g_current; }

EventSystem* EventSystem::Ensure() {
    // Leaves an existing system alone, so every Canvas can call this from its Awake. The new
    // component registers itself in g_current in its own Awake.
    if (g_current) return g_current;
    GameObject* go = GameObject::Create("EventSystem");
    GameObject::DontDestroyOnLoad(go);
    return go->AddComponent<EventSystem>();
}

void EventSystem::Awake() {
    if (g_current && g_current != this) {
        Log::Warning("Engine::EventSystem a second event system on '" + gameObject()->name() + "' stays idle");
        // It stays idle because Process returns at once for a system that is not g_current.
        return;
    }
    g_current = this;
}

void EventSystem::OnDestroy() {
    if (g_current == this) g_current = nullptr;
}

void EventSystem::Update() { Process(); }

void EventSystem::RaycastAll(Vector2 screen, std::vector<GameObject*>& out) const { detail::RaycastAll(screen, out); }

GameObject* EventSystem::Raycast(Vector2 screen) const {
    // Reuses m_scratch to avoid a new list per call; its first element is taken as the hit.
    detail::RaycastAll(screen, m_scratch);
    return m_scratch.empty() ? nullptr : m_scratch.front();
}

// A held press counts even after the pointer has left the element. Only id -1 also counts plain
// hovering, which takes a raycast.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const Pointer& p : m_pointers)
        if (p.id == pointerId && p.down && p.press) return true;
    if (pointerId == -1) {
        const Vector2 at = Input::mousePosition();
        if (Input::mousePresent() && Raycast(at)) return true;
    }
    return false;
}

GameObject* EventSystem::pressedObject(int pointerId) const {
    // Null as well once a drag has taken over, since HandleMove then clears press.
    for (const Pointer& p : m_pointers)
        if (p.id == pointerId && p.down) return p.press ? p.press->gameObject() : nullptr;
    return nullptr;
}

void EventSystem::SetSelected(GameObject* object) {
    GameObject* old = m_selected.Get();
    if (old == object) return;
    // Stored before the callbacks, so they already see the new selection, and a nested call for
    // the same object returns at once.
    m_selected = object;
    if (old)
        for (std::size_t i = 0, n = old->componentCount(); i < n; ++i)
            if (IPointerHandler* h = AsHandler(old->componentAt(i)); h && h->Selectable()) h->OnDeselect();
    if (object)
        for (std::size_t i = 0, n = object->componentCount(); i < n; ++i)
            if (IPointerHandler* h = AsHandler(object->componentAt(i)); h && h->Selectable()) h->OnSelect();
}

// Adds a record for an id not seen before. Do not keep the reference across a call for another id,
// which may grow m_pointers.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (Pointer& p : m_pointers)
        if (p.id == id) return p;
    m_pointers.push_back({});
    m_pointers.back().id = id;
    return m_pointers.back();
}

void EventSystem::Process() {
    if (g_current != this) return;
    const int frame = Time::frameCount();
    if (frame == m_processedFrame) return;
    // Marked before any handler runs, so a handler that calls Process in the same frame does not
    // deliver the events twice.
    m_processedFrame = frame;
    const auto events = Input::pointerEvents();
    if (events.empty()) return;
    detail::SyncOverlayLayouts();
    for (const PointerEvent& e : events) {
        switch (e.kind) {
            case PointerEvent::Kind::Down: HandleDown(PointerFor(e.pointerId), e.position); break;
            case PointerEvent::Kind::Move:
                if (e.pointerId == -1) {
                    // The mouse moves every button it holds.
                    for (int b = 1; b <= 3; ++b)
                        for (Pointer& p : m_pointers)
                            if (p.id == -b && p.down) HandleMove(p, e.position);
                } else {
                    HandleMove(PointerFor(e.pointerId), e.position);
                }
                break;
            case PointerEvent::Kind::Up: HandleUp(PointerFor(e.pointerId), e.position); break;
            case PointerEvent::Kind::Scroll: HandleScroll(e.position, e.scroll); break;
        }
    }
}

void EventSystem::HandleDown(Pointer& p, Vector2 pos) {
    // Uses the last known position, as the real place of release is unknown. HandleUp also resets
    // the record for the new press.
    if (p.down) HandleUp(p, p.position);  // a lost release: finish the old press first
    p.down = true;
    p.dragging = false;
    p.position = p.pressPosition = pos;
    GameObject* hit = Raycast(pos);
    p.hit = hit;
    PointerEventData data{p.id, pos, {}, pos, {}, false, hit};
    Component* press = FirstTaking(hit, [&](IPointerHandler& h) { return h.OnPointerDown(data); });
    p.press = press;
    p.eligibleForClick = press != nullptr;
    // Looked up apart from the press, so a button can take the press while an ancestor accepts the
    // drag.
    p.drag = FirstTaking(hit, [](IPointerHandler& h) { return h.AcceptsDrag(); });
    // Selection follows the press: a selectable element takes it, anything else clears it.
    GameObject* selectable = nullptr;
    if (press)
        if (IPointerHandler* h = AsHandler(press); h && h->Selectable()) selectable = press->gameObject();
    SetSelected(selectable);
}

void EventSystem::HandleMove(Pointer& p, Vector2 pos) {
    if (!p.down) {
        p.position = pos;
        return;
    }
    PointerEventData data{p.id, pos, pos - p.position, p.pressPosition, {}, p.dragging, p.hit.Get()};
    p.position = pos;
    // Without a drag target a move only updates the position; the press stays eligible for a click
    // however far the pointer goes.
    Component* drag = p.drag.Get();
    if (!drag) return;
    IPointerHandler* dh = AsHandler(drag);
    // Measured from where the press began, so slow small moves add up. With a threshold of 10, a
    // move from (0, 0) to (6, 8) is exactly 10 away and starts the drag.
    if (!p.dragging && Vector2::Distance(pos, p.pressPosition) >= dragThreshold) {
        p.dragging = true;
        data.dragging = true;
        Component* press = p.press.Get();
        if (press && press != drag) {
            // The drag belongs to someone else (a scroll view): the press is cancelled.
            if (IPointerHandler* ph = AsHandler(press)) ph->OnPointerUp(data);
            p.press.Reset();
            p.eligibleForClick = false;
        }
        if (drag->isActiveAndEnabled()) dh->OnBeginDrag(data);
    }
    // p.drag is fetched again because OnBeginDrag may have destroyed or disabled its component.
    // The move that starts a drag also delivers the first OnDrag.
    if (p.dragging && p.drag.Get() && p.drag->isActiveAndEnabled()) dh->OnDrag(data);
}

void EventSystem::HandleUp(Pointer& p, Vector2 pos) {
    if (!p.down) return;
    PointerEventData data{p.id, pos, pos - p.position, p.pressPosition, {}, p.dragging, p.hit.Get()};
    p.position = pos;
    // Cleared before the callbacks, so pressedObject no longer reports this press while they run.
    p.down = false;
    GameObject* over = Raycast(pos);
    data.hit = over;
    if (Component* press = p.press.Get()) {
        IPointerHandler* ph = AsHandler(press);
        ph->OnPointerUp(data);
        // Released over the pressed element (or something inside it): a click.
        if (p.eligibleForClick && press->isActiveAndEnabled() && IsUnder(over, press)) ph->OnPointerClick(data);
    }
    // Sent even to a component disabled since the drag began, unlike OnDrag, so it can still close
    // what OnBeginDrag opened.
    if (p.dragging)
        if (Component* drag = p.drag.Get()) AsHandler(drag)->OnEndDrag(data);
    p.press.Reset();
    p.drag.Reset();
    p.hit.Reset();
    p.dragging = false;
    p.eligibleForClick = false;
}

// Needs no Pointer record, as a scroll has no down or up. A handler that returns false passes the
// scroll on to its ancestors.
void EventSystem::HandleScroll(Vector2 pos, Vector2 delta) {
    GameObject* hit = Raycast(pos);
    if (!hit) return;
    PointerEventData data{-1, pos, {}, pos, delta, false, hit};
    FirstTaking(hit, [&](IPointerHandler& h) { return h.OnScroll(data); });
}

}  // namespace Engine
