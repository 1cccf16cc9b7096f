// VSnakeNodeGlare: a body node that flashes while its snake speeds up. One node in fourteen key
// nodes is lit, and the lit place moves by one key node per arena step, so a glare runs along
// the body.
#pragma once

#include "view/VSnakeNode.h"

namespace Engine {
class GameObject;
}

namespace Vermio::Game::View {

class VSnakeNodeGlare : public VSnakeNode {
public:
    static constexpr int GLARE_PERIOD = 14;
    enum class GlareDirection { Forward = 0, Backward = 1 };  // declared

    void Create(Entity::Factory::EntityObject* entity) override;
    void Step() override;

    Engine::GameObject* speedupEffect = nullptr;
    float timeChange = 0;  // declared

    static bool GlareLit(int frameIndex, int length, int index, int keyStep);
};

}  // namespace Vermio::Game::View
