/*
 * Derives world-space values from local position, rotation and scale, and edits the parent-child
 * tree. No world value is cached: reads climb the parent chain, and setters convert back through
 * the parent. Siblings() yields the parent's children or the scene's roots, so the list code
 * treats roots like other transforms.
 */
#include "Engine/Transform.h"

#include <algorithm>
#include <cmath>

#include "Engine/Log.h"
#include "core/Scene.h"

namespace Engine {

namespace {

// Counterclockwise with y up: {1, 0} turned by 90 degrees becomes about {0, 1}.
Vector2 Rotated(Vector2 v, float degrees) {
    if (degrees == 0.0f) return v;  // exact for the common case
    const float r = degrees * Mathf::Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A zero scale cannot be inverted; returning 0 keeps infinities and NaN out of positions and
// scales.
float SafeDivide(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

}  // namespace

// ---- world space ----------------------------------------------------------------------------

Vector2 Transform::TransformPoint(Vector2 local) const {
    // Scale, then rotate, then move. With scale 2, rotation 90 and position (5, 0), the point (1,
    // 0) becomes (2, 0), (0, 2) and finally (5, 2).
    Vector2 p = localPosition + Rotated(Vector2::Scale(local, localScale), localRotation);
    return m_parent ? m_parent->TransformPoint(p) : p;
}

Vector2 Transform::InverseTransformPoint(Vector2 world) const {
    // Undoes TransformPoint from the root downwards, with the steps in reverse order: (5, 2) goes
    // back through (0, 2) and (2, 0) to (1, 0).
    const Vector2 inParent = m_parent ? m_parent->InverseTransformPoint(world) : world;
    const Vector2 v = Rotated(inParent - localPosition, -localRotation);
    return {SafeDivide(v.x, localScale.x), SafeDivide(v.y, localScale.y)};
}

// Scale and position play no part, so the length is kept.
Vector2 Transform::TransformDirection(Vector2 local) const { return Rotated(local, rotation()); }

Vector2 Transform::position() const { return m_parent ? m_parent->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vector2 world) {
    localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
}

float Transform::rotation() const {
    // Plain sum of angles, not wrapped: 270 below 180 gives 450.
    float r = localRotation;
    for (const Transform* t = m_parent; t; t = t->m_parent) r += t->localRotation;
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    localRotation = worldDegrees - (m_parent ? m_parent->rotation() : 0.0f);
}

Vector2 Transform::lossyScale() const {
    Vector2 s = localScale;
    for (const Transform* t = m_parent; t; t = t->m_parent) s = Vector2::Scale(s, t->localScale);
    return s;
}

Vector2 Transform::right() const { return Rotated({1, 0}, rotation()); }
Vector2 Transform::up() const { return Rotated({0, 1}, rotation()); }

// ---- hierarchy ------------------------------------------------------------------------------

std::vector<Transform*>& Transform::Siblings() const { return m_parent ? m_parent->m_children : Scene::Get().roots; }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return const_cast<Transform*>(t);
}

// A transform counts as its own child here, which also makes SetParent refuse the transform itself
// as parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    GameObject* go = gameObject();
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Engine::SetParent() '" + go->name() + "' cannot go below its own descendant '" +
                   parent->gameObject()->name() + "'");
        return;
    }
    // These depend on m_parent and must be read before it changes.
    const Vector2 worldPos = position();
    const float worldRot = rotation();
    const Vector2 worldScale = lossyScale();
    const bool keepAlive = go->dontDestroyOnLoad();

    // Siblings() follows m_parent, so this call finds the old list and the one after the
    // assignment finds the new list.
    std::erase(Siblings(), this);
    m_parent = parent;
    Siblings().push_back(this);
    // A child leaving a surviving root keeps surviving scene loads as a root of its own.
    go->m_dontDestroyOnLoad = !parent && keepAlive;

    if (worldPositionStays) {
        const Vector2 parentScale = parent ? parent->lossyScale() : Vector2::one();
        // A world scale of 6 below a parent scale of 2 gives a local scale of 3.
        localScale = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y)};
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
    // The new parent may differ in activity from the old one, so hooks can run here; the links are
    // complete by then.
    Scene::UpdateActiveInHierarchy(go, parent ? parent->gameObject()->activeInHierarchy() : true);
}

Transform* Transform::GetChild(std::size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (t && !path.empty()) {
        // Takes one name per round, so "a/b" looks for "b" among the children of "a". Among equal
        // names the first sibling wins.
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->m_children)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves the start, which counts as not found.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    const auto& s = Siblings();
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& s = Siblings();
    const auto from = std::find(s.begin(), s.end(), this);
    s.erase(from);
    // Clamped after the removal: in [A, B, C], moving A to 5 clamps to 2 and gives [B, C, A].
    const int to = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + to, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Siblings().size())); }

// Each SetParent(nullptr) takes the child out of m_children, which is what ends the loop.
void Transform::DetachChildren() {
    while (!m_children.empty()) m_children.back()->SetParent(nullptr);
}

}  // namespace Engine
