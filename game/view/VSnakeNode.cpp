#include "view/VSnakeNode.h"

#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/entity/SnakeNode.h"
#include "view/ShowName.h"

namespace Vermio::Game::View {

using Entity::Snake::SnakeNode;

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
    if (m_label) m_label->Bind(*m_entity);
}

void VSnakeNode::Release() {
    m_entity = nullptr;
    m_context = nullptr;
    transform()->SetParent(nullptr, true);
}

void VSnakeNode::Step() {
    if (!m_entity || !m_renderer || !m_context) return;
    const Vec2 p = m_entity->Position();
    m_entityPosition = {p.x, p.y};
    const Vec2 v = m_context->EntityToViewPoint(p);
    const Engine::Vector2 target{v.x, v.y};
    Engine::Transform* t = transform();
    if (t->position() != target) {
        const float scale = m_entity->Data() ? m_entity->Data()->m_viewScale : CREATE_SCALE;
        if (std::fabs(scale - t->localScale.x) > 0.001f) t->localScale = {scale, scale};
        t->SetPosition(target);
        t->SetRotation(m_entity->Heading());
    }
    if (m_label) m_label->Follow();
}

}  // namespace Vermio::Game::View
