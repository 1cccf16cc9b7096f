// Food views. VFood draws ordinary food, body food and the power-up items; VFoodSea the sea
// variant of food, whose picture (one of 18) loads asynchronously. An item lies still, so its
// view is placed once, at creation, with a random size and turn; when a snake eats it the
// view runs the eating animation toward the eater and its completion removes the item.
#pragma once

#include <cstdint>

#include "Engine/Resources.h"
#include "view/ViewObject.h"

namespace Engine {
class SpriteRenderer;
class Sprite;
}  // namespace Engine
namespace Vermio::Game::Entity::Food {
class NormalFood;
}

namespace Vermio::Game::View {

// What both food views share: the bound item, its completion hook and the eating animation.
class VFoodBase : public ViewObject {
public:
    static constexpr int DRAW_ORDER = -10;  // under every snake node
    static constexpr float TOOL_SCALE = 0.45f;
    static constexpr float EAT_MOVE_SECONDS = 0.3f;
    static constexpr float EAT_SCALE_SECONDS = 0.1f;
    static constexpr float EAT_SCALE = 0.2f;

    void aniEnd(std::uint64_t foodId);  // asks the game manager to remove the item
    std::uint64_t getFoodId() const;    // 0 when unbound
    // Moves to `target` (view coordinates) in 0.3 s, in-out quadratic, while shrinking to 0.2 in
    // 0.1 s; then aniEnd(food id), unless `returnToPool`, where the view goes back to its pool.
    void PlayEatAnimation(Engine::Vector2 target, bool returnToPool);
    bool eating() const { return m_eating; }

    Entity::Food::NormalFood* m_entity = nullptr;
    Engine::Vector2 m_entityPosition;

protected:
    Engine::SpriteRenderer* Renderer();
    void Place();  // position at the item's view point, and a random turn
    static float RandomSize(int type);
    bool m_eating = false;

private:
    Engine::SpriteRenderer* m_renderer = nullptr;
};

class VFood : public VFoodBase {
public:
    void Create(Entity::Factory::EntityObject* entity) override;
    void Release() override;
};

class VFoodSea : public VFoodBase {
public:
    void Create(Entity::Factory::EntityObject* entity) override;
    void Release() override;

    Engine::AsyncLoad req;  // the pending picture

private:
    Engine::Sprite* m_defaultSprite = nullptr;
    Engine::Vector2 m_defaultScale{0.35f, 0.35f};
    bool m_haveDefault = false;
    std::uint64_t m_binding = 0;  // changes with every Create, so a late picture finds its view moved on
};

}  // namespace Vermio::Game::View
