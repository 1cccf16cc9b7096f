/*
 * Lights a child object named glare from arena state alone, with no timer: Create finds it and
 * switches it off, and Step sets it as GlareLit answers.
 */
#include "view/VSnakeNodeGlare.h"

#include "Engine/GameObject.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Transform.h"
#include "arena/data/GameContext.h"
#include "arena/entity/SnakeNode.h"

namespace Vermio::Game::View {

// With length 62 and keyStep 6, node 8 is lit at frame 5 (5 + 54 / 6 = 14) and node 14 at frame 6
// (6 + 48 / 6 = 14), so the light runs toward higher indices. A keyStep below 1 counts as 1, which
// avoids dividing by zero.
bool VSnakeNodeGlare::GlareLit(int frameIndex, int length, int index, int keyStep) {
    if (keyStep < 1) keyStep = 1;
    const int k = (frameIndex + (length - index) / keyStep) % GLARE_PERIOD;
    return k == 0;
}

void VSnakeNodeGlare::Create(Entity::Factory::EntityObject* entity) {
    VSnakeNode::Create(entity);
    if (!speedupEffect)
        if (Engine::Transform* t = transform()->Find("glare")) speedupEffect = t->gameObject();
    if (!speedupEffect) return;
    speedupEffect->SetActive(false);
    // The glare draws right above its own node.
    if (m_renderer)
        if (auto* r = speedupEffect->GetComponent<Engine::SpriteRenderer>()) r->sortingOrder = m_renderer->sortingOrder;
}

void VSnakeNodeGlare::Step() {
    VSnakeNode::Step();
    if (!m_entity || !m_renderer || !speedupEffect || !m_context) return;
    const Data::SnakeData* data = m_entity->Data();
    bool lit = false;
    if (data && data->m_isSpeedUp)
        lit = GlareLit(m_context->currentFrameIndex, data->length, m_entity->Index(), data->keyStep);
    if (speedupEffect->activeSelf() != lit) speedupEffect->SetActive(lit);
}

}  // namespace Vermio::Game::View
