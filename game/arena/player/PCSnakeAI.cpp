/*
 * Steers a computer snake through its SnakePlayer: it writes a wanted direction and speed keys,
 * and the player's own step does the turning and moving. Seeking and chasing share one waiting
 * clock, and an avoidance phase holds both back. Boosts, chases and avoidance end at step numbers
 * stored here, which take effect when RunTimers is called with the arena's step count. Create must
 * run before the steering methods, and Release drops the player together with the pending ends.
 */
#include "arena/player/PCSnakeAI.h"

#include <algorithm>
#include <cmath>

#include "arena/GameManager.h"
#include "arena/data/GameContext.h"
#include "arena/entity/NormalFood.h"
#include "arena/entity/SnakeNode.h"
#include "arena/map/MapScript.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"

namespace Vermio::Game::Player::Component {

// ---- StepTimerSet -----------------------------------------------------------------------------

void StepTimerSet::Add(int step) {
    // The place before the first step not below `step`, looked for from the end: a new timer
    // mostly runs out after every pending one (the same durations, started later).
    int i = m_count;
    while (i > 0 && m_steps[static_cast<std::size_t>(i - 1)] >= step) --i;
    // Tested before the capacity, so adding an already pending step to a full set changes nothing
    // and logs nothing.
    if (i < m_count && m_steps[static_cast<std::size_t>(i)] == step) return;  // same step, same effect
    if (m_count == CAPACITY) {
        Tarn::Debuger::LogError("PCSnakeAI", "StepTimerSet::Add() more pending calls than {0}", CAPACITY);
        return;
    }
    // Shifts the later steps up, last one first, to keep the order ascending: adding 25 to {10,
    // 20, 30} moves 30 up and puts 25 in its old place.
    for (int j = m_count; j > i; --j) m_steps[static_cast<std::size_t>(j)] = m_steps[static_cast<std::size_t>(j - 1)];
    m_steps[static_cast<std::size_t>(i)] = step;
    ++m_count;
}

// Closes the gap after the removed step so the rest stay ascending; returns false when the step is
// not pending.
bool StepTimerSet::Remove(int step) {
    for (int i = 0; i < m_count; ++i) {
        if (m_steps[static_cast<std::size_t>(i)] != step) continue;
        for (int j = i; j + 1 < m_count; ++j)
            m_steps[static_cast<std::size_t>(j)] = m_steps[static_cast<std::size_t>(j + 1)];
        --m_count;
        return true;
    }
    return false;
}

void StepTimerSet::PopEarliest() {
    if (m_count == 0) return;
    for (int j = 0; j + 1 < m_count; ++j)
        m_steps[static_cast<std::size_t>(j)] = m_steps[static_cast<std::size_t>(j + 1)];
    --m_count;
}

// ---- PCSnakeAI ----------------------------------------------------------------------------------

void PCSnakeAI::SpeedKey(float speed) {
    // Before Create and after Release there is no player, and the key is dropped.
    if (m_player != nullptr) m_player->DoVKey_Move(Data::GameVKey::SpeedUp, speed);
}

// SnakePlayer::Create calls this once the chain exists, because TryEatFood reads the head's
// region. Timers and flags are reset since controllers are handed back and taken again between
// snakes.
void PCSnakeAI::Create(SnakePlayer* player) {
    GameManager& gm = player->Manager();
    m_player = player;
    m_context = gm.Context();
    mapScript = gm.getMap();
    m_fromLastDoToNowTime = 0.0f;
    m_doNeedTime = 0.0f;
    m_speedEnds.Clear();
    m_followEnds.Clear();
    m_latestFollowEnd = -1;
    m_avoidEnd = -1;
    m_followIt = false;
    m_avoidCollision = false;
    m_isSiege = false;

    Tarn::TarnRandom& random = *m_context->random;
    const int n = gm.aiCfg.getTypeNum();
    const int fools = gm.getFoolSnakesNum();
    // The rules below may replace this type, but the draw has still advanced the context's random
    // generator.
    m_aiId = random.Range(n - 4, n);
    if (fools >= 2) {
        // At 0.02 s a frame, 3000 frames make a minute: with two or more fool snakes the type is
        // random before that and 1 from then on.
        const float minutes = static_cast<float>(m_context->currentFrameIndex) * 0.02f / 60.0f;
        m_aiId = minutes < 1.0f ? random.Range(1, n) : 1;
    }
    // Placed last so that it wins over both choices above.
    if (gm.isUserPlayerBig()) m_aiId = 1;
    m_aiCfg = gm.aiCfg.getAIDataById(m_aiId);
    m_player->SnakeData().HitDistanceForCheckRate = static_cast<float>(m_aiCfg.headDistance);
    TryEatFood();
    m_doNeedTime = random.Range(0.1f, 0.6f);
}

// Pending ends and the current wait stay as they are; the new record's eating times count from the
// next search.
void PCSnakeAI::SetType(int id, const Data::AIData& cfg) {
    m_aiId = id;
    m_aiCfg = cfg;
    if (m_player != nullptr) m_player->SnakeData().HitDistanceForCheckRate = static_cast<float>(cfg.headDistance);
}

// Clearing m_player turns RunTimers and SpeedKey into no-ops. The chase and avoidance flags keep
// their values until Create resets them.
void PCSnakeAI::Release() {
    m_player = nullptr;
    m_speedEnds.Clear();
    m_followEnds.Clear();
    m_latestFollowEnd = -1;
    m_avoidEnd = -1;
}

void PCSnakeAI::EnterFrame(int frameIndex) {
    (void)frameIndex;
    constexpr float dt = 0.02f;
    if (m_followIt && !m_avoidCollision) {
        m_fromLastDoToNowTime += dt;
        if (m_fromLastDoToNowTime > 0.5f) {
            m_fromLastDoToNowTime = 0.0f;
            followUserSnake();
        }
    }
    if (!m_followIt && !m_avoidCollision) {
        m_fromLastDoToNowTime += dt;
        if (m_fromLastDoToNowTime >= m_doNeedTime) {
            m_fromLastDoToNowTime = 0.0f;
            if (TryEatAroundBodyFood()) {
                // Body food gives a fixed wait from the type record, other food a wait drawn
                // between two limits.
                m_doNeedTime = m_aiCfg.eatBodyTime;
            } else {
                TryEatFood();
                m_doNeedTime = m_context->random->Range(m_aiCfg.eatNormalMinTime, m_aiCfg.eatNormalMaxTime);
            }
        }
    }
    // Held at zero during avoidance, so a whole wait passes after it before the snake seeks or
    // re-aims.
    if (m_avoidCollision) m_fromLastDoToNowTime = 0.0f;
}

void PCSnakeAI::MoveTo(Vec2 pos) {
    const Vec2 d = (pos - m_player->Position()).Normalized();
    m_player->setDirection(d);
}

void PCSnakeAI::RandomDirection() {
    Tarn::TarnRandom& random = *m_context->random;
    const float x = random.Range(-1.0f, 1.0f);
    const float y = random.Range(-1.0f, 1.0f);
    m_player->setDirection({x, y});
}

// Aims at food of the head's own region, or at food from anywhere when the region gives id 0. An
// id whose food is not found leaves the direction unchanged.
void PCSnakeAI::TryEatFood() {
    GameManager& gm = m_player->Manager();
    Map::Region* region =
        mapScript != nullptr ? mapScript->getRegionByIndexPosition(m_player->Head()->regionIndexPosition()) : nullptr;
    if (region == nullptr) {
        RandomDirection();
        return;
    }
    const std::uint64_t id = region->getRandomFoodId();
    if (id != 0) {
        if (Entity::Food::NormalFood* food = gm.getFoodByFoodId(id)) MoveTo(food->Position());
        return;
    }
    if (Entity::Food::NormalFood* food = gm.getRandomFood()) MoveTo(food->Position());
}

// Takes the first surrounding region whose body food still exists, without comparing distances.
// True means food was found, even when the roll below decides against the dash.
bool PCSnakeAI::TryEatAroundBodyFood() {
    GameManager& gm = m_player->Manager();
    if (mapScript == nullptr) return false;
    Map::AroundRegions around;
    mapScript->getAroundRegions(m_player->Head()->regionIndexPosition(), around);
    for (Map::Region* region : around) {
        const std::uint64_t id = region->getBodyFoodId();
        if (id == 0) continue;
        Entity::Food::NormalFood* food = gm.getFoodByFoodId(id);
        if (food == nullptr) continue;
        if (m_context->random->Range(1, 100) < 60) SpeedUpTo(food->Position(), m_context->random->Range(0.1f, 0.5f));
        return true;
    }
    return false;
}

void PCSnakeAI::followUserSnake() {
    const Vec2 p = m_player->Manager().getPositionFrontOfUserPlayer();
    // A zero vector stands for no target; the snake then keeps its direction.
    if (!Vec2::IsZero(p)) MoveTo(p);
}

// Ends from earlier calls stay pending, and the first one due stops the chase. Calls for 2 s at
// steps 100 and 150 queue 200 and 250; at step 200 stopFollow runs and removes 250 too.
void PCSnakeAI::setFollowForSecondes(float second) {
    m_followIt = true;
    SpeedKey(6.0f);
    const int step = m_player->Manager().StepCount() + StepsFor(second);
    m_followEnds.Add(step);
    m_latestFollowEnd = step;
}

void PCSnakeAI::stopFollow() {
    m_followIt = false;
    if (m_latestFollowEnd >= 0) m_followEnds.Remove(m_latestFollowEnd);
    m_latestFollowEnd = -1;
    SpeedKey(3.0f);
}

void PCSnakeAI::SpeedUp() {
    SpeedKey(6.0f);
    m_speedEnds.Add(m_player->Manager().StepCount() + StepsFor(2.5f));
}

// The end goes into the same set as those of SpeedUp, so the earliest of several pending ends
// restores speed 3.
void PCSnakeAI::SpeedUpTo(Vec2 pos, float time) {
    MoveTo(pos);
    SpeedKey(6.0f);
    m_speedEnds.Add(m_player->Manager().StepCount() + StepsFor(time));
}

void PCSnakeAI::SetAvoidCollision() {
    m_avoidCollision = true;
    // One end is kept and overwritten, so a repeated call prolongs the phase to 40 steps (0.8 s)
    // from now.
    m_avoidEnd = m_player->Manager().StepCount() + StepsFor(AVOID_COLLISION_MAX_TIME);
}

void PCSnakeAI::RunTimers(int step) {
    if (m_player == nullptr) return;
    while (!m_speedEnds.Empty() && m_speedEnds.Earliest() <= step) {
        m_speedEnds.PopEarliest();
        SpeedKey(3.0f);
    }
    while (!m_followEnds.Empty() && m_followEnds.Earliest() <= step) {
        // Popped before stopFollow, which may remove a further entry; the loop reads the earliest
        // anew each time round.
        const int firing = m_followEnds.Earliest();
        m_followEnds.PopEarliest();
        if (m_latestFollowEnd == firing) m_latestFollowEnd = -1;
        stopFollow();
    }
    if (m_avoidEnd >= 0 && m_avoidEnd <= step) {
        m_avoidEnd = -1;
        m_avoidCollision = false;
        m_player->SnakeData().ReSetHitDistanceForCheck();
    }
}

// True when one unit of travel increases the distance. With the head at (0,0) moving along (1,0),
// a target at (5,0) gives 4 against 5, false; one at (-5,0) gives 6 against 5, true.
bool PCSnakeAI::CurrentDirIsOk(Vec2 target) const {
    const Vec2 head = m_player->Position();
    const Vec2 ahead = head + m_player->MoveDirection().Normalized();
    return Vec2::Distance(ahead, target) > Vec2::Distance(head, target);
}

bool PCSnakeAI::CurrentDirIsOk(const Entity::Snake::SnakeNode* node) const { return CurrentDirIsOk(node->Position()); }

void PCSnakeAI::ReverseDirection(const Entity::Snake::SnakeNode* node) {
    if (node == nullptr) {
        // Without a node: the avoidance phase starts (or goes on) and nothing turns.
        SetAvoidCollision();
        return;
    }
    ReverseDirection(node->Position(), node->Direction());
}

void PCSnakeAI::ReverseDirection(Vec2 nodePos, Vec2 nodeStep) {
    // Read before SetAvoidCollision sets the flag, otherwise the first turn of a phase could not
    // be told from a repeated one.
    const bool was = m_avoidCollision;
    SetAvoidCollision();
    const Vec2 move = m_player->MoveDirection();
    if (CurrentDirIsOk(nodePos)) return;
    // A further turn within the same phase uses a random angle instead of the computed one.
    if (was) {
        const Vec2 turned = Vec2::Rotate(move, static_cast<float>(m_player->Manager().getRandomAngle()));
        m_player->setDirection(turned.Normalized());
        return;
    }
    const float a = Vec2::Angle(move, nodeStep);
    // For angles from 0 to 180 the turn is at least 90 degrees: 30 gives -120, and 150 gives 120.
    const float by = a > 90.0f ? 270.0f - a : -90.0f - a;
    m_player->setDirection(Vec2::Rotate(move, by).Normalized());
}

// A coordinate of -1 means that axis has no border near. When x is given it alone decides, so in a
// corner y is not looked at.
bool PCSnakeAI::CurrentDirLeaveBorder(float x, float y) const {
    const Vec2 p = m_player->Position();
    const Vec2 q = p + m_player->MoveDirection().Normalized();
    if (x > -1.0f) return std::fabs(q.x - x) > std::fabs(p.x - x);
    return y > -1.0f && std::fabs(q.y - y) > std::fabs(p.y - y);
}

// The first call of a phase aims at the map's centre. Later calls leave a snake that is already
// moving away alone, without prolonging the phase, and turn the others by a random angle.
void PCSnakeAI::TurnToCenter(float x, float y) {
    if (m_avoidCollision) {
        if (CurrentDirLeaveBorder(x, y)) return;
        SetAvoidCollision();
        // Stays in force until RunTimers ends the phase and calls ReSetHitDistanceForCheck.
        m_player->SnakeData().ReduceHitDistanceForCheck();
        m_player->setDirection(
            Vec2::Rotate(m_player->MoveDirection(), static_cast<float>(m_player->Manager().getRandomAngle())));
        return;
    }
    SetAvoidCollision();
    const Vec2 size = m_context->mapSize;
    MoveTo({size.x * 0.5f, size.y * 0.5f});
}

}  // namespace Vermio::Game::Player::Component
