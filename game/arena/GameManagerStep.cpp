// The arena frame step (EnterFrame) and the rendered-frame parts (RenderFrame).
//
// The order of everything below, and of the random draws in it, is part of the multiplayer
// contract: two devices stay in step only while they make the same draws in the same order.
#include <algorithm>

#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/entity/EntityFactory.h"
#include "arena/entity/NormalFood.h"
#include "arena/entity/SnakeNode.h"
#include "arena/player/PCSnakeAI.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"

namespace Vermio::Game {

using Entity::Factory::EntityFactory;
using Entity::Food::NormalFood;
using Entity::Snake::SnakeNode;
using Player::SnakePlayer;
using Player::Component::PCSnakeAI;

void GameManager::EnterFrame(int frameIndex) {
    // 1, 2. Only while a game runs; the frame index (or the next one).
    if (!m_isRunning) return;
    m_context->currentFrameIndex = frameIndex >= 0 ? frameIndex : m_context->currentFrameIndex + 1;
    ++m_stepCount;
    // 3. Entities released in earlier steps become reusable.
    EntityFactory::ClearReleasedObjects();
    RecycleSnakes();
    // Delayed calls due by now (AI boost, chase and avoidance ends; multiplayer eaten items).
    RunDelayedCalls();
    // 4. The update set.
    BuildUpdateSet();
    // 5. Every snake of the set moves, in rising id order.
    for (std::uint32_t id : m_updateSet)
        if (SnakePlayer* s = GetPlayer(id)) s->EnterFrame(frameIndex);
    // 6. Second pass, highest id first.
    for (auto it = m_updateSet.rbegin(); it != m_updateSet.rend(); ++it) StepSnake(*it);
    // 7. The map: food, power-ups, computer snakes, the sea look.
    if (m_map) m_map->EnterFrame(frameIndex);
    // 8. The snakes taken out off screen, announced once more.
    if (onPlayerDie)
        for (std::uint32_t id : m_removed) onPlayerDie(id);
    // 9. The ranking, once a second.
    m_playerRankTime += Constants::STEP_TIME;
    if (m_playerRankTime >= Constants::UPDATE_RANK_MINIMAP_TIME) {
        SortTheSnakes();
        m_playerRankTime = 0.0f;
    }
    // Multiplayer arenas: the rendered-frame parts run here, on the arena's clock.
    if (StepDrivesFrames() && m_isRunning) FramePhase(Constants::STEP_TIME, Constants::STEP_TIME);
}

void GameManager::RenderFrame(float deltaTime, float realDeltaTime) {
    if (!m_isRunning || StepDrivesFrames()) return;
    FramePhase(deltaTime, realDeltaTime);
}

void GameManager::FramePhase(float deltaTime, float realDeltaTime) {
    // What the node views do in their per-frame step, then the routines that wait for the
    // next frame: growth jobs and the map's start, fill and snake routines.
    UpdateNodeRegions();
    for (std::size_t i = 0; i < m_listPlayer.size(); ++i) m_listPlayer[i]->TickGrowth();
    if (mapScript != nullptr) mapScript->RenderFrame(deltaTime, realDeltaTime);
}

void GameManager::UpdateNodeRegions() {
    for (SnakePlayer* s : m_listPlayer) s->ForEachKeyNode([](SnakeNode* node) { node->UpdateRegion(); });
}

void GameManager::RunDelayedCalls() {
    for (std::size_t i = 0; i < m_listPlayer.size(); ++i)
        if (PCSnakeAI* ai = m_listPlayer[i]->ai()) ai->RunTimers(m_stepCount);
    // Eaten items in multiplayer arenas leave the registry 0.3 s after they were eaten.
    while (!m_eatenFood.empty() && m_eatenFood.front()->eatenRemoveStep <= m_stepCount)
        RemoveFoodAt(m_eatenFood.front()->FoodId());
}

void GameManager::BuildUpdateSet() {
    if (m_stepAllSnakes) {
        m_updateSet.clear();
        for (SnakePlayer* s : m_listPlayer) m_updateSet.push_back(s->Id());
        m_others.clear();
    } else {
        getScreenPlayerId(getUserPlayerIndexRegion(), m_updateSet);
        getNotIncludeePlayerId(m_updateSet, m_others);
    }
    m_need = 4 - static_cast<int>(m_updateSet.size());
    const int othersCount = static_cast<int>(m_others.size());
    m_start = m_context->random->Range(0, othersCount - 1);
    if (m_need >= 1 && othersCount > 0) {
        const int from = std::clamp(m_start, 0, othersCount - 1);
        int added = 0;
        for (int k = 0; k < othersCount && added < m_need; ++k, ++added)
            m_updateSet.push_back(m_others[static_cast<std::size_t>((from + k) % othersCount)]);
    }
    std::sort(m_updateSet.begin(), m_updateSet.end());
    m_removed.clear();
}

void GameManager::StepSnake(std::uint32_t id) {
    SnakePlayer* s = GetPlayer(id);
    if (s == nullptr) return;
    Tarn::TarnRandom& random = *m_context->random;
    // a. The roll of this snake.
    const int r = random.Range(0, 10000);
    // b. Off-screen removal (single-player games only, not in the lobby).
    const int othersCount = static_cast<int>(m_others.size());
    if (isPVE() && m_need >= 1 && !isForLobby && othersCount > 0 && m_start >= 0 && m_start < othersCount &&
        m_others[static_cast<std::size_t>(m_start)] == id && id != 1 && r > 9950 - m_need * 50) {
        m_removed.push_back(id);
        if (random.Range(1, 10) <= 3) s->Blast();
        ReleasePlayerAt(GetPlayerIndex(id));
        if (onPlayerDie) onPlayerDie(id);
        return;
    }
    // c. Border.
    if (s->TryHitBound(*m_context)) {
        if (id == 1) m_services->PlayShutdown();
        s->Blast();
        ReleasePlayerAt(GetPlayerIndex(id));
        if (onPlayerDie) onPlayerDie(id);
        return;
    }
    // d. Eating, then e. touching and avoiding.
    EatAround(*s);
    TouchAround(*s, r);
}

bool GameManager::EatAround(SnakePlayer& s) {
    if (mapScript == nullptr) return false;
    Map::AroundRegions around;
    mapScript->getAroundRegions(s.Head()->regionIndexPosition(), around);
    bool ate = false;
    for (Map::Region* region : around) {
        const auto& kinds = region->getAllFood();
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            // A copy: eating unbinds the item from this very list.
            m_foodScratch.assign(kinds[k].ids.begin(), kinds[k].ids.end());
            for (std::uint64_t foodId : m_foodScratch) {
                NormalFood* food = m_mapFood.Find(foodId);
                if (food == nullptr) {
                    Tarn::Debuger::LogError(LOG_TAG, "EnterFrame() no food {0} for its region", foodId);
                    continue;
                }
                if (!s.TryEatFood(*food)) continue;
                RemoveFoodAt2(foodId);
                if (!isPVE()) {
                    // Multiplayer: the item stays registered for the animation's 0.3 s of arena
                    // time whether or not a view shows it.
                    food->eatenRemoveStep = m_stepCount + EAT_ANIMATION_STEPS;
                    m_eatenFood.push_back(food);
                    if (m_views->HasView(*food))
                        m_views->PlayEatAnimation(*food, m_context->EntityToViewPoint(
                                                             s.Position() + s.Head()->Direction() * 2.0f));
                } else if (m_views->HasView(*food)) {
                    m_views->PlayEatAnimation(*food,
                                              m_context->EntityToViewPoint(s.Position() + s.Head()->Direction() * 2.0f));
                } else {
                    RemoveFoodAt(foodId);
                }
                s.hasEatFood(*food);
                if (s.Id() == 1) m_services->PlayEat();
                ate = true;
            }
        }
    }
    return ate;
}

void GameManager::TouchAround(SnakePlayer& s, int r) {
    if (mapScript == nullptr) return;
    Map::AroundRegions around;
    mapScript->getAroundRegions(s.Head()->regionIndexPosition(), around);
    PCSnakeAI* ai = s.ai();
    const std::uint32_t sid = s.Id();
    for (Map::Region* region : around) {
        const std::vector<std::uint64_t>& nodes = region->getAllSnakeNode();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            SnakeNode* n = m_mapSnakeNode.Find(nodes[i]);
            if (n == nullptr) {
                Tarn::Debuger::LogError(LOG_TAG, "EnterFrame() no key node {0} for its region", nodes[i]);
                continue;
            }
            SnakePlayer* owner = n->Owner();
            if (owner == &s || owner == nullptr) continue;
            const float d = Vec2::Distance(s.Position(), n->Position());
            if (s.HitTest(*n, d, n->GetHitDistance() + s.HitDistance())) {
                ++killAllNum;
                if (n->IsHead() && s.getExp() >= owner->getExp()) continue;
                // S dies: its food, its release, then the credit for the owner of N.
                s.Blast();
                ReleasePlayerAt(GetPlayerIndex(sid));
                if (onPlayerDie) onPlayerDie(sid);
                n->AddOneKillNum();
                if (sid == 1) m_services->PlayShutdown();
                else if (onPlayerKill) onPlayerKill(n->getSnakeId(), sid);
                return;
            }
            if (ai == nullptr) continue;
            const bool nHuman = n->PlayerData()->ai == 0;
            if (!s.Invincible() && nHuman && n->IsHead() && r > getBeAttackRate())
                ai->setFollowForSecondes(isUserPlayerBig() ? 1.0f : 5.5f);
            if (r > ai->aiCfg().avoidCollide) continue;
            if (!s.HitTest(*n, d, n->GetHitDistance() + s.HitDistanceForCheck())) continue;
            if (!n->IsHead()) {
                if (ai->followIt() && d > 7.0f * s.HitDistance()) {
                    s.setDirection(n->Direction());
                    continue;
                }
                if (s.Invincible()) ai->SpeedUp();
                else ai->ReverseDirection(n);
                continue;
            }
            if (s.getExp() > owner->getExp() && nHuman && d < 4.0f * s.HitDistance() && r < ai->aiCfg().attackHead &&
                !isUserPlayerBig()) {
                ai->SpeedUpTo(n->Position() + n->Direction() * 7.0f, 3.0f);
                continue;
            }
            if (s.Invincible()) ai->SpeedUp();
            else ai->ReverseDirection(n);
            return;
        }
    }
}

}  // namespace Vermio::Game
