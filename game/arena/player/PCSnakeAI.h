// PCSnakeAI: the controller of a computer snake. Like a player it only writes the snake's
// wanted direction and gives speed keys. It seeks food, dashes to body food, chases the user,
// turns away from other snakes and turns back from the border; its type record (AI table)
// sets its reaction times and its readiness to avoid and to attack. Most reactions are decided
// by the arena step and the border test, which call the operations below; EnterFrame only
// times the seeking.
//
// Delayed calls (end of a boost, of a chase, of an avoidance phase) run on the arena's clock:
// they fire at the start of the first arena step at or after their time (StepTimers).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "arena/data/ArenaMath.h"
#include "arena/data/ConfigData.h"
#include "arena/player/PlayerComponent.h"

namespace Vermio::Game::Data {
class GameContext;
}
namespace Vermio::Game::Map {
class MapScript;
}
namespace Vermio::Game::Entity::Snake {
class SnakeNode;
}

namespace Vermio::Game::Player::Component {

// A set of pending fire steps (several delayed calls may wait at once; calls due in the same
// step have the same effect and are kept once). Bounded by the longest delay of the arena.
class StepTimerSet {
public:
    static constexpr int CAPACITY = 512;
    void Clear() { m_count = 0; }
    bool Empty() const { return m_count == 0; }
    int Count() const { return m_count; }
    void Add(int step);
    bool Remove(int step);
    int Earliest() const { return m_count > 0 ? m_steps[0] : -1; }
    void PopEarliest();
    int At(int i) const { return m_steps[static_cast<std::size_t>(i)]; }

private:
    std::array<int, CAPACITY> m_steps{};  // ascending
    int m_count = 0;
};

class PCSnakeAI : public PlayerComponent {
public:
    static constexpr float AVOID_COLLISION_MAX_TIME = 0.8f;
    static constexpr float SIEGE_MAX_TIME = 0.2f;

    // Chooses the type and starts seeking (the snake's data must be set up).
    void Create(SnakePlayer* player);
    void EnterFrame(int frameIndex) override;
    void Release() override;

    void MoveTo(Vec2 pos);
    void RandomDirection();
    void TryEatFood();
    bool TryEatAroundBodyFood();
    void followUserSnake();
    void setFollowForSecondes(float second);
    void stopFollow();
    void SpeedUp();
    void SpeedUpTo(Vec2 pos, float time);
    void SetAvoidCollision();
    bool CurrentDirIsOk(const Entity::Snake::SnakeNode* node) const;
    void ReverseDirection(const Entity::Snake::SnakeNode* node);
    // The same for a node given by its place and last step.
    bool CurrentDirIsOk(Vec2 nodePos) const;
    void ReverseDirection(Vec2 nodePos, Vec2 nodeStep);
    bool CurrentDirLeaveBorder(float x, float y) const;
    void TurnToCenter(float x, float y);

    // Gives the snake another type record (scripted scenes, tests); the avoidance radius
    // follows as at creation.
    void SetType(int id, const Data::AIData& cfg);

    // Fires the delayed calls due at arena step `step` (called at the start of every step).
    void RunTimers(int step);

    SnakePlayer* Player() const { return m_player; }
    const Data::AIData& aiCfg() const { return m_aiCfg; }
    int aiId() const { return m_aiId; }
    bool followIt() const { return m_followIt; }
    bool avoidCollision() const { return m_avoidCollision; }
    float fromLastDoToNowTime() const { return m_fromLastDoToNowTime; }
    float doNeedTime() const { return m_doNeedTime; }
    const StepTimerSet& speedEnds() const { return m_speedEnds; }
    const StepTimerSet& followEnds() const { return m_followEnds; }
    int avoidEnd() const { return m_avoidEnd; }
    bool isSiege() const { return m_isSiege; }

private:
    // Inline: most callers give a constant, which then costs nothing a call.
    static int StepsFor(float seconds) {
        const int steps = static_cast<int>(std::ceil(seconds / 0.02f - 1.0e-4f));
        return std::max(1, steps);
    }
    void SpeedKey(float speed);

    SnakePlayer* m_player = nullptr;
    Data::GameContext* m_context = nullptr;
    Map::MapScript* mapScript = nullptr;
    float m_fromLastDoToNowTime = 0.0f;
    float m_doNeedTime = 0.0f;
    StepTimerSet m_speedEnds;    // speedCor: each sets normal speed when it fires
    StepTimerSet m_followEnds;   // followCor: each ends the chase when it fires
    int m_latestFollowEnd = -1;  // the chase end the handle points at (cancelled by stopFollow)
    int m_avoidEnd = -1;         // avoidCor
    bool m_followIt = false;
    bool m_avoidCollision = false;
    bool m_isSiege = false;
    Data::AIData m_aiCfg;
    int m_aiId = 0;
};

}  // namespace Vermio::Game::Player::Component
