/*
 * Keeps an overlay sprite stretched over a snake. Create attaches the component and sets the
 * player, Start requests the picture, and the load callback stores the sprite's width. From then
 * on LateUpdate moves and scales the overlay each time it runs, until Release drops the player and
 * destroys the object.
 */
#include "view/VInvincible.h"

#include <algorithm>

#include "Engine/GameObject.h"
#include "Engine/Resources.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/player/SnakePlayer.h"
#include "view/ArenaSprites.h"
#include "view/ViewFactory.h"

namespace Vermio::Game::View {

VInvincible* VInvincible::Create(Player::SnakePlayer* p) {
    Engine::GameObject* go = Engine::Resources::Instantiate(RESOURCE, ViewFactory::ViewRoot());
    if (!go) go = Engine::GameObject::Create("invincible", ViewFactory::ViewRoot());
    auto* v = go->GetComponent<VInvincible>();
    if (!v) v = go->AddComponent<VInvincible>();
    v->m_player = p;
    return v;
}

void VInvincible::Release() {
    m_player = nullptr;
    Engine::GameObject::Destroy(gameObject());
}

void VInvincible::Start() {
    m_context = GameManager::Instance().Context();
    m_renderer = GetComponent<Engine::SpriteRenderer>();
    if (!m_renderer) m_renderer = gameObject()->AddComponent<Engine::SpriteRenderer>();
    m_renderer->sortingOrder = DRAW_ORDER;
    // Release can destroy the overlay before the picture arrives, so the callback holds a
    // reference that it checks instead of a bare pointer.
    Engine::Ref<VInvincible> self(this);
    Engine::Resources::LoadAsync(ArenaSprites::INVINCIBLE_PATH).OnCompleted([self](const Engine::AsyncLoad& load) {
        VInvincible* v = self.Get();
        if (!v || !load.sprite()) return;
        v->m_renderer->SetSprite(load.sprite());
        v->width1 = load.sprite()->width();
    });
}

void VInvincible::LateUpdate() {
    // The initial width1 of 1 also means that no picture has loaded yet.
    if (!m_player || !m_context || width1 <= 1) return;
    const auto* head = m_player->Head();
    const auto* tail = m_player->Tail();
    if (!head || !tail) return;
    const Vec2 h = head->Position(), t = tail->Position();
    const Vec2 mid = m_context->EntityToViewPoint((h + t) * 0.5f);
    transform()->localPosition = {mid.x, mid.y};
    // Twice the head-to-tail extent; at least a bubble around the head while the body gathers.
    const float extent = std::max(2.0f * Vec2::Distance(h, t), 4.0f * m_player->HitDistance());
    // With head and tail 100 apart, hit distance 12 and a sprite 50 wide, the extent is 200 and
    // the scale 4; at 10 apart the minimum of 48 applies.
    const float s = extent / width1;
    transform()->localScale = {s, s};
}

}  // namespace Vermio::Game::View
