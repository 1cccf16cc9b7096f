// Snake node views: the head, tail and body key nodes of a snake. A node view copies its
// node's arena position and heading onto its scene object once per rendered frame (blended
// between the last two arena steps while ViewInterpolation is on, else the last step), scales with the snake's view
// scale and stacks in drawing order from head (on top) to tail (below every body node). The map's region lists of key
// nodes are kept by the arena itself (GameManager::RenderFrame, or the arena step in multiplayer games), so views only
// read.
#pragma once

#include "Engine/Math.h"
#include "view/ViewObject.h"

namespace Engine {
class SpriteRenderer;
}
namespace Vermio::Game::Data {
class GameContext;
}
namespace Vermio::Game::Map {
class MapScript;
}
namespace Vermio::Game::Entity::Snake {
class SnakeNode;
}

namespace Vermio::Game::View {

class showName;

class VSnakeNode : public ViewObject {
public:
    static constexpr int HEAD_ORDER = 10000;  // drawing order of heads; body node i: 10000 - i; tails 0
    static constexpr float CREATE_SCALE = 0.4f;

    void Create(Entity::Factory::EntityObject* entity) override;
    void Release() override;
    void LateUpdate() override { Step(); }
    // The per-rendered-frame step; subclasses run the base step first.
    virtual void Step();

    Entity::Snake::SnakeNode* m_entity = nullptr;
    Data::GameContext* m_context = nullptr;
    Map::MapScript* m_mapScript = nullptr;
    Engine::SpriteRenderer* m_renderer = nullptr;
    Engine::Vector2 m_entityPosition;
    bool m_visible = true;

    static int DrawOrderFor(const Entity::Snake::SnakeNode& node);

    // Where the node is drawn this frame, in view coordinates, and its heading (degrees).
    Engine::Vector2 ShownPosition() const;
    float ShownHeading() const;
    void TakeStepStart();  // before an arena step: the node's place now starts the next blend
    int m_interpIndex = -1;
    void OnDestroy() override;

private:
    Engine::Vector2 m_stepStart;
    float m_stepStartHeading = 0;
    showName* m_label = nullptr;
    bool m_labelLooked = false;
};

}  // namespace Vermio::Game::View
