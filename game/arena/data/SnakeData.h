// SnakeData: configuration and live state of one snake, shared by the snake, its nodes and
// its views. PlayerData: one per player, registered before the snake and kept across rebirths.
#pragma once

#include <cstdint>
#include <string>

#include "arena/data/ConfigData.h"

namespace Vermio::Game::Data {

class SnakeData {
public:
    static constexpr float INVINCIBLETIME = 2.0f;

    int id = 0;  // skin id
    std::string name;
    int size = 32;  // declared: the skin's picture size; views take their sizes from the skin table
    int keyStep = 0;
    int length = 0;  // body nodes between head and tail
    float m_viewScale = 1.0f;
    bool bodyVisible = true;
    int minExperience = 30;  // declared: SNAKE_MIN_NODES; boosting stops at MIN_EXP_FOR_SPEEDUP instead
    bool invincible = true;
    float invincibleSeconds = 2.0f;
    int m_experience = 62;
    int FastCostNodePerSeconde = 1;
    int ExperienceNotToNodes = 0;
    SkinData m_cfg;
    int nodesNum = 0;
    float HeadHitDistance = 0;
    float TailHitDistance = 0;
    float BodyHitDistance = 0;
    float HitDistanceForCheck = 0;
    float HitDistanceForCheckRate = 8.0f;
    bool m_isSpeedUp = false;
    float MAGNET_CD_SECOND = 10.0f;
    float MAGNIFIER_CD_SECOND = 10.0f;
    float MUL_CD_SECOND = 10.0f;
    float SPEEDUP_CD_SECOND = 10.0f;

    float viewScale() const { return m_viewScale; }
    void setViewScale(float v);  // stores v and scales the hit radii
    const SkinData& cfg() const { return m_cfg; }
    void setCfg(const SkinData& c);    // hit radii at scale 1, keyStep from the skin
    void ReduceHitDistanceForCheck();  // avoidance radius 3 head radii
    void ReSetHitDistanceForCheck();   // avoidance radius 8 head radii

    int Experience() const { return m_experience; }
    void setExperience(int e) { m_experience = e; }
    bool isSpeedUp() const { return m_isSpeedUp; }
    void setSpeedUp(bool v) { m_isSpeedUp = v; }
};

class PlayerData {
public:
    std::uint32_t id = 0;      // 1: the local human; computer snakes from 100 upward
    std::uint32_t userId = 0;  // not read by the arena
    std::string name;
    SnakeData snakeData;
    int teamId = 0;  // colour number of the food this snake drops
    int score = 0;   // not read by the arena
    int ai = 0;      // > 0: computer snake
    int killNum = 0;
    int killSerial = 0;
    double lastKillTime = 0;
    int killNumThisLife = 0;
    int coinNum = 0;
    int adCount = 0;
};

}  // namespace Vermio::Game::Data
