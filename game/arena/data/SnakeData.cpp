/*
 * Derives a snake's hit radii and avoidance radius from skin sizes, view scale and check rate.
 */
#include "arena/data/SnakeData.h"

namespace Vermio::Game::Data {

void SnakeData::setViewScale(float v) {
    m_viewScale = v;
    HeadHitDistance = static_cast<float>(m_cfg.headSize) * v;
    TailHitDistance = static_cast<float>(m_cfg.tailSize) * v;
    BodyHitDistance = static_cast<float>(m_cfg.bodySize) * v;
    // Head size 20 at scale 1.5 and rate 8 gives 240.
    HitDistanceForCheck = static_cast<float>(m_cfg.headSize) * v * HitDistanceForCheckRate;
}

// The radii ignore m_viewScale, so scaling them takes a setViewScale call afterwards.
void SnakeData::setCfg(const SkinData& c) {
    m_cfg = c;
    HeadHitDistance = static_cast<float>(c.headSize);
    TailHitDistance = static_cast<float>(c.tailSize);
    BodyHitDistance = static_cast<float>(c.bodySize);
    HitDistanceForCheck = HitDistanceForCheckRate * static_cast<float>(c.headSize);
    keyStep = c.skeletonToMuscleNodes;
}

void SnakeData::ReduceHitDistanceForCheck() {
    HitDistanceForCheckRate = 3.0f;
    // HeadHitDistance already includes the scale; the stored rate makes a later setViewScale keep
    // the factor 3.
    HitDistanceForCheck = 3.0f * HeadHitDistance;
}

void SnakeData::ReSetHitDistanceForCheck() {
    HitDistanceForCheckRate = 8.0f;
    HitDistanceForCheck = 8.0f * HeadHitDistance;
}

}  // namespace Vermio::Game::Data
