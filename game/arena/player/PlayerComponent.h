// PlayerComponent: a per-snake component (the computer-snake controller is the one kind).
#pragma once

namespace Vermio::Game::Player {

class SnakePlayer;

namespace Component {

class PlayerComponent {
public:
    virtual ~PlayerComponent() = default;
    virtual void Release() = 0;
    virtual void EnterFrame(int frameIndex) = 0;
};

}  // namespace Component
}  // namespace Vermio::Game::Player
