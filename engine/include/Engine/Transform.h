// Transform: place of a GameObject in the hierarchy and in the plane.
// Local position, z rotation in degrees and local scale relative to the parent; world values are
// derived (scale, then rotate, then translate, parent by parent). Children keep their order
// (the sibling index), which is also the drawing order of screen elements.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Engine/Component.h"
#include "Engine/Math.h"

namespace Engine {

class Transform : public Component {
public:
    Vector2 localPosition;    // relative to the parent
    float localRotation = 0;  // z rotation in degrees, counter-clockwise
    Vector2 localScale{1, 1};

    // ---- world space ----
    Vector2 position() const;         // world position
    void SetPosition(Vector2 world);  // moves so the world position is `world`
    float rotation() const;           // world z rotation in degrees
    void SetRotation(float worldDegrees);
    Vector2 lossyScale() const;                                // product of the scales up the chain
    Vector2 TransformPoint(Vector2 local) const;               // local -> world
    Vector2 InverseTransformPoint(Vector2 world) const;        // world -> local
    Vector2 TransformDirection(Vector2 local) const;           // rotation only
    Vector2 right() const;                                     // local x axis in world space
    Vector2 up() const;                                        // local y axis in world space
    void Translate(Vector2 delta) { localPosition += delta; }  // in parent space
    void Rotate(float degrees) { localRotation += degrees; }

    // ---- hierarchy ----
    Transform* parent() const { return m_parent; }                      // nullptr at the scene root
    Transform* root() const;                                            // topmost ancestor (or this)
    void SetParent(Transform* parent, bool worldPositionStays = true);  // nullptr: to the root
    std::size_t childCount() const { return m_children.size(); }
    Transform* GetChild(std::size_t i) const;         // nullptr when out of range
    Transform* Find(std::string_view path) const;     // "a/b/c" below this, inactive too
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();  // every child to the scene root

    GameObject* gameObject() const { return Component::gameObject(); }

private:
    friend class GameObject;
    friend class Scene;
    std::vector<Transform*>& Siblings() const;  // the parent's children or the scene's roots

    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

}  // namespace Engine

#include "Engine/GameObject.h"  // Transform users nearly always need the owner too
