/*
 * Marks entities as having a view and times eating animations without drawing. An entity's
 * viewSlot points to this object between CreateView and ReleaseView, which is what HasView tests.
 * PlayEatAnimation queues a countdown that Tick runs down and reports to the game manager.
 */
#include "ProbeViews.h"

#include <algorithm>

#include "arena/GameManager.h"
#include "arena/entity/NormalFood.h"

namespace ArenaRun {

using Vermio::Game::GameManager;
using Vermio::Game::Entity::Food::NormalFood;

void ProbeViews::CreateView(std::string_view, std::string_view, Vermio::Game::Entity::Factory::EntityObject& entity,
                            Vermio::Game::Player::SnakePlayer*) {
    entity.viewSlot = this;
    ++m_created;
    // A food view's random size and turn, from the views' own generator.
    if (const auto* food = dynamic_cast<const NormalFood*>(&entity)) {
        // The drawn values are discarded; the draws matter because they advance the generator. A
        // tool draws only the turn, other food a size and then the turn.
        Tarn::TarnRandom& random = GameManager::Instance().ViewRandom();
        if (food->Type() == NormalFood::TYPE_NORMAL_FOOD) random.Range(0.3f, 0.4f);
        else if (!NormalFood::IsTool(food->Type())) random.Range(0.5f, 0.7f);
        random.Range(0.0f, 360.0f);
    }
}

void ProbeViews::ReleaseView(Vermio::Game::Entity::Factory::EntityObject& entity) {
    entity.viewSlot = nullptr;
    // Drops a pending animation too, so Tick does not report an end for food whose view is gone.
    if (const auto* food = dynamic_cast<const NormalFood*>(&entity))
        std::erase_if(m_animations, [&](const Animation& a) { return a.foodId == food->FoodId(); });
}

bool ProbeViews::HasView(const Vermio::Game::Entity::Factory::EntityObject& entity) const {
    return entity.viewSlot == this;
}

void ProbeViews::PlayEatAnimation(NormalFood& food, Vermio::Game::Vec2) {
    m_animations.push_back({food.FoodId(), 0.3f});
}

void ProbeViews::Tick(float deltaTime) {
    for (Animation& a : m_animations) a.left -= deltaTime;
    // The ids are collected first because OnEatAnimationEnd may lead back to ReleaseView, which
    // erases from m_animations and would break a loop over it.
    std::vector<std::uint64_t> done;
    for (const Animation& a : m_animations)
        if (a.left <= 0) done.push_back(a.foodId);
    for (std::uint64_t id : done) GameManager::Instance().OnEatAnimationEnd(id);
    std::erase_if(m_animations, [](const Animation& a) { return a.left <= 0; });
}

}  // namespace ArenaRun
