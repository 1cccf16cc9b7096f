// Snake body nodes. A snake is a chain of nodes: a head, a run of body nodes and a tail, one
// arena unit apart. Only every keyStep-th node (and head and tail) is a key node: drawn,
// touchable, registered in the game manager's node registry and in the region grid. The other
// nodes are bare points of the trail.
//
// A node's position, heading and last step live in its snake's trail (a ring buffer, see
// player/Trail.h); the node object carries its identity: index, key-node state, global id,
// region binding, links and view. Nodes are pooled entities: a node taken from the pool keeps
// its region index and global id from its previous life until they are set again.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "arena/data/ArenaMath.h"
#include "arena/data/SnakeData.h"
#include "arena/entity/EntityObject.h"
#include "arena/player/Trail.h"

namespace Vermio::Game::Player {
class SnakePlayer;
}  // namespace Vermio::Game::Player

namespace Vermio::Game::Map {
class MapScript;
}

namespace Vermio::Game::Entity::Snake {

enum class NodeKind : std::uint8_t { Body, Head, Tail };

class SnakeNode : public Factory::EntityObject {
public:
    SnakeNode() = default;
    static constexpr std::string_view RECYCLE_TYPE = "Vermio.Game.Entity.Snake.SnakeNode";
    std::string_view GetRecycleType() const override { return RECYCLE_TYPE; }

    // Sets up a node taken from the factory: owner data, index, key-node state; a key node
    // gets a global id, a registry entry and its view (parent: the owner's container).
    void Create(int index, Data::PlayerData* playerData, Player::SnakePlayer* owner);
    // Re-decides the key-node state after the snake's keyStep changed.
    void setNewKeyNode(Player::SnakePlayer* container);
    void Release() override;

    // Position, heading and last step, read from the owner's trail (or, once the node has
    // left its chain, the values it had then).
    // Inline: the arena asks for the places of heads and key nodes many times a step.
    Vec2 Position() const override { return m_trail != nullptr ? m_trail->Position(ChainIndex()) : m_detachedPos; }
    float Heading() const { return m_trail != nullptr ? m_trail->Heading(ChainIndex()) : m_detachedHeading; }
    Vec2 Direction() const { return m_trail != nullptr ? m_trail->Direction(ChainIndex()) : m_detachedDirection; }

    // Chain links (positions are the trail's; see SnakePlayer).
    SnakeNode* Next() const { return m_next; }
    SnakeNode* getNext() const { return m_next; }
    SnakeNode* Prev() const { return m_prev; }
    void SetNext(SnakeNode* node) { m_next = node; }
    void SetPrev(SnakeNode* node) { m_prev = node; }
    void SetNextNULL() { m_next = nullptr; }

    NodeKind Kind() const { return m_kind; }
    bool IsHead() const { return Kind() == NodeKind::Head; }
    bool IsTail() const { return Kind() == NodeKind::Tail; }
    // Head radius for a head, tail radius for a tail, body radius for any other node.
    float GetHitDistance() const;

    void Blast();          // invokes OnBlast when set
    void AddOneKillNum();  // credits a kill to the node's owner

    // The owner's data.
    Data::SnakeData* Data() const { return m_data; }
    Data::PlayerData* PlayerData() const { return m_playerData; }
    Player::SnakePlayer* Owner() const { return m_owner; }
    int Index() const { return m_index; }
    std::uint64_t GlobalId() const { return m_globalId; }
    bool IsKeyNode() const { return isKeyNode; }
    Int2 regionIndexPosition() const { return m_indexPosition; }
    void setRegionIndexPosition(Int2 index);
    bool isSpeedUp() const { return m_data->m_isSpeedUp; }
    const std::string& getName() const { return m_playerData->name; }
    bool isAI() const { return m_playerData->ai != 0; }
    bool Invincible() const { return m_data->invincible; }
    void SetInvincible(bool value) { m_data->invincible = value; }
    int getExp() const { return m_data->m_experience; }
    std::uint32_t getSnakeId() const { return m_playerData->id; }
    int getSnakeSkinId() const { return m_data->id; }
    int getKillNum() const { return m_playerData->killNum; }
    int getKillNumThisLift() const { return m_playerData->killNumThisLife; }
    int TeamId() const { return m_playerData->teamId; }

    // Region upkeep (done once per rendered frame, or per step in multiplayer arenas): binds
    // the node to the region of its current position when that differs from its stored one.
    void UpdateRegion();
    // The same, given the region of the node's point (its trail's cell of it).
    void UpdateRegionTo(Int2 now);

    // The binding of this node in its region's list (0: in none) and the entry's place in the
    // list, so that the unbinding finds it at once; the region sets both.
    std::uint64_t BindSeq() const { return m_bindSeq; }
    std::uint32_t BindAt() const { return m_bindAt; }
    // The region's record; the region also keeps the owner's mirror of the binding in step.
    void RecordBinding(std::uint64_t seq, std::uint32_t at) {
        m_bindSeq = seq;
        m_bindAt = at;
    }
    // The upkeep's record of the node's region, without the owner's mirror (the upkeep writes it
    // itself), and the map the node is kept in.
    void RecordRegion(Int2 index) { m_indexPosition = index; }
    Map::MapScript* RegionMap() const { return m_mapScript; }

    // Leaves the chain: from now on the node reports these values (its last ones).
    void Detach(Vec2 pos, float heading, Vec2 direction);

protected:
    explicit SnakeNode(NodeKind kind) : m_kind(kind) {}
    void CreateView();
    // Resource paths of this node's view ("snake/head/head3" ...), written into `buffer`.
    std::string_view ResourcePath(char* buffer, std::size_t size) const;
    std::string_view FallbackPath() const;

private:
    int ChainIndex() const {
        switch (Kind()) {
            case NodeKind::Head: return 0;
            case NodeKind::Tail: return m_trail->Count() - 1;
            default: return m_index;
        }
    }

    // What a region crossing reads and writes first, together: at scale the crossing nodes'
    // objects are mostly out of the caches, and each cache line of them is a trip to memory.
    NodeKind m_kind = NodeKind::Body;
    bool isKeyNode = false;  // NOLINT(readability-identifier-naming): the name the design gives it
    int m_index = 0;
    std::uint64_t m_globalId = 0;
    Int2 m_indexPosition;
    std::uint32_t m_bindAt = 0;
    std::uint64_t m_bindSeq = 0;
    Map::MapScript* m_mapScript = nullptr;
    Data::SnakeData* m_data = nullptr;
    Data::PlayerData* m_playerData = nullptr;
    Player::SnakePlayer* m_owner = nullptr;
    const Player::Trail* m_trail = nullptr;
    SnakeNode* m_next = nullptr;
    SnakeNode* m_prev = nullptr;
    // Values while not in a chain (pooled, or released): a pooled head starts its next life
    // with the heading and last step it had.
    Vec2 m_detachedPos;
    float m_detachedHeading = 0.0f;
    Vec2 m_detachedDirection;

public:
    std::function<void()> OnBlast;
};

class SnakeHead : public SnakeNode {
public:
    static constexpr std::string_view RECYCLE_TYPE = "Vermio.Game.Entity.Snake.SnakeHead";
    SnakeHead() : SnakeNode(NodeKind::Head) {}
    std::string_view GetRecycleType() const override { return RECYCLE_TYPE; }
};

class SnakeTail : public SnakeNode {
public:
    static constexpr std::string_view RECYCLE_TYPE = "Vermio.Game.Entity.Snake.SnakeTail";
    SnakeTail() : SnakeNode(NodeKind::Tail) {}
    std::string_view GetRecycleType() const override { return RECYCLE_TYPE; }
};

}  // namespace Vermio::Game::Entity::Snake
