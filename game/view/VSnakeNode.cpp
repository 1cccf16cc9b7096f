/*
 * Binds a scene object to one snake node and moves it with that node. Create stores the node and
 * context, sets the first place and registers with ViewInterpolation; from then on TakeStepStart
 * saves the place before an arena step, and Step draws between that saved place and the node's
 * present one. Release unregisters before it drops the node. A renderer or label, once found, is
 * kept for the next binding after pooling.
 */
#include "view/VSnakeNode.h"

#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/entity/SnakeNode.h"
#include "view/ShowName.h"
#include "view/ViewInterpolation.h"

namespace Vermio::Game::View {

using Entity::Snake::SnakeNode;

// The index is tested first: body node 5 gets 10000 - 5 = 9995. At index 0 the tail flag decides,
// giving 0 for a tail and 10000 for a head.
int VSnakeNode::DrawOrderFor(const SnakeNode& node) {
    if (node.Index() > 0) return HEAD_ORDER - node.Index();
    return node.IsTail() ? 0 : HEAD_ORDER;
}

void VSnakeNode::Create(Entity::Factory::EntityObject* entity) {
    GameManager& gm = GameManager::Instance();
    m_entity = dynamic_cast<SnakeNode*>(entity);
    m_context = gm.Context();
    m_mapScript = gm.getMap();
    m_visible = true;
    if (!m_renderer) {
        m_renderer = GetComponent<Engine::SpriteRenderer>();
        if (!m_renderer) m_renderer = GetComponentInChildren<Engine::SpriteRenderer>(true);
    }
    // The flag also remembers a search that found no label, so a reused view does not repeat it.
    if (!m_labelLooked) {
        m_labelLooked = true;
        m_label = GetComponent<showName>();
    }
    if (m_renderer && m_entity) {
        m_renderer->SetEnabled(true);
        m_renderer->sortingOrder = DrawOrderFor(*m_entity);
    }
    if (!m_entity || !m_context) return;
    const Vec2 p = m_entity->Position();
    m_entityPosition = {p.x, p.y};
    const Vec2 v = m_context->EntityToViewPoint(p);
    transform()->localPosition = {v.x, v.y};
    transform()->localRotation = m_entity->Heading();
    transform()->localScale = {CREATE_SCALE, CREATE_SCALE};
    // Start and present place are equal here, so a frame drawn before the next arena step cannot
    // slide in from where a reused view last stood.
    m_stepStart = {v.x, v.y};
    m_stepStartHeading = m_entity->Heading();
    ViewInterpolation::Register(this);
    if (m_label) m_label->Bind(*m_entity);
}

void VSnakeNode::TakeStepStart() {
    if (!m_entity || !m_context) return;
    const Vec2 v = m_context->EntityToViewPoint(m_entity->Position());
    m_stepStart = {v.x, v.y};
    m_stepStartHeading = m_entity->Heading();
}

Engine::Vector2 VSnakeNode::ShownPosition() const {
    if (!m_entity || !m_context) return transform()->position();
    const Vec2 v = m_context->EntityToViewPoint(m_entity->Position());
    const float a = ViewInterpolation::Alpha();
    return a >= 1.0f ? Engine::Vector2{v.x, v.y} : ViewInterpolation::Lerp(m_stepStart, {v.x, v.y}, a);
}

float VSnakeNode::ShownHeading() const {
    if (!m_entity) return transform()->rotation();
    const float a = ViewInterpolation::Alpha();
    return a >= 1.0f ? m_entity->Heading() : ViewInterpolation::LerpAngle(m_stepStartHeading, m_entity->Heading(), a);
}

void VSnakeNode::OnDestroy() {
    ViewInterpolation::Unregister(this);
    ViewObject::OnDestroy();
}

void VSnakeNode::Release() {
    ViewInterpolation::Unregister(this);
    m_entity = nullptr;
    m_context = nullptr;
    transform()->SetParent(nullptr, true);
}

void VSnakeNode::Step() {
    if (!m_entity || !m_renderer || !m_context) return;
    const Vec2 p = m_entity->Position();
    m_entityPosition = {p.x, p.y};
    const Engine::Vector2 target = ShownPosition();
    Engine::Transform* t = transform();
    // Scale and heading are written only together with a move, so a node at rest costs no
    // transform writes.
    if (t->position() != target) {
        const float scale = m_entity->Data() ? m_entity->Data()->m_viewScale : CREATE_SCALE;
        if (std::fabs(scale - t->localScale.x) > 0.001f) t->localScale = {scale, scale};
        t->SetPosition(target);
        t->SetRotation(ShownHeading());
    }
    if (m_label) m_label->Follow();
}

}  // namespace Vermio::Game::View
