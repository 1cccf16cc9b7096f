// VSnakeHeadInk: a head that leaves a particle trail; the particles live longer the longer the
// snake is, so the trail runs about as far back as the body.
#pragma once

#include "view/VSnakeNode.h"

namespace Engine {
class ParticleSystem;
}

namespace Vermio::Game::View {

class VSnakeHeadInk : public VSnakeNode {
public:
    static constexpr float LIFETIME_PER_NODE = 0.033f;

    void Create(Entity::Factory::EntityObject* entity) override;
    void Release() override;
    void Step() override;

    Engine::ParticleSystem* m_ps = nullptr;

private:
    void Follow();
    float m_baseSize = 0;
};

}  // namespace Vermio::Game::View
