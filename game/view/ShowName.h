// showName: the player's name above a snake head (not for the human player, id 1). The label
// stays upright and above the head while the head turns, at the same size on screen whatever
// the snake's scale.
#pragma once

#include "Engine/Component.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine
namespace Vermio::Game::Entity::Snake {
class SnakeNode;
}

namespace Vermio::Game::View {

class showName : public Engine::Component {
public:
    static constexpr float OFFSET = 14.0f;  // world units between the head's edge and the label

    Engine::Text* nametxt = nullptr;

    void Start() override;
    // The node view bound a (new) snake head: show its player's name, or hide it for the user.
    void Bind(const Entity::Snake::SnakeNode& head);
    // After the head moved: upright, above the head.
    void Follow();

private:
    Engine::GameObject* LabelObject();
    const Entity::Snake::SnakeNode* m_head = nullptr;
};

}  // namespace Vermio::Game::View
