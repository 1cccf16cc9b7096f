/*
 * Hands out random colours by id, drawn on the first request and repeated from the map afterwards.
 */
#include "arena/data/GameContext.h"

namespace Vermio::Game::Data {

ArenaColor GameContext::GetUniqueColor(int colorId) {
    const auto found = m_mapColor.find(colorId);
    if (found != m_mapColor.end()) return found->second;
    ArenaColor color;
    // In seeded games these draws shift the shared generator's later results.
    color.r = random->Rnd();
    color.g = random->Rnd();
    color.b = random->Rnd();
    color.a = 1.0f;
    m_mapColor.emplace(colorId, color);
    return color;
}

}  // namespace Vermio::Game::Data
