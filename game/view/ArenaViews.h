// ArenaViews: the arena's presentation, the implementation of the simulation's IArenaViews.
// Install() registers every generated picture and view resource and hands this object to the
// game manager; from then on every arena entity gets its pooled view, snakes their containers
// and invincibility bubbles, and games their map object and camera.
//
// Depends on: the engine (scene objects, drawing, tweens, resources), the arena simulation
// (entities, snakes, map script, game manager).
#pragma once

#include <memory>
#include <vector>

#include "Engine/GameObject.h"
#include "Engine/Ref.h"
#include "arena/data/ArenaViews.h"

namespace Engine {
class GameObject;
}

namespace Vermio::Game::View {

class VInvincible;

class ArenaViews : public IArenaViews {
public:
    static ArenaViews& Instance();
    // Registers the pictures and resources and makes these the game manager's views.
    static void Install();
    // The game manager goes back to drawing nothing (views already made stay until released).
    static void Uninstall();
    static bool Installed();

    void OnCreateGame(Data::GameContext& context, Map::MapScript& map, bool isLobby) override;
    void OnReleaseGame() override;

    void CreateView(std::string_view resPath, std::string_view fallbackPath, Entity::Factory::EntityObject& entity,
                    Player::SnakePlayer* parent) override;
    void ReleaseView(Entity::Factory::EntityObject& entity) override;
    bool HasView(const Entity::Factory::EntityObject& entity) const override;
    void PlayEatAnimation(Entity::Food::NormalFood& food, Vec2 target) override;

    void CreateSnakeContainer(Player::SnakePlayer& snake) override;
    void DestroySnakeContainer(Player::SnakePlayer& snake) override;
    void CreateInvincible(Player::SnakePlayer& snake) override;
    void ReleaseInvincible(Player::SnakePlayer& snake) override;

    void BeforeStep() override;

    void SetCameraSize(float size) override;
    void ResetCameraSize() override;

    Engine::GameObject* MapObject() const { return m_map.Get(); }
    Engine::GameObject* Container(const Player::SnakePlayer& snake) const;
    VInvincible* Invincible(const Player::SnakePlayer& snake) const;

private:
    struct SnakeSlot {
        Engine::Ref<Engine::GameObject> container;
        Engine::Ref<VInvincible> invincible;
    };
    SnakeSlot& Slot(Player::SnakePlayer& snake);

    std::vector<std::unique_ptr<SnakeSlot>> m_slots;  // one per snake object (snakes are pooled)
    Engine::Ref<Engine::GameObject> m_map;
};

}  // namespace Vermio::Game::View
