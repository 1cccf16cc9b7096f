#include "view/VSnakeHeadInk.h"

#include "Engine/GameObject.h"
#include "Engine/Particles.h"
#include "arena/entity/SnakeNode.h"

namespace Vermio::Game::View {

void VSnakeHeadInk::Create(Entity::Factory::EntityObject* entity) {
    VSnakeNode::Create(entity);
    m_ps = GetComponentInChildren<Engine::ParticleSystem>(true);
    if (!m_ps) return;
    if (m_baseSize <= 0) m_baseSize = m_ps->startSize.max;
    // A reused head must not draw the trail of its previous snake.
    m_ps->Clear();
    Follow();
    m_ps->Play();
}

void VSnakeHeadInk::Release() {
    if (m_ps) m_ps->Stop(true);
    m_ps = nullptr;
    VSnakeNode::Release();
}

void VSnakeHeadInk::Step() {
    VSnakeNode::Step();
    if (m_entity && m_ps) Follow();
}

void VSnakeHeadInk::Follow() {
    const Data::SnakeData* data = m_entity ? m_entity->Data() : nullptr;
    if (!data) return;
    const float multiplier = static_cast<float>(data->length) * LIFETIME_PER_NODE;
    if (m_ps->startLifetimeMultiplier != multiplier) m_ps->startLifetimeMultiplier = multiplier;
    // Particles are sized in world units: keep them as wide as the body.
    const float size = m_baseSize * data->m_viewScale;
    if (m_ps->startSize.max != size) m_ps->startSize = Engine::MinMax(size * 0.85f, size);
}

}  // namespace Vermio::Game::View
