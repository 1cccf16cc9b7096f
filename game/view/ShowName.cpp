#include "view/ShowName.h"

#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/Text.h"
#include "Engine/Transform.h"
#include "arena/entity/SnakeNode.h"
#include "view/GameCamera.h"
#include "view/VSnakeNode.h"

namespace Vermio::Game::View {

void showName::Start() {
    if (!nametxt) nametxt = GetComponentInChildren<Engine::Text>(true);
    auto* node = GetComponent<VSnakeNode>();
    if (node && node->m_entity) Bind(*node->m_entity);
}

void showName::Bind(const Entity::Snake::SnakeNode& head) {
    if (!nametxt) nametxt = GetComponentInChildren<Engine::Text>(true);
    m_head = &head;
    if (!nametxt) return;
    Engine::GameObject* label = LabelObject();
    // This computer's player, not player 1: in a multiplayer game that is another computer's.
    const bool isUser = head.PlayerData() && head.getSnakeId() == GameCamera::FocusPlayerId;
    if (isUser || !head.PlayerData()) {
        label->SetActive(false);
        return;
    }
    if (nametxt->text() != head.getName()) nametxt->SetText(head.getName());
    label->SetActive(true);
    Follow();
}

Engine::GameObject* showName::LabelObject() {
    // The label's own world-space canvas when it has one, else the text element itself.
    Engine::Canvas* c = nametxt->canvas();
    return c && c->gameObject() != gameObject() ? c->gameObject() : nametxt->gameObject();
}

void showName::Follow() {
    if (!nametxt) return;
    Engine::GameObject* label = LabelObject();
    if (!label->activeSelf()) return;
    Engine::Transform* t = label->transform();
    Engine::Transform* head = transform();
    const float s = head->localScale.x > 0.001f ? head->localScale.x : 1.0f;
    // Undo the head's scale so that names keep one size; sit above the picture's top edge.
    t->localScale = {1 / s, 1 / s};
    const float radius = m_head && m_head->Data() ? m_head->Data()->HeadHitDistance : 12.0f;
    t->SetRotation(0);
    const Engine::Vector2 p = head->position();
    t->SetPosition({p.x, p.y + radius + OFFSET});
}

}  // namespace Vermio::Game::View
