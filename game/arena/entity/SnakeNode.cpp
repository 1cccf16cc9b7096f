/*
 * Manages what a snake node holds outside its chain: its view, its registry entry and its region
 * binding. Create prepares a pooled node, and setNewKeyNode adds or removes these three when the
 * key step changes. UpdateRegion follows the node across the grid, and Release drops the view and
 * the pointers. Most other methods read m_data or m_playerData, so they need a node between Create
 * and Release.
 */
#include "arena/entity/SnakeNode.h"

#include <cstdio>

#include "arena/GameManager.h"
#include "arena/map/MapScript.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"

namespace Vermio::Game::Entity::Snake {

namespace {
constexpr const char* LOG_TAG = "SnakeNode";
}

void SnakeNode::Create(int index, Data::PlayerData* playerData, Player::SnakePlayer* owner) {
    GameManager& gm = Context()->Manager();
    m_mapScript = gm.getMap();
    m_playerData = playerData;
    m_owner = owner;
    m_trail = owner != nullptr ? &owner->GetTrail() : nullptr;
    m_index = index;
    m_data = &playerData->snakeData;
    if (owner != nullptr) {
        owner->MirrorRegion(*this, m_indexPosition);  // the index of its last life
        owner->MirrorBindSeq(*this, m_bindSeq);       // 0: a node in the pool is in no list
    }
    // With a key step of 4, indexes 0, 4 and 8 are key nodes. The others stop here, without a new
    // id, registry entry or view.
    isKeyNode = m_index % Player::KeyStepOf(*m_data) == 0;
    if (!isKeyNode) return;
    m_globalId = gm.getNextSnakeNodeID();
    gm.addSnakeNode(this);
    CreateView();
}

void SnakeNode::CreateView() {
    char buffer[48];
    // The path points into this stack buffer, so it is valid only during the call.
    Context()->Manager().Views().CreateView(ResourcePath(buffer, sizeof buffer), FallbackPath(), *this, m_owner);
}

std::string_view SnakeNode::ResourcePath(char* buffer, std::size_t size) const {
    const int skin = m_data != nullptr ? m_data->id : 0;
    int n = 0;
    switch (Kind()) {
        case NodeKind::Head: n = std::snprintf(buffer, size, "snake/head/head%d", skin); break;
        case NodeKind::Tail: n = std::snprintf(buffer, size, "snake/tail/tail%d", skin); break;
        case NodeKind::Body: {
            const int bodyNum = m_data != nullptr && m_data->m_cfg.bodyNum > 0 ? m_data->m_cfg.bodyNum : 1;
            // Numbers the body pictures by key node, not by index: index 12 with step 4 and two
            // pictures gives 3 % 2 = 1. A bodyNum of 0 or less counts as 1, which keeps the
            // remainder defined.
            const int k = (m_index / Player::KeyStepOf(*m_data)) % bodyNum;
            n = std::snprintf(buffer, size, "snake/%d/body%d", skin, k);
            break;
        }
    }
    if (n < 0) return {};
    // snprintf returns the length it wanted, which may exceed the buffer. A cut text holds size -
    // 1 characters, as the terminator takes the last place.
    return {buffer, static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1};
}

std::string_view SnakeNode::FallbackPath() const {
    switch (Kind()) {
        case NodeKind::Head: return "snake/head/head0";
        case NodeKind::Tail: return "snake/tail/tail5";
        default: return "snake/0/node";
    }
}

// A node that stays a key node is still torn down and rebuilt, because its picture depends on the
// step: index 12 is key node 3 at step 4 but 2 at step 6. An id it already holds is kept.
void SnakeNode::setNewKeyNode(Player::SnakePlayer* container) {
    GameManager& gm = Context()->Manager();
    const bool was = isKeyNode;
    isKeyNode = m_index % Player::KeyStepOf(*m_data) == 0;
    if (!was && !isKeyNode) return;
    Map::Region* region = m_mapScript != nullptr ? m_mapScript->getRegionByIndexPosition(m_indexPosition) : nullptr;
    if (was) {
        if (region != nullptr) region->UnbindNode(*this);
        gm.Views().ReleaseView(*this);
        gm.removeSnakeNode(this);
    }
    if (isKeyNode) {
        if (m_globalId == 0) m_globalId = gm.getNextSnakeNodeID();
        char buffer[48];
        gm.Views().CreateView(ResourcePath(buffer, sizeof buffer), FallbackPath(), *this, container);
        gm.addSnakeNode(this);
        if (region != nullptr) region->BindKeyNode(*this);
    }
}

// Registry entry and region binding are not undone here. With the trail gone, the node reports its
// detached values, so Detach has to come earlier if its last place matters.
void SnakeNode::Release() {
    if (isKeyNode && Context() != nullptr) Context()->Manager().Views().ReleaseView(*this);
    m_data = nullptr;
    m_playerData = nullptr;
    m_next = nullptr;
    m_prev = nullptr;
    m_owner = nullptr;
    m_trail = nullptr;
}

void SnakeNode::Detach(Vec2 pos, float heading, Vec2 direction) {
    m_detachedPos = pos;
    m_detachedHeading = heading;
    m_detachedDirection = direction;
    m_trail = nullptr;
}

float SnakeNode::GetHitDistance() const {
    switch (Kind()) {
        case NodeKind::Head: return m_data->HeadHitDistance;
        case NodeKind::Tail: return m_data->TailHitDistance;
        default: return m_data->BodyHitDistance;
    }
}

void SnakeNode::Blast() {
    // Calling an empty std::function would throw.
    if (OnBlast) OnBlast();
}

void SnakeNode::AddOneKillNum() {
    GameManager& gm = Context()->Manager();
    Data::PlayerData& p = *m_playerData;
    const double now = gm.KillClockSeconds();
    // Counts kills in a row: one 4.5 or exactly 5.0 seconds after the last extends the series, one
    // after 5.5 restarts it at 1. lastKillTime must therefore be overwritten afterwards.
    p.killSerial = now - p.lastKillTime <= 5.0 ? p.killSerial + 1 : 1;
    p.lastKillTime = now;
    p.killNum += 1;
    p.killNumThisLife += 1;
    if (p.id == 1) {
        Tarn::Debuger::Log(LOG_TAG, "Self AddOneKillNum id {0}", p.id);
        gm.Services().UpdateTaskKillSnakeInfo(p, gm.isFirstKill());
    }
}

void SnakeNode::UpdateRegion() {
    if (m_mapScript == nullptr || !isKeyNode) return;
    UpdateRegionTo(m_mapScript->getRegionIndexPosition(Position()));
}

// Lists are touched only when a key node really changes region. With an owner the whole move is
// left to it, and the stored index is not written here.
void SnakeNode::UpdateRegionTo(Int2 now) {
    if (m_mapScript == nullptr || !isKeyNode || now == m_indexPosition) return;
    if (m_owner != nullptr) {
        m_owner->MoveKeyNodeRegion(*this, now);
        return;
    }
    Map::Region::MoveSnakeNode(m_mapScript->getRegionByIndexPosition(m_indexPosition),
                               m_mapScript->getRegionByIndexPosition(now), *this, nullptr, -1);
    // Set last, because the old region is looked up through the previous value.
    m_indexPosition = now;
}

void SnakeNode::setRegionIndexPosition(Int2 index) {
    m_indexPosition = index;
    if (m_owner != nullptr) m_owner->MirrorRegion(*this, index);
}

}  // namespace Vermio::Game::Entity::Snake
