// VInvincible: the bubble around a newly created snake while it is invincible (2 seconds). It
// sits at the middle between head and tail and spans twice the snake's head-to-tail extent.
// Not pooled: made from the resource "snake/invincible" and destroyed when the time is over or
// the snake is released.
#pragma once

#include "Engine/Component.h"

namespace Engine {
class SpriteRenderer;
}
namespace Vermio::Game::Data {
class GameContext;
}
namespace Vermio::Game::Player {
class SnakePlayer;
}

namespace Vermio::Game::View {

class VInvincible : public Engine::Component {
public:
    static constexpr const char* RESOURCE = "snake/invincible";
    static constexpr int DRAW_ORDER = 10001;  // over the snake, under the names

    static VInvincible* Create(Player::SnakePlayer* p);
    void Release();  // destroys the overlay

    Player::SnakePlayer* m_player = nullptr;
    Data::GameContext* m_context = nullptr;
    Engine::SpriteRenderer* m_renderer = nullptr;
    float width1 = 1;      // the sprite's width in scene units, once loaded
    float scaleBiger = 0;  // declared

    void Start() override;
    void LateUpdate() override;
};

}  // namespace Vermio::Game::View
