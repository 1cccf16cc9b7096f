// ProbeViews: stand-in views for arena-run. Every entity that asks for a view gets one; food
// views draw their size and turn from the views' generator as the real food views do; eating
// animations last 0.3 s of rendered-frame time and then report their end. It shows that a
// multiplayer arena comes out the same with views as without.
#pragma once

#include <cstdint>
#include <vector>

#include "arena/data/ArenaViews.h"

namespace ArenaRun {

class ProbeViews : public Vermio::IArenaViews {
public:
    void CreateView(std::string_view resPath, std::string_view fallbackPath,
                    Vermio::Game::Entity::Factory::EntityObject& entity,
                    Vermio::Game::Player::SnakePlayer* parent) override;
    void ReleaseView(Vermio::Game::Entity::Factory::EntityObject& entity) override;
    bool HasView(const Vermio::Game::Entity::Factory::EntityObject& entity) const override;
    void PlayEatAnimation(Vermio::Game::Entity::Food::NormalFood& food, Vermio::Game::Vec2 target) override;
    void OnReleaseGame() override { m_animations.clear(); }

    // One rendered frame: animations advance; the finished ones report their end.
    void Tick(float deltaTime);

    std::uint64_t ViewsCreated() const { return m_created; }

private:
    struct Animation {
        std::uint64_t foodId;
        float left;
    };
    std::vector<Animation> m_animations;
    std::uint64_t m_created = 0;
};

}  // namespace ArenaRun
