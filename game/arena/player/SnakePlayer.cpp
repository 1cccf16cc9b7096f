/*
 * Runs one snake: its chain of head, body nodes and tail, its steering, eating, growth and
 * shedding, and its removal. Positions live in m_trail, indexed by place in the chain, so moving
 * means shifting the trail and not touching the nodes. Input and the AI write
 * m_InputMoveDirection, which HandleMove turns into motion within EnterFrame. Growth is queued by
 * AddNodes and carried out by TickGrowth, while UpdateKeyRegions brings the region lists up to
 * date with the trail. The chain links, m_body, the trail, the length and the key node mirror must
 * change together.
 */
#include "arena/player/SnakePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arena/GameManager.h"
#include "arena/NodeGrid.h"
#include "arena/data/Constants.h"
#include "arena/data/GameContext.h"
#include "arena/entity/EntityFactory.h"
#include "arena/entity/NormalFood.h"
#include "arena/map/MapScript.h"
#include "arena/player/PCSnakeAI.h"

namespace Vermio::Game::Player {

using Entity::Food::NormalFood;
using Entity::Snake::SnakeHead;
using Entity::Snake::SnakeNode;
using Entity::Snake::SnakeTail;

// The cosine and sine of 10 degrees are stored once for HandleMove, which negates the sine to turn
// the other way.
SnakePlayer::SnakePlayer() {
    // Room for a large snake, so that growth in a warm arena does not allocate.
    m_body.reserve(2048);
    m_keyBind.reserve(2048);
    m_keyNodes.reserve(2048);
    m_trail.Reserve(2048);
    m_growth.reserve(64);
    m_listCompoent.reserve(2);
    m_angleCS = {ArenaMath::Cosf(10.0f * ArenaMath::DEG_TO_RAD_F), ArenaMath::Sinf(10.0f * ArenaMath::DEG_TO_RAD_F)};
}

SnakePlayer::~SnakePlayer() = default;

// Maps a place in the chain to its node. With length 3, place 0 is the head, 1 to 3 are body nodes
// and 4 or more gives the tail.
SnakeNode* SnakePlayer::NodeAt(int k) const {
    if (k <= 0) return m_head;
    if (k > m_data->snakeData.length) return m_tail;
    return m_body[static_cast<std::size_t>(k)];
}

float SnakePlayer::getHeadAngle() const { return m_head != nullptr ? m_head->Heading() : 0.0f; }

// A snake without a controller answers 0.
int SnakePlayer::avoidCollide() const { return m_ai != nullptr ? m_ai->aiCfg().avoidCollide : 0; }

// Stays at 0.4 up to 500 nodes, then grows evenly to 1.0 at 3000: 1750 nodes give 1250 * 0.6 /
// 2500 + 0.4 = 0.7.
float SnakePlayer::getViewScale() const {
    const int n = m_data->snakeData.nodesNum;
    if (n <= 500) return 0.4f;
    return std::min(1.0f, static_cast<float>(n - 500) * 0.6f / 2500.0f + 0.4f);
}

// ---- lifecycle ----------------------------------------------------------------------------------

void SnakePlayer::Create(Data::GameContext& context, std::shared_ptr<Data::PlayerData> data, Vec2 pos) {
    // Builds the chain first as a bare head and tail, then adds body nodes, then attaches the AI,
    // which needs a finished head to look for food.
    GameManager& gm = context.Manager();
    std::snprintf(m_logTag, sizeof m_logTag, "SnakePlayer[%u]", data->id);
    m_data = std::move(data);
    m_context = &context;
    m_alive = true;
    // A pooled snake starts like a new one.
    m_speedUpTime = 0.0f;
    m_magnetCD = m_magnifierCD = m_mulCD = m_speedUpCD = 0.0f;
    m_MoveDirection = m_DestMoveDirection = m_InputMoveDirection = Vec2{};
    m_MoveSpeed = 3.0f;
    m_growth.clear();
    m_listCompoent.clear();
    m_ai = nullptr;
    m_vinvin = false;
    stepMark = 0;
    gm.Views().CreateSnakeContainer(*this);

    Data::SnakeData& sd = m_data->snakeData;
    m_head = gm.Factory().InstanceEntity<SnakeHead>();
    m_tail = gm.Factory().InstanceEntity<SnakeTail>();
    // Must be set before the trail is reset, because CellsOf reads the map to find the region of
    // the starting point.
    m_mapScript = gm.getMap();
    m_trail.Reset(pos, m_head->Heading(), m_head->Direction(), CellsOf(pos));
    // Entry 0 stays null, which makes a body node's index in m_body equal to its place in the
    // chain.
    m_body.assign(1, nullptr);
    m_keyBind.assign(1, NodeBinding{});
    // Mirror slot 0 belongs to the head; further slots are added as key nodes are appended.
    m_keyNodes.assign(1, m_head);
    m_mirrorStep = KeyStepOf(m_data->snakeData);
    m_tailBind.seq = 0;
    m_regionStep = 0;  // the first upkeep looks at every node
    sd.length = 0;
    m_head->Create(0, m_data.get(), this);
    m_tail->Create(0, m_data.get(), this);
    // AppendOneNode inserts in front of the tail through m_tail->Prev(), so this link must exist
    // before any growth.
    m_head->SetNext(m_tail);
    m_head->SetPrev(nullptr);
    m_tail->SetPrev(m_head);
    m_tail->SetNextNULL();

    sd.setSpeedUp(false);
    // A snake made at 5000 exp or more keeps the rate of the last band (it never grows anyway,
    // but shedding below 5000 must not divide by a rate it never had).
    expToNode = Constants::stopGrowUp / Constants::expToNodesChangePerExp;
    updateExpToNode();
    // Above 1000 experience a known node count is restored as it is, and the reborn flag keeps
    // ResizeStep from adding it a second time. Otherwise the count restarts at zero and one node
    // is made per point of experience.
    if (sd.m_experience > 1000 && sd.nodesNum > 0) {
        AddNodes(sd.nodesNum, true);
    } else {
        sd.nodesNum = 0;
        // While loading, the whole chain is appended at once; otherwise it grows over several
        // calls of TickGrowth.
        if (Constants::loadingInit) AddNodesNoCor(sd.m_experience, false);
        else AddNodes(sd.m_experience, false);
    }
    if (m_data->ai > 0) {
        m_ai = gm.TakeAI();
        m_listCompoent.push_back(m_ai);
        m_ai->Create(this);
    }
    m_mapScript = gm.getMap();
    sd.invincible = true;
    gm.Views().CreateInvincible(*this);
    // Remembers that the invincibility view exists, so that either EnterFrame or Release removes
    // it, but not both.
    m_vinvin = true;
    sd.invincibleSeconds = Data::SnakeData::INVINCIBLETIME;
    // Runs after the AI is attached and so replaces the direction that its Create may have
    // written.
    RandomDirection();
}

// The node is given its place, heading and direction from the trail before it goes back to the
// factory.
void SnakePlayer::ReleaseChainNode(SnakeNode* node, int chainIndex) {
    node->Detach(m_trail.Position(chainIndex), m_trail.Heading(chainIndex), m_trail.Direction(chainIndex));
    Manager().Factory().ReleaseEntity(node);
}

// Takes the snake apart in an order that keeps what later steps read: NodeAt needs the length and
// m_body during the walk, so the tables are emptied after it and the context is dropped last.
void SnakePlayer::Release() {
    GameManager& gm = Manager();
    if (m_vinvin) {
        gm.Views().ReleaseInvincible(*this);
        m_vinvin = false;
    }
    // The components let go of this snake before the controller is returned to the manager for
    // another one.
    for (Component::PlayerComponent* c : m_listCompoent) c->Release();
    m_listCompoent.clear();
    if (m_ai != nullptr) gm.ReturnAI(m_ai);
    m_ai = nullptr;
    m_growth.clear();
    if (m_head != nullptr) {
        Map::MapScript* map = gm.getMap();
        const int count = m_trail.Count();
        for (int k = 0; k < count; ++k) {
            SnakeNode* node = NodeAt(k);
            // Only key nodes are entered in the region lists, so only they are taken out here.
            if (node->IsKeyNode()) {
                gm.removeSnakeNode(node);
                if (map != nullptr)
                    if (Map::Region* r = map->getRegionByIndexPosition(node->regionIndexPosition()))
                        r->UnbindNode(*node);
            }
            ReleaseChainNode(node, k);
        }
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_body.assign(1, nullptr);
    m_keyBind.assign(1, NodeBinding{});
    m_keyNodes.assign(1, nullptr);
    m_tailBind.seq = 0;
    m_alive = false;
    gm.Views().DestroySnakeContainer(*this);
    m_context = nullptr;
}

// ---- input ----------------------------------------------------------------------------------------

bool SnakePlayer::DoVKey_Move(int vkey, float arg) {
    // Keys come from peers and scripts too: the speed is one of the two speeds (any other value
    // would move the chain arg times in one step), a direction component lies in [-1, 1] and a
    // NaN changes nothing. An ignored key is still a steering key.
    switch (vkey) {
        case Data::GameVKey::SpeedUp:
            // Both speeds are exact as floats, so comparing directly is sound; a NaN differs from
            // both and is ignored too.
            if (arg != 3.0f && arg != 6.0f) return true;
            m_MoveSpeed = arg;
            m_data->snakeData.setSpeedUp(arg == 6.0f);
            return true;
        case Data::GameVKey::MoveY:
            // The NaN test has to come first, since std::clamp would pass a NaN through.
            if (!std::isnan(arg)) m_InputMoveDirection.y = std::clamp(arg, -1.0f, 1.0f);
            return true;
        case Data::GameVKey::MoveX:
            if (!std::isnan(arg)) m_InputMoveDirection.x = std::clamp(arg, -1.0f, 1.0f);
            return true;
        default: return false;
    }
}

// Stores the vector as given, without clamping or normalizing. A zero vector does not stop the
// snake, because HandleMove then keeps the last wanted direction.
void SnakePlayer::setDirection(Vec2 dir) {
    m_InputMoveDirection.x = dir.x;
    m_InputMoveDirection.y = dir.y;
}

void SnakePlayer::RandomDirection() {
    Tarn::TarnRandom& random = *m_context->random;
    m_InputMoveDirection.x = random.Range(-1.0f, 1.0f);
    m_InputMoveDirection.y = random.Range(-1.0f, 1.0f);
}

// ---- frame step --------------------------------------------------------------------------------------

void SnakePlayer::EnterFrame(int frameIndex) {
    constexpr float dt = Constants::STEP_TIME;
    // Power-up timers: true when the timer ran out in this step.
    const auto countDown = [](float& cd) {
        // A timer that is not running reports false, so the end is reported once, in the step that
        // brings it to zero.
        if (cd <= 0) return false;
        cd -= dt;
        if (cd > 0) return false;
        cd = 0.0f;
        return true;
    };
    countDown(m_magnetCD);
    if (countDown(m_magnifierCD)) Manager().PlayerMagnifierEnd();
    countDown(m_mulCD);
    countDown(m_speedUpCD);

    // Runs before HandleMove, so a direction or speed chosen by the AI takes effect in this same
    // step.
    for (std::size_t i = 0; i < m_listCompoent.size(); ++i) m_listCompoent[i]->EnterFrame(frameIndex);

    HandleMove();

    Data::SnakeData& sd = m_data->snakeData;
    if (sd.invincible) {
        sd.invincibleSeconds -= dt;
        // The small margin absorbs rounding from the repeated subtraction, which could otherwise
        // leave a tiny rest and cost one more step.
        if (sd.invincibleSeconds < 0.001f) {
            sd.invincible = false;
            if (m_vinvin) {
                Manager().Views().ReleaseInvincible(*this);
                m_vinvin = false;
            }
        }
    }
}

// Turns towards the wanted direction, charges for the boost, applies the speed-up item and then
// moves. The speed is settled before the move, so a boost that can no longer be paid for ends in
// this step.
void SnakePlayer::HandleMove() {
    constexpr float dt = Constants::STEP_TIME;
    // Steering: at most 10 degrees per step, snapping once within 10 degrees.
    if (!Vec2::IsZero(m_InputMoveDirection)) m_DestMoveDirection = m_InputMoveDirection;
    if (!Vec2::Approximately(m_DestMoveDirection, m_MoveDirection)) {
        // A snake that has no direction yet takes the wanted one whole.
        if (Vec2::IsZero(m_MoveDirection)) {
            m_MoveDirection = m_DestMoveDirection;
        } else {
            // Measured before the turn, so the snap below looks at the angle at the start of the
            // step. A 35 degree turn goes to 25, 15 and 5 degrees left and snaps in the fourth
            // step.
            const float a = Vec2::Angle(m_MoveDirection, m_DestMoveDirection);
            const float c = Vec2::Cross(m_MoveDirection, m_DestMoveDirection);
            // The sign of the cross product picks the side to turn to. At zero both directions lie
            // on one line, there is no side, and the wanted direction is taken directly.
            if (c > 0) m_MoveDirection = Vec2::Rotate(m_MoveDirection, m_angleCS.x, m_angleCS.y);
            else if (c < 0) m_MoveDirection = Vec2::Rotate(m_MoveDirection, m_angleCS.x, -m_angleCS.y);
            else m_MoveDirection = m_DestMoveDirection;
            if (a <= 10.0f) m_MoveDirection = m_DestMoveDirection;
        }
    }
    // Boost cost.
    Data::SnakeData& sd = m_data->snakeData;
    if (m_MoveSpeed == 6.0f) {
        // At or below the minimum experience the boost is cancelled and the time towards the next
        // charge is forgotten.
        if (sd.m_experience <= Constants::MIN_EXP_FOR_SPEEDUP) {
            m_MoveSpeed = 3.0f;
            m_speedUpTime = 0.0f;
            sd.setSpeedUp(false);
        } else {
            m_speedUpTime += dt;
            // Each full 1.5 s costs one experience point and some nodes. The rest of the time is
            // carried over, so the cost does not drift with the step length.
            while (m_speedUpTime >= 1.5f) {
                sd.m_experience -= 1;
                SubNodes(sd.FastCostNodePerSeconde);
                m_speedUpTime -= 1.5f;
            }
        }
    }
    // The speed-up item raises the speed (it stays raised until the next speed key).
    if (m_speedUpCD > 0) {
        // The raised speeds 4 and 9 match neither test, so the item does not raise them again in
        // the next step.
        if (m_MoveSpeed == 3.0f) m_MoveSpeed = 4.0f;
        else if (m_MoveSpeed == 6.0f) m_MoveSpeed = 9.0f;
    }
    // Moving: the chain shifts one unit per sub-step.
    if (!Vec2::IsZero(m_MoveDirection)) {
        const Vec2 n = m_MoveDirection.Normalized();
        // The direction's angle is kept for the steps that go on straight (most of them).
        if (!(n.x == m_angleOf.x && n.y == m_angleOf.y)) {
            // The cached angle belongs to exactly this normalized direction; the two must be
            // stored together.
            m_angleOf = n;
            m_angle = ArenaMath::Atan2f(n.y, n.x);
        }
        const float heading = static_cast<float>(static_cast<double>(m_angle) * m_rotationAngle) - 90.0f;
        if (m_MoveSpeed > 0) {
            // Speed 6 makes six shifts of one unit, each starting from the head's new place, and
            // all of them share one direction and heading.
            for (int i = 0; static_cast<float>(i) < m_MoveSpeed; ++i) MoveTo(m_trail.Position(0) + n, heading);
        }
    }
}

void SnakePlayer::MoveTo(Vec2 pos, float z) { m_trail.Shift(pos, z, CellsOf(pos)); }

// Works out the region and grid cell once, when a point is laid down, so that UpdateKeyRegions can
// compare stored cells. Without a map the region keeps its default.
Trail::Cells SnakePlayer::CellsOf(Vec2 pos) const {
    Trail::Cells cells;
    if (m_mapScript != nullptr) cells.region = m_mapScript->getRegionIndexPosition(pos);
    cells.grid = NodeGrid::CellOf(pos, m_context->nodeGridSize);
    return cells;
}

// ---- eating, hits, border -------------------------------------------------------------------------

void SnakePlayer::hasEatFood(NormalFood& food) {
    GameManager& gm = Manager();
    Data::SnakeData& sd = m_data->snakeData;
    int e = food.Experience();
    // Applied before the switch starts any timer, so a TYPE_MUL_FOOD item does not multiply its
    // own experience unless the effect was already running. The fraction is cut off.
    if (m_mulCD > 0) e = static_cast<int>(static_cast<float>(e) * Constants::MUL_RATE);
    sd.m_experience += e;
    // The total and the balance not yet turned into nodes are kept apart: growth uses up the
    // balance and leaves the total alone.
    sd.ExperienceNotToNodes += e;
    switch (food.Type()) {
        case NormalFood::TYPE_MAGNET_FOOD:
            m_magnetCD = sd.MAGNET_CD_SECOND;
            if (isMe()) gm.isPlayerMagnet(m_magnetCD);
            break;
        case NormalFood::TYPE_MAGNIFIER_FOOD:
            // Unlike the other timers, this one is started for the user's own snake only.
            if (isMe()) {
                m_magnifierCD = sd.MAGNIFIER_CD_SECOND;
                gm.isPlayerMagnifier(m_magnifierCD);
            }
            break;
        case NormalFood::TYPE_MUL_FOOD:
            m_mulCD = sd.MUL_CD_SECOND;
            if (isMe()) gm.isPlayerMulFood(m_mulCD);
            break;
        case NormalFood::TYPE_SPEEDUP_FOOD:
            m_speedUpCD = sd.SPEEDUP_CD_SECOND;
            if (isMe()) gm.isPlayerSpeedFood(m_speedUpCD);
            break;
        case NormalFood::TYPE_COIN_FOOD:
            if (isMe()) gm.Services().AddUserCoins(Constants::COINS_ONE_ADD);
            break;
        default: break;
    }
    // The balance must exceed the rate, not just reach it. At a rate of 3 a balance of 3 gives
    // nothing, while 7 gives two nodes and leaves 1. From stopGrowUp on the balance is no longer
    // spent.
    if (sd.ExperienceNotToNodes > expToNode && sd.m_experience < Constants::stopGrowUp) {
        const int cnt = sd.ExperienceNotToNodes / expToNode;
        sd.ExperienceNotToNodes = sd.ExperienceNotToNodes % expToNode;
        AddNodes(cnt, false);
    }
}

float SnakePlayer::getDistance(const Entity::Factory::EntityObject& entity) const {
    return Vec2::Distance(Position(), entity.Position());
}

// The reach is 4 times HeadHitDistance, doubled under the magnet: a distance of 5 reaches 20, or
// 40 with the magnet.
bool SnakePlayer::TryEatFood(const Entity::Factory::EntityObject& entity) const {
    const float radius =
        m_magnetCD > 0 ? 8.0f * m_data->snakeData.HeadHitDistance : 4.0f * m_data->snakeData.HeadHitDistance;
    return HitTest(entity, getDistance(entity), radius);
}

// Must use the same radius as the overload above; knowing the type, it skips the dynamic_cast in
// HitTest.
bool SnakePlayer::TryEatFood(const NormalFood& food) const {
    const float radius =
        m_magnetCD > 0 ? 8.0f * m_data->snakeData.HeadHitDistance : 4.0f * m_data->snakeData.HeadHitDistance;
    return Vec2::Distance(Position(), food.Position()) < radius;
}

// Snake nodes have a test of their own, found by their dynamic type; anything else is hit when
// strictly closer than testDistance.
bool SnakePlayer::HitTest(const Entity::Factory::EntityObject& entity, float realDistance, float testDistance) const {
    if (const auto* node = dynamic_cast<const SnakeNode*>(&entity))
        return HitTestNode(*node, realDistance, testDistance);
    return realDistance < testDistance;
}

// The largest of the three hit distances and the three part sizes, as one bound for the whole
// snake.
float SnakePlayer::MaxHitBound() const {
    const Data::SkinData& c = m_data->snakeData.m_cfg;
    return std::max(MaxHitDistance(), static_cast<float>(std::max(c.headSize, std::max(c.bodySize, c.tailSize))));
}

float SnakePlayer::MaxHitDistance() const {
    const Data::SnakeData& d = m_data->snakeData;
    return std::max(d.HeadHitDistance, std::max(d.BodyHitDistance, d.TailHitDistance));
}

// First lets the AI turn back near a border, also while invincible, then blasts a snake that has
// left the map. Returns true only in that last case.
bool SnakePlayer::TryHitBound(Data::GameContext& context) {
    const Vec2 p = Position();
    const Vec2 size = context.mapSize;
    if (m_data->ai > 0 && m_ai != nullptr) {
        const float border = static_cast<float>(Constants::borderHitDistance);
        // The value -1 means no border near on this axis, since 0 is itself a border. On a map
        // 1000 wide with a border distance of 50, x = 970 gives 1000 and x = 20 gives 0.
        float tx = -1.0f;
        float ty = -1.0f;
        if (p.x > size.x - border) tx = size.x;
        else if (p.x < border) tx = 0.0f;
        if (p.y > size.y - border) ty = size.y;
        else if (p.y < border) ty = 0.0f;
        if (tx != -1.0f || ty != -1.0f) m_ai->TurnToCenter(tx, ty);
    }
    if (Invincible()) return false;
    // The lower edges belong to the map and the upper ones do not, so x equal to size.x is already
    // outside.
    if (p.x >= 0.0f && p.x < size.x && p.y >= 0.0f && p.y < size.y) return false;
    Blast();
    return true;
}

// Shifts x and y separately by whole numbers, so the result lies in a square around the centre; it
// is not held inside the map.
Vec2 SnakePlayer::GetRandomPosition(Vec2 center, int r) {
    Tarn::TarnRandom& random = *m_context->random;
    const int dx = random.Range(-r, r);
    const int dy = random.Range(-r, r);
    return {center.x + static_cast<float>(dx), center.y + static_cast<float>(dy)};
}

// Drops one body food near each key node. The chain itself stays until Release, and a snake
// without a head is skipped.
void SnakePlayer::Blast() {
    if (m_head == nullptr) return;
    GameManager& gm = Manager();
    ForEachKeyNode([&](SnakeNode* node) {
        // The place is read before the node's own Blast runs.
        const Vec2 p = GetRandomPosition(node->Position(), 20);
        node->Blast();
        gm.AddSnakeBodyFood(p, m_data->teamId);
    });
}

// ---- growth and shedding ------------------------------------------------------------------------------

void SnakePlayer::updateExpToNode() {
    const int exp = m_data->snakeData.m_experience;
    if (exp <= Constants::stopGrowUp - 1) expToNode = exp / Constants::expToNodesChangePerExp + 1;
}

// Books the new nodes, then derives the view scale and from it the spacing of the key nodes. Only
// a changed spacing causes the costly part, in which the nodes and the mirror are set up again.
void SnakePlayer::ResizeStep(int cnt, bool isReborn, bool addToNodesNum) {
    Data::SnakeData& sd = m_data->snakeData;
    if (addToNodesNum && !isReborn) sd.nodesNum += cnt;
    sd.setViewScale(getViewScale());
    // At least 1, because the spacing is used as a divisor; the line below also keeps the upper
    // limit from falling under the lower one.
    const int lo = std::max(1, sd.m_cfg.skeletonToMuscleNodes);
    const int hi = std::max(lo, sd.m_cfg.skeletonToMuscleNodesMax);
    // The spacing grows with the scale: a base of 4 gives 4 at scale 0.4 and 10 at scale 1.0,
    // before the limits are applied.
    int keyStep = static_cast<int>(sd.m_viewScale / 0.4f * static_cast<float>(sd.m_cfg.skeletonToMuscleNodes));
    keyStep = std::min(std::max(keyStep, lo), hi);
    if (keyStep == sd.keyStep) return;
    // Stored before the calls below, since RebuildKeyMirror asks KeyStepOf for the spacing in this
    // data.
    sd.keyStep = keyStep;
    Manager().OnKeyNodesChanged(*this);
    for (int k = 1; k < m_trail.Count(); ++k) NodeAt(k)->setNewKeyNode(this);
    RebuildKeyMirror();
}

// Slot j mirrors the node at place j * step, with the head in slot 0. Length 10 and step 4 give 10
// / 4 + 1 = 3 slots, for places 0, 4 and 8. The tail has no slot here and uses m_tailBind.
void SnakePlayer::RebuildKeyMirror() {
    const Data::SnakeData& data = m_data->snakeData;
    m_mirrorStep = KeyStepOf(data);
    m_keyBind.resize(static_cast<std::size_t>(data.length / m_mirrorStep) + 1);
    m_keyNodes.resize(m_keyBind.size());
    for (std::size_t j = 0; j < m_keyBind.size(); ++j) {
        SnakeNode* node = j == 0 ? m_head : m_body[j * static_cast<std::size_t>(m_mirrorStep)];
        m_keyBind[j] = {node->BindSeq(), node->regionIndexPosition()};
        m_keyNodes[j] = node;
    }
}

void SnakePlayer::AppendOneNode() {
    Data::SnakeData& sd = m_data->snakeData;
    // The new node and the tail both go onto the place of the node before the tail.
    m_trail.InsertBeforeTail();
    sd.length += 1;
    SnakeNode* node = Manager().Factory().InstanceEntity<SnakeNode>();
    m_body.push_back(node);
    // Every m_mirrorStep-th body node is a key node and needs a slot; with a step of 4 these are
    // places 4, 8, 12 and so on.
    if (sd.length % m_mirrorStep == 0) {
        m_keyBind.push_back(NodeBinding{});
        m_keyNodes.push_back(node);
    }
    node->Create(sd.length, m_data.get(), this);
    // Links the node between the former last node and the tail, which is the head itself when the
    // body was empty.
    SnakeNode* before = m_tail->Prev();
    before->SetNext(node);
    node->SetPrev(before);
    node->SetNext(m_tail);
    m_tail->SetPrev(node);
}

// Appends all nodes in this call, where AddNodes spreads them out.
void SnakePlayer::AddNodesNoCor(int cnt, bool isReborn) {
    if (!m_alive) return;
    ResizeStep(cnt, isReborn, true);
    for (int i = 0; i < cnt && m_alive; ++i) AppendOneNode();
}

// The count goes into nodesNum at once while the nodes follow later, so nodesNum can be ahead of
// the chain's real length until the job is done.
void SnakePlayer::AddNodes(int cnt, bool isReborn) {
    if (!m_alive) return;
    ResizeStep(cnt, isReborn, true);
    m_growth.push_back(GrowthJob{cnt, 0, isReborn, false});
}

void SnakePlayer::TickGrowth() {
    // Jobs started during this tick wait for the next one.
    const std::size_t jobs = m_growth.size();
    for (std::size_t j = 0; j < jobs && m_alive; ++j) {
        GrowthJob& job = m_growth[j];
        // A job adds one node in its first tick and up to four in later ones: ten nodes arrive as
        // 1, 4, 4 and 1.
        const int batch = job.firstDone ? 4 : 1;
        job.firstDone = true;
        for (int i = 0; i < batch && job.appended < job.count && m_alive; ++i) {
            AppendOneNode();
            ++job.appended;
        }
    }
    // Finished jobs are erased after the loop so that its indexes stay valid; a job for no nodes
    // goes after its first tick.
    std::erase_if(m_growth, [](const GrowthJob& job) { return job.firstDone && job.appended >= job.count; });
}

namespace {

// A key node's move from its stored region to `now` (SnakeNode::UpdateRegionTo), inline in the
// upkeep's loop: the lists, the node's record and its owner's mirror slots of it, all in step.
inline void CrossRegion(SnakeNode& node, Int2 now, Int2& region, std::uint64_t& seq, SnakePlayer* owner) {
    // Without a map, for a node that is no key node, or when the region is unchanged, region and
    // seq keep their values.
    Map::MapScript* map = node.RegionMap();
    if (map == nullptr || !node.IsKeyNode() || now == node.regionIndexPosition()) return;
    seq = Map::Region::MoveSnakeNode(map->getRegionByIndexPosition(node.regionIndexPosition()),
                                     map->getRegionByIndexPosition(now), node, owner, owner->slot);
    node.RecordRegion(now);
    region = now;
}

}  // namespace

// Finds the mirror slots that belong to the node and passes them to CrossRegion. A node without a
// slot gets the two local dummies, so the move works the same and the extra results are lost.
void SnakePlayer::MoveKeyNodeRegion(SnakeNode& node, Int2 now) {
    Int2 unusedRegion;
    std::uint64_t unusedSeq = 0;
    Int2* region = &unusedRegion;
    std::uint64_t* seq = &unusedSeq;
    if (node.IsTail()) {
        region = &m_tailBind.region;
        seq = &m_tailBind.seq;
    } else if (NodeBinding* b = MirrorOf(node)) {
        region = &b->region;
        seq = &b->seq;
    }
    CrossRegion(node, now, *region, *seq, this);
}

void SnakePlayer::UpdateKeyRegions(const Map::MapScript& map) {
    if (m_head == nullptr) return;
    // The region of a node's point was worked out when the point was laid down (with the same
    // map): only a node whose point lies in another region than the stored one needs its node.
    // Since the last upkeep a body node can have changed region only where its trail crossed a
    // region boundary (or where growth and shedding rewrote the tail end); a new spacing makes
    // other nodes key nodes, so then every one is looked at.
    (void)map;
    const Data::SnakeData& data = m_data->snakeData;
    const int step = KeyStepOf(data);
    // The head is compared directly in each upkeep; the gathering below covers body places only.
    if (const Int2 now = m_trail.CellsAt(0).region; now != m_keyBind[0].region)
        CrossRegion(*m_head, now, m_keyBind[0].region, m_keyBind[0].seq, this);
    // The nodes that crossed are gathered first and moved in one loop, head to tail as before.
    Crossings crossings;
    // j: the node's place among the key nodes (k = j * step).
    const auto gather = [&](int k, int j) {
        if (m_trail.CellsAt(k).region == m_keyBind[static_cast<std::size_t>(j)].region) return;
        // A full buffer is emptied at once and then used again, so any number of crossings fits
        // and the order from head to tail is kept.
        if (crossings.count == Crossings::SIZE) CrossBody(crossings);
        crossings.at[static_cast<std::size_t>(crossings.count++)] = j;
    };
    // On the first upkeep m_regionStep is 0, which equals no spacing, so the full walk runs then
    // as well.
    if (m_regionStep != step) {
        for (int j = 1, k = step; k <= data.length; ++j, k += step) gather(k, j);
    } else {
        m_trail.ForEachMovedKeyNode(m_regionSince, Trail::REGION_EDGE, step, gather);
    }
    CrossBody(crossings);
    // The tail sits at the last place whatever the spacing is, and therefore has its own
    // comparison and its own binding.
    if (const Int2 now = m_trail.CellsAt(m_trail.Count() - 1).region; now != m_tailBind.region)
        CrossRegion(*m_tail, now, m_tailBind.region, m_tailBind.seq, this);
    // Marks how far the trail was when this upkeep ended; the next one asks only for boundary
    // crossings since then.
    m_regionSince = m_trail.Laid();
    m_regionStep = step;
    m_trail.Settle(Trail::REGION_EDGE);
}

// Moves the gathered nodes and empties the buffer. A slot number is turned back into a chain place
// with m_mirrorStep, which must equal the spacing used when gathering.
void SnakePlayer::CrossBody(Crossings& crossings) {
    // The tables' bases once: the crossings' stores could otherwise alias them.
    SnakeNode* const* nodes = m_keyNodes.data();
    NodeBinding* binds = m_keyBind.data();
    const int step = m_mirrorStep;
    for (int n = 0; n < crossings.count; ++n) {
        const auto j = static_cast<std::size_t>(crossings.at[static_cast<std::size_t>(n)]);
        NodeBinding& b = binds[j];
        CrossRegion(*nodes[j], m_trail.CellsAt(static_cast<int>(j) * step).region, b.region, b.seq, this);
    }
    crossings.count = 0;
}

// The caller must already have unlinked the node and called Detach. The region binding is undone
// before the factory takes the node back.
void SnakePlayer::releaseOneNode(SnakeNode* node) {
    GameManager& gm = Manager();
    gm.removeSnakeNode(node);
    if (node->IsKeyNode())
        if (Map::MapScript* map = gm.getMap())
            if (Map::Region* r = map->getRegionByIndexPosition(node->regionIndexPosition())) r->UnbindNode(*node);
    gm.Factory().ReleaseEntity(node);
}

// Sheds nodes from the tail end, leaving one food in the place of each, and stops when no body
// node is left.
void SnakePlayer::SubNodes(int cnt) {
    GameManager& gm = Manager();
    Data::SnakeData& sd = m_data->snakeData;
    sd.nodesNum -= cnt;
    for (int i = 0; i < cnt && sd.length > 0; ++i) {
        const int index = sd.length;
        SnakeNode* node = m_body[static_cast<std::size_t>(index)];
        // Copied now, because RemoveBeforeTail takes this place out of the trail while the node
        // and the food still need it.
        const Vec2 place = m_trail.Position(index);
        const float heading = m_trail.Heading(index);
        const Vec2 direction = m_trail.Direction(index);
        sd.length -= 1;
        SnakeNode* before = node->Prev();
        m_tail->SetPrev(before);
        before->SetNext(m_tail);
        m_trail.RemoveBeforeTail();
        m_body.pop_back();
        // Undoes the slot added by AppendOneNode. With a step of 4, dropping place 8 leaves length
        // 7 and 7 / 4 + 1 = 2 slots.
        if (index % m_mirrorStep == 0) {
            m_keyBind.pop_back();
            m_keyNodes.pop_back();
        }
        node->Detach(place, heading, direction);
        gm.AddNormalFood(place, m_data->teamId);
        releaseOneNode(node);
    }
    // A count of 0 adds nothing but recomputes scale and spacing for the shorter snake. It waits
    // until after the loop, which relies on m_mirrorStep staying the same.
    ResizeStep(0, false, false);
}

}  // namespace Vermio::Game::Player
