// Region: one cell of the map's 26 x 18 grid. It lists the food items (by kind) and the snake
// key nodes lying in it, so that a snake looks only at the cells around its head.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "arena/data/ArenaMath.h"
#include "arena/entity/SnakeNode.h"

namespace Vermio::Game::Data {
class GameContext;
}
namespace Vermio::Game::Player {
class SnakePlayer;
}

namespace Vermio::Game::Map {

class Region {
public:
    // The ids of one food kind, in binding order, with the items' positions (items never move).
    struct FoodList {
        int type = 0;
        std::vector<std::uint64_t> ids;
        std::vector<Vec2> positions;
    };

    // Lists of a large capacity that the map keeps ready: a kind's list that outgrows its room
    // moves into one instead of growing, so that a big snake dying in a cell allocates nothing.
    using FoodListPool = std::vector<FoodList>;

    void Init(Data::GameContext* context, Int2 index, Int2 size, FoodListPool* foodPool = nullptr);
    // Lists made ready for the food kinds, so that the first item of a kind allocates nothing;
    // a list joins getAllFood() at the first binding of its kind, as before.
    void ReserveFoodKinds();

    void bindFood(int foodtype, std::uint64_t foodId, Vec2 pos = {});  // appends (creating the kind's list)
    void unbindFood(int foodtype, std::uint64_t foodId);               // removes every occurrence
    // Kinds in the order of their first binding; a list stays once created.
    const std::vector<FoodList>& getAllFood() const { return m_mapFood; }
    int getAllFoodNum() const;
    // A random body-food id (never the last of the list); 0 below three items.
    std::uint64_t getBodyFoodId() const;
    // From the first kind with at least five items, a random id (never the last); else 0.
    std::uint64_t getRandomFoodId() const;

    // Key nodes by id, in binding order. The node (when given) is kept beside its id, so that
    // the frame step reaches it and its snake without a registry lookup; the ids stay the list's
    // content.
    //
    // The entries of a living snake's key nodes that the region upkeep and a new key-node spacing
    // make ("owned" entries) are not stored here: each lives in its node's record of the binding
    // (with its snake's slot) and in the snake's mirror, and the region keeps only their counts.
    // The list is put together from the snakes counted here when it is read (the touch scan and
    // the update set need only the snakes' mirrors and the counts), so a crossing writes no entry
    // and no list is compacted for them.
    void bindSnakeNode(std::uint64_t nodeID, Entity::Snake::SnakeNode* node = nullptr);
    // A snake's node that just became a key node, in this region (its stored one): an owned
    // entry when the node has a living snake and no binding, else as bindSnakeNode.
    void BindKeyNode(Entity::Snake::SnakeNode& node);
    // Removes the first occurrence. `seq`, when known, is the binding the entry was made with,
    // and `at` where it stood then (SnakeNode::BindAt): the entry is looked for there, then by
    // binary search (the list is in binding order), without walking the list (ids are unique in
    // a list; a wrong guess falls back to the walk).
    static constexpr std::uint32_t NO_PLACE = ~std::uint32_t{0};
    // A node's record of an owned entry: this flag with its snake's slot in place of the place.
    static constexpr std::uint32_t OWNED = std::uint32_t{1} << 31;
    static bool IsOwned(std::uint32_t at) { return at != NO_PLACE && (at & OWNED) != 0; }
    static int SlotOfOwned(std::uint32_t at) { return static_cast<int>(at & ~OWNED); }
    void unbindSnakeNode(std::uint64_t nodeID, std::uint64_t seq = 0, std::uint32_t at = NO_PLACE);
    // The same for a node object, by its record of the binding. A node that records none has no
    // entry with its object here (every such entry is recorded on its node), so only a list with
    // entries bound by id alone needs the walk for its id.
    void UnbindNode(Entity::Snake::SnakeNode& node);
    // A key node of `owner` (in its slot) crossing from `from` to `to` (null: off the map): the same
    // as binding it to `to` and then unbinding its old binding from `from`. Inline, for the region
    // upkeep. The node's record is kept; the owner's mirror of the binding is the caller's (the
    // returned binding, 0: in no list).
    static std::uint64_t MoveSnakeNode(Region* from, Region* to, Entity::Snake::SnakeNode& node,
                                       Player::SnakePlayer* owner, int slot);
    struct NodeRef {
        std::uint64_t id = 0;
        std::uint64_t seq = 0;  // binding order: the list is in rising order of it
        Entity::Snake::SnakeNode* node = nullptr;
        Player::SnakePlayer* owner = nullptr;
        int slot = -1;  // the snake's slot in the game manager's per-step tables
        bool live = true;
    };
    // fn(const NodeRef&) for every entry, in binding order; a fn that returns bool ends the walk
    // by returning false (and the call then returns false).
    template <typename Fn>
    bool ForEachSnakeNode(Fn&& fn) const {
        const NodeRef* refs = m_nodeRefs.data();
        std::uint32_t from = m_nodeFront, to = m_nodeEnd;
        if (m_ownedNodes > 0) {
            const std::vector<NodeRef>& listed = Listed();
            refs = listed.data();
            from = 0;
            to = static_cast<std::uint32_t>(listed.size());
        }
        for (std::uint32_t i = from; i < to; ++i) {
            const NodeRef& r = refs[i];
            if (!r.live) continue;
            if constexpr (std::is_same_v<decltype(fn(r)), bool>) {
                if (!fn(r)) return false;
            } else {
                fn(r);
            }
        }
        return true;
    }
    std::vector<std::uint64_t> SnakeNodeIds() const;  // a copy, for tools and tests
    int getAllSnakeNodeNum() const { return m_liveNodes; }
    // The distinct slots of the snakes with nodes here, with their node counts (slot -1: nodes
    // bound without their node object).
    struct SlotCount {
        int slot = -1;
        int count = 0;
        int owned = 0;                         // of them owned entries
        Player::SnakePlayer* owner = nullptr;  // the snake of the owned ones
    };
    const std::vector<SlotCount>& SlotCounts() const { return m_slotCounts; }
    // Whether SlotCounts() has the entry of slot -1, without a walk (the touch scan asks it of
    // every region around every head).
    bool HasNodesOfNoSnake() const { return m_nodesOfNoSnake; }

    Int2 getIndexPosition() const { return m_indexPosition; }
    Int2 getSize() const { return m_size; }
    Int2 getAbsPosition() const { return m_absPosition; }
    // The cell's corners as map points (eating asks for them around every head).
    Vec2 BoxMin() const { return m_boxMin; }
    Vec2 BoxMax() const { return m_boxMax; }

private:
    void CompactSnakeNodes();
    // The whole list in binding order: the stored entries and the owned ones, put together
    // again after a change (the scratch list is this region's own; a walk over it ends before
    // the game changes the region, as every reader's does).
    const std::vector<NodeRef>& Listed() const;
    // An owned entry of `owner`'s node, made now / gone (its counts; the record is the caller's).
    std::uint64_t PushOwned(Entity::Snake::SnakeNode& node, Player::SnakePlayer* owner, int slot);
    void DropOwned(int slot);
    // The owned entry a node records, unbound: counts, record and mirror.
    void RemoveOwned(Entity::Snake::SnakeNode& node);
    // unbindSnakeNode's search when no stored entry matched by binding and owned entries are
    // here: the list as read (Listed) is searched instead.
    void UnbindListed(std::uint64_t nodeID, std::uint64_t seq);
    // Appends the entry of a binding made now; `node` gets its record (not its owner's mirror).
    std::uint64_t PushSnakeNode(std::uint64_t nodeID, Entity::Snake::SnakeNode* node, Player::SnakePlayer* owner,
                                int slot);
    // The entry of an unbinding, found: marked dead, counts and the node's binding kept
    // (`rebound`: the node was bound elsewhere just now, its record is the new binding's).
    void RemoveSnakeNodeAt(std::uint32_t at, bool rebound = false);
    // An unbinding by a node object's record (its binding and place, 0: none): a node that
    // records no binding can only have an entry bound by its id alone.
    void UnbindRecorded(std::uint64_t nodeID, std::uint64_t seq, std::uint32_t at) {
        if (seq != 0 || m_nodesOfNoSnake) unbindSnakeNode(nodeID, seq, at);
    }
    // The rare parts of binding and unbinding, out of line.
    std::size_t AddSlotCount(int slot);  // counted; its place
    void DropSlotCount(std::size_t i);
    void MakeRoomForSnakeNode();
    void PushFood(FoodList& list, std::uint64_t foodId, Vec2 pos);
    // The node's record of its binding and its owner's mirror of it, kept in step.
    static void RecordBinding(Entity::Snake::SnakeNode& node, std::uint64_t seq, std::uint32_t at);
    // m_slotCounts.size() when the slot has none. The upkeep goes snake by snake: mostly the
    // slot of the call before.
    std::size_t SlotCountAt(int slot) {
        if (m_lastSlotCount < m_slotCounts.size() && m_slotCounts[m_lastSlotCount].slot == slot) return m_lastSlotCount;
        for (std::size_t i = 0; i < m_slotCounts.size(); ++i) {
            if (m_slotCounts[i].slot == slot) {
                m_lastSlotCount = i;
                return i;
            }
        }
        return m_slotCounts.size();
    }

    std::vector<FoodList> m_mapFood;
    std::vector<FoodList> m_spareFoodLists;
    FoodListPool* m_foodPool = nullptr;
    // An unbound entry only leaves its mark (no move of the entries after it: a snake's nodes
    // leave a region mostly in the order they came in, from the front of the list). The list is
    // [m_nodeFront, m_nodeEnd) of a store of m_nodeRoom entries: the front moves past the dead at
    // the front, the end back past the dead at the end. It is compacted, order kept, to the start
    // of the store once the dead in it outnumber the living, or when it reaches the end of the
    // store with dead entries; it grows only when the living fill the store.
    std::vector<NodeRef> m_nodeRefs;
    std::uint32_t m_nodeFront = 0;
    std::uint32_t m_nodeEnd = 0;
    std::uint32_t m_nodeRoom = 0;
    int m_liveNodes = 0;
    std::vector<SlotCount> m_slotCounts;
    std::size_t m_lastSlotCount = 0;
    bool m_nodesOfNoSnake = false;
    int m_ownedNodes = 0;  // of m_liveNodes, owned entries (not in m_nodeRefs)
    mutable std::vector<NodeRef> m_listed;
    mutable bool m_listedCurrent = false;
    static inline std::uint64_t s_bindSeq = 0;
    Data::GameContext* m_context = nullptr;
    Int2 m_indexPosition;
    Int2 m_size;
    Int2 m_absPosition;
    Vec2 m_boxMin, m_boxMax;
};

inline std::uint64_t Region::PushSnakeNode(std::uint64_t nodeID, Entity::Snake::SnakeNode* node,
                                           Player::SnakePlayer* owner, int slot) {
    if (m_nodeEnd == m_nodeRoom) MakeRoomForSnakeNode();
    const std::uint64_t seq = ++s_bindSeq;
    if (node != nullptr) node->RecordBinding(seq, m_nodeEnd);
    m_nodeRefs[m_nodeEnd++] = {nodeID, seq, node, owner, slot, true};
    ++m_liveNodes;
    m_listedCurrent = false;
    if (m_lastSlotCount < m_slotCounts.size() && m_slotCounts[m_lastSlotCount].slot == slot)
        ++m_slotCounts[m_lastSlotCount].count;
    else AddSlotCount(slot);
    return seq;
}

inline void Region::RemoveSnakeNodeAt(std::uint32_t at, bool rebound) {
    NodeRef& ref = m_nodeRefs[at];
    if (!rebound && ref.node != nullptr && ref.node->BindSeq() == ref.seq)
        RecordBinding(*ref.node, 0, ref.node->BindAt());
    if (const std::size_t i = SlotCountAt(ref.slot); i < m_slotCounts.size() && --m_slotCounts[i].count == 0)
        DropSlotCount(i);
    // A dead entry keeps its node and owner: no reader looks at them.
    ref.live = false;
    --m_liveNodes;
    m_listedCurrent = false;
    // The first and the last entry of a list are live.
    const NodeRef* refs = m_nodeRefs.data();
    if (at == m_nodeFront) {
        std::uint32_t front = at + 1;
        const std::uint32_t end = m_nodeEnd;
        while (front < end && !refs[front].live) ++front;
        if (front == end) m_nodeFront = m_nodeEnd = 0;
        else m_nodeFront = front;
    } else if (at + 1 == m_nodeEnd) {
        std::uint32_t end = at;
        while (!refs[end - 1].live) --end;
        m_nodeEnd = end;
    } else if (static_cast<std::uint32_t>(m_liveNodes) * 2 < m_nodeEnd - m_nodeFront && m_nodeEnd - m_nodeFront >= 32) {
        CompactSnakeNodes();
    }
}

inline std::uint64_t Region::PushOwned(Entity::Snake::SnakeNode& node, Player::SnakePlayer* owner, int slot) {
    const std::uint64_t seq = ++s_bindSeq;
    node.RecordBinding(seq, OWNED | static_cast<std::uint32_t>(slot));
    ++m_liveNodes;
    ++m_ownedNodes;
    m_listedCurrent = false;
    std::size_t i = m_lastSlotCount;
    if (i < m_slotCounts.size() && m_slotCounts[i].slot == slot) ++m_slotCounts[i].count;
    else i = AddSlotCount(slot);
    ++m_slotCounts[i].owned;
    m_slotCounts[i].owner = owner;
    return seq;
}

inline void Region::DropOwned(int slot) {
    --m_liveNodes;
    --m_ownedNodes;
    m_listedCurrent = false;
    if (const std::size_t i = SlotCountAt(slot); i < m_slotCounts.size()) {
        --m_slotCounts[i].owned;
        if (--m_slotCounts[i].count == 0) DropSlotCount(i);
    }
}

inline void Region::UnbindNode(Entity::Snake::SnakeNode& node) {
    if (IsOwned(node.BindAt()) && node.BindSeq() != 0) {
        // Only where the node says it is (an owned entry lies in the region of its node).
        if (node.regionIndexPosition() == m_indexPosition) RemoveOwned(node);
        return;
    }
    UnbindRecorded(node.GlobalId(), node.BindSeq(), node.BindAt());
}

inline std::uint64_t Region::MoveSnakeNode(Region* from, Region* to, Entity::Snake::SnakeNode& node,
                                           Player::SnakePlayer* owner, int slot) {
    const std::uint64_t oldSeq = node.BindSeq();
    const std::uint32_t oldAt = node.BindAt();
    const std::uint64_t id = node.GlobalId();
    if (to != nullptr) {
        if (owner != nullptr && slot >= 0) to->PushOwned(node, owner, slot);
        else to->PushSnakeNode(id, &node, owner, slot);
    }
    if (IsOwned(oldAt) && oldSeq != 0) {
        if (from != nullptr) from->DropOwned(SlotOfOwned(oldAt));
        if (to == nullptr) RecordBinding(node, 0, oldAt);
        return node.BindSeq();
    }
    if (from != nullptr) {
        // Mostly where the node's record says (every entry of the list has a binding of its own,
        // so the binding alone tells); else as any unbinding finds it.
        const std::vector<NodeRef>& refs = from->m_nodeRefs;
        if (oldAt < from->m_nodeEnd && refs[oldAt].seq == oldSeq && refs[oldAt].live)
            from->RemoveSnakeNodeAt(oldAt, to != nullptr);
        else from->UnbindRecorded(id, oldSeq, oldAt);
    }
    return node.BindSeq();
}

}  // namespace Vermio::Game::Map
