// SnakePlayer: one snake in the arena. It owns its chain of nodes (positions in a ring-buffer
// trail, identities in pooled node entities), steers the head toward the wanted direction at
// most 10 degrees per step, moves the chain at its speed, grows from eaten experience, sheds
// nodes while boosting, runs its power-up timers and its invincibility, and turns into food
// when it dies. The game manager creates, steps and releases snakes; a computer snake also
// carries the AI controller (PCSnakeAI) as a component.
//
// Growth is spread over rendered frames (the resize at once, then one node, then four per
// rendered frame). Those growth jobs live in the snake and end with it; TickGrowth runs them
// (the game manager calls it per rendered frame, or per arena step in multiplayer arenas).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "arena/data/ArenaMath.h"
#include "arena/data/GameContext.h"
#include "arena/data/SnakeData.h"
#include "arena/entity/SnakeNode.h"
#include "arena/player/PlayerComponent.h"
#include "arena/player/Trail.h"

namespace Vermio::Game::Map {
class MapScript;
}
namespace Vermio::Game::Entity::Factory {
class EntityObject;
}
namespace Vermio::Game::Entity::Food {
class NormalFood;
}
namespace Vermio::Game::Player {

namespace Component {
class PCSnakeAI;
}

class SnakePlayer {
public:
    // declared: a cap on nodes added per growth job; growth jobs add 1 then 4 per frame instead.
    static constexpr int AddNodesMax = 20;
    static constexpr double m_rotationAngle = 57.29577951308232;

    SnakePlayer();
    ~SnakePlayer();
    SnakePlayer(const SnakePlayer&) = delete;
    SnakePlayer& operator=(const SnakePlayer&) = delete;

    // ---- lifecycle ----------------------------------------------------------------------
    // A life in the game of `context` (the snake reaches its game through it until Release).
    void Create(Data::GameContext& context, std::shared_ptr<Data::PlayerData> data, Vec2 pos);
    void Release();
    bool IsAlive() const { return m_alive; }  // created and not yet released (the container exists)
    void EnterFrame(int frameIndex);

    // ---- input --------------------------------------------------------------------------
    bool InputVKey(int vkey, float arg) { return DoVKey_Move(vkey, arg); }
    bool DoVKey_Move(int vkey, float arg);
    void setDirection(Vec2 dir);
    // Tools and tests: any speed from 0 up (0 stands still). Keys give only the two speeds.
    void SetMoveSpeed(float speed) { m_MoveSpeed = speed >= 0.0f && speed <= 9.0f ? speed : m_MoveSpeed; }
    void RandomDirection();

    // ---- eating, hits, border -----------------------------------------------------------
    void hasEatFood(Entity::Food::NormalFood& food);
    bool TryEatFood(const Entity::Factory::EntityObject& entity) const;
    float getDistance(const Entity::Factory::EntityObject& entity) const;
    bool HitTest(const Entity::Factory::EntityObject& entity, float realDistance, float testDistance) const;
    // The same for a node and for a food item, without asking what the entity is.
    bool HitTestNode(const Entity::Snake::SnakeNode& node, float realDistance, float testDistance) const {
        if ((Invincible() || (node.Data() != nullptr && node.Invincible())) && testDistance < HitDistanceForCheck())
            return false;
        return realDistance < testDistance;
    }
    bool TryEatFood(const Entity::Food::NormalFood& food) const;
    // The largest hit radius of this snake's nodes, and the largest it can reach (view scale 1).
    float MaxHitDistance() const;
    float MaxHitBound() const;
    bool TryHitBound(Data::GameContext& context);
    void Blast();
    Vec2 GetRandomPosition(Vec2 center, int r);

    // ---- growth and shedding ------------------------------------------------------------
    void AddNodes(int cnt, bool isReborn);       // the growth job (spread over rendered frames)
    void AddNodesNoCor(int cnt, bool isReborn);  // the same growth at once
    void SubNodes(int cnt);
    void TickGrowth();  // one rendered frame of every growth job
    int GrowthJobs() const { return static_cast<int>(m_growth.size()); }
    void MoveTo(Vec2 pos, float z);  // the chain shift
    void updateExpToNode();
    void SetBodyVisible(bool value) { m_data->snakeData.bodyVisible = value; }

    // ---- derived values -----------------------------------------------------------------
    Data::GameContext* Context() const { return m_context; }
    GameManager& Manager() const { return m_context->Manager(); }
    Data::PlayerData& Data() const { return *m_data; }
    const std::shared_ptr<Data::PlayerData>& DataShared() const { return m_data; }
    Data::SnakeData& SnakeData() const { return m_data->snakeData; }
    std::uint32_t Id() const { return m_data->id; }
    int TeamId() const { return m_data->teamId; }
    const std::string& getName() const { return m_data->name; }
    int getExp() const { return m_data->snakeData.m_experience; }
    // The head's place, by a direct call (heads do not override it), so that it is inline.
    Vec2 Position() const { return m_head != nullptr ? m_head->SnakeNode::Position() : Vec2{}; }
    float getHeadAngle() const;
    float HitDistance() const { return m_data->snakeData.HeadHitDistance; }
    float HitDistanceForCheck() const { return m_data->snakeData.HitDistanceForCheck; }
    bool Invincible() const { return m_data->snakeData.invincible; }
    void SetInvincible(bool v) { m_data->snakeData.invincible = v; }
    int avoidCollide() const;
    bool isMe() const { return m_data->id == 1; }
    bool isSpeedUp() const { return m_MoveSpeed == 6.0f; }
    float getViewScale() const;
    float magnetCD() const { return m_magnetCD; }
    float magnifierCD() const { return m_magnifierCD; }
    float mulCD() const { return m_mulCD; }
    float speedCD() const { return m_speedUpCD; }
    Vec2 MoveDirection() const { return m_MoveDirection; }
    Vec2 DestMoveDirection() const { return m_DestMoveDirection; }
    Vec2 InputMoveDirection() const { return m_InputMoveDirection; }
    float MoveSpeed() const { return m_MoveSpeed; }
    float SpeedUpTime() const { return m_speedUpTime; }
    int expToNodeValue() const { return expToNode; }
    const char* LogTag() const { return m_logTag; }

    Entity::Snake::SnakeHead* Head() const { return m_head; }
    Entity::Snake::SnakeTail* Tail() const { return m_tail; }
    // Body node of `index` (1..length); the chain in order is Head, Body(1..length), Tail.
    Entity::Snake::SnakeNode* Body(int index) const { return m_body[static_cast<std::size_t>(index)]; }
    // Node at chain position k (0 = head, length + 1 = tail).
    Entity::Snake::SnakeNode* NodeAt(int k) const;
    const Trail& GetTrail() const { return m_trail; }
    // A reader of the trail's cell edges is up to date (Trail::Settle).
    void SettleTrail(unsigned kind) { m_trail.Settle(kind); }
    Component::PCSnakeAI* ai() const { return m_ai; }
    const std::vector<Component::PlayerComponent*>& Components() const { return m_listCompoent; }
    // Calls fn(node) for every key node, head to tail.
    template <typename Fn>
    void ForEachKeyNode(Fn&& fn) const;

    // The region index each node stores, mirrored here so that the upkeep reads it without
    // touching the node objects (SnakeNode::setRegionIndexPosition keeps it current).
    void MirrorRegion(const Entity::Snake::SnakeNode& node, Int2 index) {
        if (node.IsTail()) m_tailBind.region = index;
        else if (NodeBinding* b = MirrorOf(node)) b->region = index;
    }
    void MirrorBindSeq(const Entity::Snake::SnakeNode& node, std::uint64_t seq) {
        if (node.IsTail()) m_tailBind.seq = seq;
        else if (NodeBinding* b = MirrorOf(node)) b->seq = seq;
    }
    // The mirrored binding of the node at chain position k: 0 (in no list) for a node that is no
    // key node.
    std::uint64_t BindSeqAt(int k) const {
        if (k >= m_trail.Count() - 1) return m_tailBind.seq;
        return k % m_mirrorStep == 0 ? m_keyBind[static_cast<std::size_t>(k / m_mirrorStep)].seq : 0;
    }
    // The mirrored region of the key node at chain position k (a node with a binding).
    Int2 RegionAt(int k) const {
        return k >= m_trail.Count() - 1 ? m_tailBind.region
                                        : m_keyBind[static_cast<std::size_t>(k / m_mirrorStep)].region;
    }
    // The region upkeep of every key node (what the node views do once per rendered frame).
    void UpdateKeyRegions(const Map::MapScript& map);
    // One key node of this snake to region `now` (SnakeNode::UpdateRegionTo, once it checked that
    // the node is a key node of a map and not there yet).
    void MoveKeyNodeRegion(Entity::Snake::SnakeNode& node, Int2 now);

    // Reserved for the presentation (the snake's container object).
    void* viewSlot = nullptr;
    // Per-step scratch of the game manager (screen membership marks) and the snake's slot in
    // its per-step tables (given while the snake lives).
    std::uint64_t stepMark = 0;
    int slot = -1;

private:
    friend class Component::PCSnakeAI;
    struct GrowthJob {
        int count = 0;
        int appended = 0;
        bool reborn = false;
        bool firstDone = false;
    };

    struct NodeBinding;
    // The mirror slot of a key node (null for any other node).
    NodeBinding* MirrorOf(const Entity::Snake::SnakeNode& node);
    // The mirror laid out anew from the nodes, for the key-node spacing of now.
    void RebuildKeyMirror();
    // Body nodes that crossed into another region, gathered by the upkeep and moved in one loop.
    struct Crossings {
        static constexpr int SIZE = 64;
        std::array<int, SIZE> at;  // places among the key nodes; only the first `count` are set
        int count = 0;
    };
    void CrossBody(Crossings& crossings);
    void HandleMove();
    Trail::Cells CellsOf(Vec2 pos) const;
    void ResizeStep(int cnt, bool isReborn, bool addToNodesNum);
    void AppendOneNode();
    void releaseOneNode(Entity::Snake::SnakeNode* node);
    void ReleaseChainNode(Entity::Snake::SnakeNode* node, int chainIndex);

    char m_logTag[32] = "SnakePlayer";
    std::shared_ptr<Data::PlayerData> m_data;
    Entity::Snake::SnakeHead* m_head = nullptr;
    Entity::Snake::SnakeTail* m_tail = nullptr;
    std::vector<Entity::Snake::SnakeNode*> m_body;  // [index], slot 0 unused
    // A key node's binding in its region list and its stored region index, side by side and one
    // key node after the other: the touch scan reads both of every node it finds, and in a large
    // arena a table by chain place (one cache line a key node) outgrows the caches.
    struct NodeBinding {
        std::uint64_t seq = 0;
        Int2 region;
    };
    std::vector<NodeBinding> m_keyBind;  // [index / m_mirrorStep] of the key nodes; 0: head
    // The key nodes themselves, laid out as m_keyBind: a crossing finds its node here, among a
    // few cache lines, instead of in m_body (one line for each key node).
    std::vector<Entity::Snake::SnakeNode*> m_keyNodes;
    NodeBinding m_tailBind;
    int m_mirrorStep = 1;  // the key-node spacing m_keyBind is laid out for
    Trail m_trail;
    std::uint64_t m_regionSince = 0;  // the trail's Laid() at the last region upkeep
    int m_regionStep = 0;             // the key-node spacing then (0: no upkeep yet)
    Data::GameContext* m_context = nullptr;
    Map::MapScript* m_mapScript = nullptr;
    float m_speedUpTime = 0.0f;
    int expToNode = 1;
    std::vector<Component::PlayerComponent*> m_listCompoent;
    Component::PCSnakeAI* m_ai = nullptr;
    Vec2 m_angleCS;         // cos and sin of +10 degrees
    // Atan2 of the last moving direction (none yet: NaN, which equals nothing).
    Vec2 m_angleOf{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    float m_angle = 0.0f;
    bool m_vinvin = false;  // the invincibility effect was asked for and not yet released
    float m_magnetCD = 0, m_magnifierCD = 0, m_mulCD = 0, m_speedUpCD = 0;
    Vec2 m_MoveDirection;
    Vec2 m_DestMoveDirection;
    Vec2 m_InputMoveDirection;
    float m_MoveSpeed = 3.0f;
    std::vector<GrowthJob> m_growth;
    bool m_alive = false;
};

// The key-node spacing in use (the skin table guarantees at least 1).
inline int KeyStepOf(const Data::SnakeData& data) { return data.keyStep < 1 ? 1 : data.keyStep; }

inline SnakePlayer::NodeBinding* SnakePlayer::MirrorOf(const Entity::Snake::SnakeNode& node) {
    const int index = node.IsHead() ? 0 : node.Index();
    if (index % m_mirrorStep != 0) return nullptr;
    const auto j = static_cast<std::size_t>(index / m_mirrorStep);
    return j < m_keyBind.size() ? &m_keyBind[j] : nullptr;
}

template <typename Fn>
void SnakePlayer::ForEachKeyNode(Fn&& fn) const {
    if (m_head == nullptr) return;
    fn(static_cast<Entity::Snake::SnakeNode*>(m_head));
    const Data::SnakeData& data = m_data->snakeData;
    const int step = KeyStepOf(data);
    for (int i = step; i <= data.length; i += step) fn(m_body[static_cast<std::size_t>(i)]);
    fn(static_cast<Entity::Snake::SnakeNode*>(m_tail));
}

}  // namespace Vermio::Game::Player
