/*
 * Keeps one cell's food and snake key nodes so that binding, unbinding and searching seldom
 * allocate. Food stands in one list per kind, with ids and positions in parallel. Nodes have two
 * forms: stored entries in m_nodeRefs, in rising order of binding number, and owned entries, which
 * are only counted here and recorded on the node. Listed merges the two for readers and caches the
 * result, so a change to either form has to clear m_listedCurrent and adjust the counts per slot.
 */
#include "arena/map/Region.h"

#include <algorithm>

#include "arena/data/GameContext.h"
#include "arena/entity/SnakeNode.h"
#include "arena/map/MapScript.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"

namespace Vermio::Game::Map {

void Region::Init(Data::GameContext* context, Int2 index, Int2 size, FoodListPool* foodPool) {
    m_context = context;
    m_foodPool = foodPool;
    m_indexPosition = index;
    m_size = size;
    // Index (3, 2) with cells of 100 by 80 gives the corner (300, 160) and a box that ends at
    // (400, 240).
    m_absPosition = {index.x * size.x, index.y * size.y};
    m_boxMin = {static_cast<float>(m_absPosition.x), static_cast<float>(m_absPosition.y)};
    m_boxMax = {static_cast<float>(m_absPosition.x + size.x), static_cast<float>(m_absPosition.y + size.y)};
    // Only the region's side is cleared; nodes bound earlier keep their records. m_lastSlotCount
    // needs no reset, as its readers check it against the size and the slot.
    m_mapFood.clear();
    m_nodeFront = m_nodeEnd = 0;
    m_liveNodes = 0;
    m_slotCounts.clear();
    m_nodesOfNoSnake = false;
    m_ownedNodes = 0;
    m_listed.clear();
    m_listedCurrent = false;
    // Room for a crowded cell: the lists grow in a warm arena only past this. A cell of a larger
    // map covers more ground and holds proportionally more nodes.
    const std::size_t scale = MapScript::NormalCellsIn(size);
    // A normal cell, scale 1, gets 192 places and a cell twice as large 256. The store is filled
    // to that size at once because PushSnakeNode writes by index and does not append.
    m_nodeRoom = static_cast<std::uint32_t>(64 * scale + 128);
    m_nodeRefs.assign(m_nodeRoom, NodeRef{});
    m_slotCounts.reserve(16 + 4 * scale);
}

void Region::bindSnakeNode(std::uint64_t nodeID, Entity::Snake::SnakeNode* node) {
    Player::SnakePlayer* owner = node != nullptr ? node->Owner() : nullptr;
    const std::uint64_t seq = PushSnakeNode(nodeID, node, owner, owner != nullptr ? owner->slot : -1);
    // PushSnakeNode writes the node's own record but not the snake's mirror, which must hold the
    // same number.
    if (owner != nullptr) owner->MirrorBindSeq(*node, seq);
}

// An owned entry is found again through its snake's slot and its node's region index. A node
// without a snake, with a negative slot or with another region's index could not be found that
// way, so it gets a stored entry.
void Region::BindKeyNode(Entity::Snake::SnakeNode& node) {
    Player::SnakePlayer* owner = node.Owner();
    // A node that records a binding keeps it: the new one is stored, as any second binding.
    if (owner == nullptr || owner->slot < 0 || node.BindSeq() != 0 || node.regionIndexPosition() != m_indexPosition) {
        bindSnakeNode(node.GlobalId(), &node);
        return;
    }
    owner->MirrorBindSeq(node, PushOwned(node, owner, owner->slot));
}

void Region::RemoveOwned(Entity::Snake::SnakeNode& node) {
    DropOwned(SlotOfOwned(node.BindAt()));
    // Number 0 means unbound. The old place may stay in the record, since it counts only together
    // with a number.
    RecordBinding(node, 0, node.BindAt());
}

// Returns the region's scratch list, which the next call after a change rebuilds, so a caller must
// be done with it before binding or unbinding here.
const std::vector<Region::NodeRef>& Region::Listed() const {
    if (m_listedCurrent) return m_listed;
    m_listed.clear();
    for (std::uint32_t i = m_nodeFront; i < m_nodeEnd; ++i)
        if (m_nodeRefs[i].live) m_listed.push_back(m_nodeRefs[i]);
    for (const SlotCount& c : m_slotCounts) {
        if (c.owned == 0 || c.owner == nullptr) continue;
        const std::uint32_t at = OWNED | static_cast<std::uint32_t>(c.slot);
        // All owned nodes of one snake carry the same place value, whichever region they lie in,
        // so the region index has to tell which belong to this cell.
        c.owner->ForEachKeyNode([&](Entity::Snake::SnakeNode* n) {
            if (n->BindAt() == at && n->BindSeq() != 0 && n->regionIndexPosition() == m_indexPosition)
                m_listed.push_back({n->GlobalId(), n->BindSeq(), n, c.owner, c.slot, true});
        });
    }
    // Binding order is the order of the bindings' numbers, which are unique.
    std::sort(m_listed.begin(), m_listed.end(), [](const NodeRef& a, const NodeRef& b) { return a.seq < b.seq; });
    // A difference means that a node's record and this region's counts have drifted apart. The
    // list is still returned as found.
    if (static_cast<int>(m_listed.size()) != m_liveNodes)
        Tarn::Debuger::LogError("Region", "({0}, {1}) lists {2} key nodes of {3}", m_indexPosition.x, m_indexPosition.y,
                                m_listed.size(), m_liveNodes);
    m_listedCurrent = true;
    return m_listed;
}

std::size_t Region::AddSlotCount(int slot) {
    if (const std::size_t at = SlotCountAt(slot); at < m_slotCounts.size()) {
        ++m_slotCounts[at].count;
        return at;
    }
    // The new entry's index is remembered before the push, so the next call for the same slot
    // finds it without a walk.
    m_lastSlotCount = m_slotCounts.size();
    m_slotCounts.push_back({slot, 1, 0, nullptr});
    if (slot < 0) m_nodesOfNoSnake = true;
    return m_lastSlotCount;
}

// The last entry fills the gap, so the order of m_slotCounts changes and an index held across this
// call may name another slot. The flag is updated first, while the entry still shows its slot.
void Region::DropSlotCount(std::size_t i) {
    if (m_slotCounts[i].slot < 0) m_nodesOfNoSnake = false;
    m_slotCounts[i] = m_slotCounts.back();
    m_slotCounts.pop_back();
}

void Region::MakeRoomForSnakeNode() {
    // Room from the dead before growing: a warm arena allocates nothing, and the store grows only
    // when the living fill it, as the list did when every unbinding erased at once.
    if (static_cast<std::uint32_t>(m_liveNodes) < m_nodeEnd) {
        // m_liveNodes includes owned entries, so a value below m_nodeEnd proves that some stored
        // place is free. With the end at 192 and 150 living, 20 of them owned, 130 entries stay
        // and 62 places open up.
        CompactSnakeNodes();
        return;
    }
    // The minimum of 16 also serves a region whose store is still empty, where doubling 0 would
    // give no room.
    m_nodeRoom = std::max<std::uint32_t>(16, m_nodeRoom * 2);
    m_nodeRefs.resize(m_nodeRoom);
}

void Region::RecordBinding(Entity::Snake::SnakeNode& node, std::uint64_t seq, std::uint32_t at) {
    node.RecordBinding(seq, at);
    if (Player::SnakePlayer* owner = node.Owner()) owner->MirrorBindSeq(node, seq);
}

std::vector<std::uint64_t> Region::SnakeNodeIds() const {
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(m_liveNodes));
    ForEachSnakeNode([&](const NodeRef& r) { ids.push_back(r.id); });
    return ids;
}

void Region::CompactSnakeNodes() {
    std::uint32_t kept = 0;
    for (std::uint32_t i = m_nodeFront; i < m_nodeEnd; ++i) {
        if (!m_nodeRefs[i].live) continue;
        if (i != kept) {
            // Living entries at 2, 5 and 6 move to 0, 1 and 2. The target is never ahead of the
            // source, so no unread entry is overwritten.
            NodeRef& ref = m_nodeRefs[kept] = m_nodeRefs[i];
            // A node bound again since then records a newer number, and its record must not be
            // pointed back here. The number itself stays, so the snake's mirror needs no change.
            if (ref.node != nullptr && ref.node->BindSeq() == ref.seq) ref.node->RecordBinding(ref.seq, kept);
        }
        ++kept;
    }
    m_nodeFront = 0;
    m_nodeEnd = kept;
}

void Region::ReserveFoodKinds() {
    m_mapFood.reserve(8);
    m_spareFoodLists.resize(7);
    for (FoodList& list : m_spareFoodLists) {
        // A big snake dying here leaves a hundred items or more in one cell.
        list.ids.reserve(256);
        list.positions.reserve(256);
    }
}

void Region::bindFood(int foodtype, std::uint64_t foodId, Vec2 pos) {
    for (FoodList& list : m_mapFood) {
        if (list.type == foodtype) {
            PushFood(list, foodId, pos);
            return;
        }
    }
    if (!m_spareFoodLists.empty()) {
        // Moving the spare list keeps its reserved room. Spares are not refilled; once they run
        // out, a new kind starts with an empty list.
        m_mapFood.push_back(std::move(m_spareFoodLists.back()));
        m_spareFoodLists.pop_back();
        m_mapFood.back().type = foodtype;
    } else {
        m_mapFood.push_back(FoodList{foodtype, {}, {}});
    }
    PushFood(m_mapFood.back(), foodId, pos);
}

void Region::PushFood(FoodList& list, std::uint64_t foodId, Vec2 pos) {
    const bool full = list.ids.size() == list.ids.capacity() || list.positions.size() == list.positions.capacity();
    // The pooled list must have room for one more item than this one holds. A full list of 256
    // moves into one of 1024, but a list that has filled 1024 places finds no gain in another of
    // that size and grows by itself.
    if (full && m_foodPool != nullptr && !m_foodPool->empty() && m_foodPool->back().ids.capacity() > list.ids.size() &&
        m_foodPool->back().positions.capacity() > list.positions.size()) {
        FoodList& big = m_foodPool->back();
        big.type = list.type;
        big.ids.assign(list.ids.begin(), list.ids.end());
        big.positions.assign(list.positions.begin(), list.positions.end());
        // The type was copied beforehand because the whole list is replaced here. The pool gives
        // up its entry only afterwards, as big refers to it.
        list = std::move(big);
        m_foodPool->pop_back();
    }
    list.ids.push_back(foodId);
    list.positions.push_back(pos);
}

void Region::unbindFood(int foodtype, std::uint64_t foodId) {
    for (FoodList& list : m_mapFood) {
        if (list.type != foodtype) continue;
        // The items before the first occurrence stay where they are.
        std::size_t kept =
            static_cast<std::size_t>(std::find(list.ids.begin(), list.ids.end(), foodId) - list.ids.begin());
        // Ids and positions move together so that an index keeps naming the same item: removing 7
        // from 7, 9, 7, 8 leaves 9, 8. If the id is absent, kept equals the size and nothing
        // changes.
        for (std::size_t i = kept; i < list.ids.size(); ++i) {
            if (list.ids[i] == foodId) continue;
            list.ids[kept] = list.ids[i];
            list.positions[kept] = list.positions[i];
            ++kept;
        }
        list.ids.resize(kept);
        list.positions.resize(kept);
        return;
    }
}

int Region::getAllFoodNum() const {
    std::size_t total = 0;
    for (const FoodList& list : m_mapFood) total += list.ids.size();
    return static_cast<int>(total);
}

std::uint64_t Region::getBodyFoodId() const {
    for (const FoodList& list : m_mapFood) {
        if (list.type != 1) continue;
        const int count = static_cast<int>(list.ids.size());
        if (count < 3) return 0;
        const int i = m_context->random->Range(0, count - 1);
        // The clamp keeps the index inside the list whatever the generator returns.
        return list.ids[static_cast<std::size_t>(std::clamp(i, 0, count - 1))];
    }
    return 0;
}

std::uint64_t Region::getRandomFoodId() const {
    for (const FoodList& list : m_mapFood) {
        const int count = static_cast<int>(list.ids.size());
        // A kind with too few items is passed over, not taken as the answer, so a later kind can
        // still supply the id.
        if (count < 5) continue;
        const int i = m_context->random->Range(0, count - 1);
        return list.ids[static_cast<std::size_t>(std::clamp(i, 0, count - 1))];
    }
    return 0;
}

// Tries the recorded place, then the binding number, then the id alone. An id that is not found
// leaves the region unchanged.
void Region::unbindSnakeNode(std::uint64_t nodeID, std::uint64_t seq, std::uint32_t at) {
    const auto first = m_nodeRefs.begin() + m_nodeFront;
    const auto last = m_nodeRefs.begin() + m_nodeEnd;
    auto found = last;
    if (seq != 0 && at >= m_nodeFront && at < m_nodeEnd) {
        NodeRef& ref = m_nodeRefs[at];
        // The place may have been reused or compacted since it was recorded, so number, life and
        // id must all agree.
        if (ref.seq == seq && ref.live && ref.id == nodeID) found = m_nodeRefs.begin() + at;
    }
    if (seq != 0 && found == last) {
        // Dead entries keep their numbers, so the range stays sorted and can be searched by
        // halves.
        const auto ref =
            std::lower_bound(first, last, seq, [](const NodeRef& r, std::uint64_t s) { return r.seq < s; });
        if (ref != last && ref->seq == seq && ref->live && ref->id == nodeID) found = ref;
    }
    if (found == last && m_ownedNodes > 0) {
        // The first occurrence of an id may be an owned entry, which a walk over the store would
        // miss.
        UnbindListed(nodeID, seq);
        return;
    }
    if (found == last) found = std::find_if(first, last, [&](const NodeRef& r) { return r.live && r.id == nodeID; });
    if (found != last) RemoveSnakeNodeAt(static_cast<std::uint32_t>(found - m_nodeRefs.begin()));
}

void Region::UnbindListed(std::uint64_t nodeID, std::uint64_t seq) {
    // An owned entry by its binding, else the first occurrence of the id in the whole list.
    const std::vector<NodeRef>& listed = Listed();
    auto found = listed.end();
    if (seq != 0) {
        const auto ref = std::lower_bound(listed.begin(), listed.end(), seq,
                                          [](const NodeRef& r, std::uint64_t s) { return r.seq < s; });
        if (ref != listed.end() && ref->seq == seq && ref->id == nodeID) found = ref;
    }
    if (found == listed.end())
        found = std::find_if(listed.begin(), listed.end(), [&](const NodeRef& r) { return r.id == nodeID; });
    if (found == listed.end()) return;
    // The entry is owned only if the node still records this very binding with the owned flag;
    // then counts, record and mirror are cleared together.
    if (found->node != nullptr && found->node->BindSeq() == found->seq && IsOwned(found->node->BindAt())) {
        RemoveOwned(*found->node);
        return;
    }
    // A place in the merged list is not a place in the store, so the entry is looked up again by
    // its number. It was copied from there, so the search lands on it.
    const auto stored = std::lower_bound(m_nodeRefs.begin() + m_nodeFront, m_nodeRefs.begin() + m_nodeEnd, found->seq,
                                         [](const NodeRef& r, std::uint64_t s) { return r.seq < s; });
    RemoveSnakeNodeAt(static_cast<std::uint32_t>(stored - m_nodeRefs.begin()));
}

}  // namespace Vermio::Game::Map
