// The arena frame step (EnterFrame) and the rendered-frame parts (RenderFrame).
//
// The order of everything below, and of the random draws in it, is part of the multiplayer
// contract: two devices stay in step only while they make the same draws in the same order.
#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/entity/EntityFactory.h"
#include "arena/entity/NormalFood.h"
#include "arena/entity/SnakeNode.h"
#include "arena/player/PCSnakeAI.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"

namespace Vermio::Game {

using Entity::Food::NormalFood;
using Entity::Snake::SnakeNode;
using Player::SnakePlayer;
using Player::Component::PCSnakeAI;

namespace {

// A pre-test that never drops a point that Vec2::Distance(a, b) <= limit would keep (the margin
// covers the rounding of the squares). LimitSquare gives the bound once for many points.
inline float LimitSquare(float limit) { return limit * limit * 1.0001f + 1e-3f; }
inline bool BeyondSquared(Vec2 a, Vec2 b, float limitSquare) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy > limitSquare;
}
inline bool Beyond(Vec2 a, Vec2 b, float limit) { return BeyondSquared(a, b, LimitSquare(limit)); }

// The first of places[i..count) that BeyondSquared keeps (count: none). A large map's regions
// hold many items, most of them out of a head's reach: four places at a time first, with the
// same operations on each place as BeyondSquared (so the same results, bit for bit).
inline std::size_t FirstWithin(Vec2 head, const Vec2* places, std::size_t i, std::size_t count, float limitSquare) {
#if defined(__SSE2__)
    static_assert(sizeof(Vec2) == 2 * sizeof(float));
    const __m128 h = _mm_setr_ps(head.x, head.y, head.x, head.y);
    const __m128 limit = _mm_set1_ps(limitSquare);
    for (; i + 4 <= count; i += 4) {
        const float* p = &places[i].x;
        const __m128 d01 = _mm_sub_ps(h, _mm_loadu_ps(p));  // dx0 dy0 dx1 dy1
        const __m128 d23 = _mm_sub_ps(h, _mm_loadu_ps(p + 4));
        const __m128 s01 = _mm_mul_ps(d01, d01);
        const __m128 s23 = _mm_mul_ps(d23, d23);
        const __m128 xx = _mm_shuffle_ps(s01, s23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 yy = _mm_shuffle_ps(s01, s23, _MM_SHUFFLE(3, 1, 3, 1));
        if (_mm_movemask_ps(_mm_cmpgt_ps(_mm_add_ps(xx, yy), limit)) != 0xF) break;
    }
#endif
    while (i < count && BeyondSquared(head, places[i], limitSquare)) ++i;
    return i;
}

// The point of an axis-aligned box nearest to p (p itself inside).
inline Vec2 ClosestInBox(Vec2 p, Vec2 min, Vec2 max) {
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

// Distance from p to an axis-aligned box (0 inside; the bounds may be infinite). Never more than
// the distance to any point of the box. (The touch scan's corner cells; measured a little
// cheaper there than Beyond of ClosestInBox.)
float DistanceToBox(Vec2 p, Vec2 min, Vec2 max) {
    const float dx = p.x < min.x ? min.x - p.x : (p.x > max.x ? p.x - max.x : 0.0f);
    const float dy = p.y < min.y ? min.y - p.y : (p.y > max.y ? p.y - max.y : 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void GameManager::EnterFrame(int frameIndex) {
    // Only while a game runs; the context takes the frame index (or the next one).
    if (!m_isRunning) return;
    m_views->BeforeStep();
    m_context->currentFrameIndex = frameIndex >= 0 ? frameIndex : m_context->currentFrameIndex + 1;
    ++m_stepCount;
    // Reuse: entities and snakes released in earlier steps go back to their pools.
    m_factory.ClearReleasedObjects();
    m_snakes.Recycle();
    // Delayed calls due by now (AI boost, chase and avoidance ends; multiplayer eaten items).
    RunDelayedCalls();
    // Update set: the snakes on the user's screen block, topped up from the others.
    BuildUpdateSet();
    // Movement pass: every snake of the set moves, in rising id order.
    for (std::uint32_t id : m_updateSet)
        if (SnakePlayer* s = GetPlayer(id)) s->EnterFrame(frameIndex);
    // Second pass, highest id first: the node grid follows the moves, then each snake's roll,
    // off-screen removal, border, eating, touching and avoiding.
    BeginSecondPass();
    m_grid.Update(m_listPlayer);
    for (auto it = m_updateSet.rbegin(); it != m_updateSet.rend(); ++it) StepSnake(*it);
    m_inSecondPass = false;
    // The map's part: the sea look, food, power-ups, computer snakes.
    if (m_map) m_map->EnterFrame(frameIndex);
    // The snakes taken out off screen, announced once more.
    if (onPlayerDie)
        for (std::uint32_t id : m_removed) onPlayerDie(id);
    // The ranking, once a second.
    m_playerRankTime += Constants::STEP_TIME;
    if (m_playerRankTime >= Constants::UPDATE_RANK_MINIMAP_TIME) {
        SortTheSnakes();
        m_playerRankTime = 0.0f;
    }
    // Multiplayer arenas: the rendered-frame parts run here, on the arena's clock.
    if (StepDrivesFrames() && m_isRunning) FramePhase(Constants::STEP_TIME, Constants::STEP_TIME);
}

void GameManager::RenderFrame(float deltaTime, float realDeltaTime) {
    if (!m_isRunning || StepDrivesFrames()) return;
    FramePhase(deltaTime, realDeltaTime);
}

void GameManager::FramePhase(float deltaTime, float realDeltaTime) {
    // What the node views do in their per-frame step, then the routines that wait for the
    // next frame: growth jobs and the map's start, fill and snake routines.
    UpdateNodeRegions();
    for (std::size_t i = 0; i < m_listPlayer.size(); ++i) m_listPlayer[i]->TickGrowth();
    if (mapScript != nullptr) mapScript->RenderFrame(deltaTime, realDeltaTime);
}

void GameManager::UpdateNodeRegions() {
    if (mapScript == nullptr) return;
    for (SnakePlayer* s : m_listPlayer) s->UpdateKeyRegions(*mapScript);
}

void GameManager::RunDelayedCalls() {
    for (std::size_t i = 0; i < m_listPlayer.size(); ++i)
        if (PCSnakeAI* ai = m_listPlayer[i]->ai()) ai->RunTimers(m_stepCount);
    // Eaten items in multiplayer arenas leave the registry 0.3 s after they were eaten.
    while (!m_eatenFood.empty() && m_eatenFood.front()->eatenRemoveStep <= m_stepCount)
        RemoveFoodAt(m_eatenFood.front()->FoodId());
}

void GameManager::BuildUpdateSet() {
    if (m_stepAllSnakes) {
        m_updateSet.clear();
        for (SnakePlayer* s : m_listPlayer) m_updateSet.push_back(s->Id());
        m_others.clear();
    } else {
        // The snakes with key nodes on the screen block. Their order does not matter here (the
        // set is sorted below), so each region's distinct snakes stand for its node list.
        m_updateSet.clear();
        const std::uint64_t mark = ++m_markCounter;
        Map::ScreenRegions regions;
        if (mapScript != nullptr) mapScript->getScreenRegions(getUserPlayerIndexRegion(), regions);
        bool unknown = false;
        for (Map::Region* region : regions) {
            for (const Map::Region::SlotCount& c : region->SlotCounts()) {
                SnakePlayer* owner = c.slot >= 0 ? m_snakes.AtSlot(c.slot) : nullptr;
                if (owner == nullptr) {
                    unknown = true;
                    continue;
                }
                if (owner->stepMark == mark) continue;
                owner->stepMark = mark;
                m_updateSet.push_back(owner->Id());
            }
        }
        if (unknown) getScreenPlayerId(getUserPlayerIndexRegion(), m_updateSet);  // nodes bound by id alone
        getNotIncludeePlayerId(m_updateSet, m_others);
    }
    m_need = 4 - static_cast<int>(m_updateSet.size());
    const int othersCount = static_cast<int>(m_others.size());
    m_start = m_context->random->Range(0, othersCount - 1);
    if (m_need >= 1 && othersCount > 0) {
        const int from = std::clamp(m_start, 0, othersCount - 1);
        int added = 0;
        for (int k = 0; k < othersCount && added < m_need; ++k, ++added)
            m_updateSet.push_back(m_others[static_cast<std::size_t>((from + k) % othersCount)]);
    }
    std::sort(m_updateSet.begin(), m_updateSet.end());
    m_removed.clear();
}

void GameManager::BeginSecondPass() {
    m_humanSlots.clear();
    m_rekeyedSnakes.clear();
    if (++m_rekeyMark == 0) {
        std::fill(m_rekeyed.begin(), m_rekeyed.end(), 0u);
        m_rekeyMark = 1;
    }
    m_inSecondPass = mapScript != nullptr;
    for (const SnakePlayer* s : m_listPlayer)
        if (s->slot >= 0 && s->Data().ai == 0) m_humanSlots.push_back(s->slot);
}

void GameManager::OnKeyNodesChanged(const SnakePlayer& snake) {
    if (!m_inSecondPass || snake.slot < 0) return;
    auto& mark = m_rekeyed[static_cast<std::size_t>(snake.slot)];
    if (mark == m_rekeyMark) return;
    mark = m_rekeyMark;
    Rekeyed rekeyed;
    rekeyed.slot = snake.slot;
    m_rekeyedSnakes.push_back(rekeyed);
}

void GameManager::StepSnake(std::uint32_t id) {
    SnakePlayer* s = GetPlayer(id);
    if (s == nullptr) return;
    Tarn::TarnRandom& random = *m_context->random;
    // The roll of this snake (one draw, whatever happens next).
    const int r = random.Range(0, 10000);
    // Off-screen removal (single-player games only, not in the lobby), while the user has a
    // snake: without one the screen block shows no snake, removal would outrun the map's
    // spawning and the user would be reborn into an empty arena.
    const int othersCount = static_cast<int>(m_others.size());
    if (isPVE() && m_need >= 1 && !isForLobby && othersCount > 0 && m_start >= 0 && m_start < othersCount &&
        getUserPlayer() != nullptr && m_others[static_cast<std::size_t>(m_start)] == id && id != 1 &&
        r > 9950 - m_need * 50) {
        m_removed.push_back(id);
        if (random.Range(1, 10) <= 3) s->Blast();
        ReleasePlayerAt(GetPlayerIndex(id));
        if (onPlayerDie) onPlayerDie(id);
        return;
    }
    // Border.
    if (s->TryHitBound(*m_context)) {
        if (id == 1) m_services->PlayShutdown();
        s->Blast();
        ReleasePlayerAt(GetPlayerIndex(id));
        if (onPlayerDie) onPlayerDie(id);
        return;
    }
    // Eating, then touching and avoiding, over the regions around the head.
    if (mapScript == nullptr) return;
    Map::AroundRegions around;
    const Int2 at = s->Head()->regionIndexPosition();
    mapScript->getAroundRegions(at, around);
    EatAround(*s, around);
    if (s->Head()->regionIndexPosition() != at) mapScript->getAroundRegions(s->Head()->regionIndexPosition(), around);
    TouchAround(*s, r, around);
}

bool GameManager::EatAround(SnakePlayer& s, const Map::AroundRegions& around) {
    bool ate = false;
    // Eating moves no head; the radius changes only with what is eaten.
    const Vec2 head = s.Position();
    const auto radiusNow = [&] { return s.magnetCD() > 0 ? 8.0f * s.HitDistance() : 4.0f * s.HitDistance(); };
    float radius = radiusNow();
    for (Map::Region* region : around) {
        // Items never move and lie in their region's cell: a cell further than the radius of
        // now (plus a unit, beyond every rounding) holds nothing this snake can eat now, and
        // the radius changes only with an item eaten, which a skipped cell never gives.
        if (Beyond(head, ClosestInBox(head, region->BoxMin(), region->BoxMax()), radius + 1.0f)) continue;
        const auto& kinds = region->getAllFood();
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            // Eating unbinds the item from this very list and nothing else changes it during the
            // turn, so the walk goes on at the same index after an item was eaten.
            for (std::size_t i = 0;;) {
                const Map::Region::FoodList& list = region->getAllFood()[k];
                // The pre-test of TryEatFood's distance on the items' stored places (the same
                // values), in one run over the items out of reach: the radius changes only when
                // an item is eaten.
                const std::size_t count = list.ids.size();
                const Vec2* places = list.positions.data();
                const float square = LimitSquare(radius);
                i = FirstWithin(head, places, i, count, square);
                if (i >= count) break;
                const std::uint64_t foodId = list.ids[i];
                NormalFood* food = m_mapFood.Find(foodId);
                if (food == nullptr) {
                    Tarn::Debuger::LogError(LOG_TAG, "EnterFrame() no food {0} for its region", foodId);
                    ++i;
                    continue;
                }
                if (!s.TryEatFood(*food)) {
                    ++i;
                    continue;
                }
                RemoveFoodAt2(foodId);
                const Vec2 target = m_context->EntityToViewPoint(s.Position() + s.Head()->Direction() * 2.0f);
                if (!isPVE()) {
                    // Multiplayer: the item stays registered for the animation's 0.3 s of arena
                    // time whether or not a view shows it.
                    food->eatenRemoveStep = m_stepCount + EAT_ANIMATION_STEPS;
                    m_eatenFood.push_back(food);
                    if (m_views->HasView(*food)) m_views->PlayEatAnimation(*food, target);
                } else if (m_views->HasView(*food)) {
                    m_views->PlayEatAnimation(*food, target);
                } else {
                    RemoveFoodAt(foodId);
                }
                s.hasEatFood(*food);
                if (s.Id() == 1) m_services->PlayEat();
                ate = true;
                radius = radiusNow();
                const auto& after = region->getAllFood()[k].ids;
                if (i < after.size() && after[i] == foodId) ++i;  // not unbound: go on
            }
        }
    }
    return ate;
}

GameManager::Visit GameManager::VisitNode(SnakePlayer& s, Vec2 head, SnakePlayer& owner, int chain, Vec2 pos, int r) {
    if (&owner == &s) return Visit::Next;
    PCSnakeAI* ai = s.ai();
    const std::uint32_t sid = s.Id();
    const Data::SnakeData& nd = owner.SnakeData();
    const bool nHead = chain == 0;
    const float nHit = nHead                                   ? nd.HeadHitDistance
                       : chain >= owner.GetTrail().Count() - 1 ? nd.TailHitDistance
                                                               : nd.BodyHitDistance;
    const float d = Vec2::Distance(head, pos);
    // The hit test of a node: invincibility of either snake suppresses hits within the
    // avoidance radius.
    const auto hit = [&](float test) {
        if ((s.Invincible() || nd.invincible) && test < s.HitDistanceForCheck()) return false;
        return d < test;
    };
    // Touch.
    if (hit(nHit + s.HitDistance())) {
        ++killAllNum;
        if (nHead && s.getExp() >= owner.getExp()) return Visit::Next;
        // S dies: its food, its release, then the credit for the owner of N.
        s.Blast();
        ReleasePlayerAt(GetPlayerIndex(sid));
        if (onPlayerDie) onPlayerDie(sid);
        owner.NodeAt(chain)->AddOneKillNum();
        if (sid == 1) m_services->PlayShutdown();
        else if (onPlayerKill) onPlayerKill(owner.Id(), sid);
        return Visit::End;
    }
    if (ai == nullptr) return Visit::Next;
    const bool nHuman = owner.Data().ai == 0;
    if (!s.Invincible() && nHuman && nHead && r > getBeAttackRate())
        ai->setFollowForSecondes(isUserPlayerBig() ? 1.0f : 5.5f);
    if (r > ai->aiCfg().avoidCollide) return Visit::Next;
    // The avoidance radius, which invincibility does not suppress.
    if (!hit(nHit + s.HitDistanceForCheck())) return Visit::Next;
    const Vec2 step = owner.GetTrail().Direction(chain);
    if (!nHead) {
        if (ai->followIt() && d > 7.0f * s.HitDistance()) {
            s.setDirection(step);
            return Visit::Next;
        }
        if (s.Invincible()) ai->SpeedUp();
        else ai->ReverseDirection(pos, step);
        return Visit::Next;
    }
    if (s.getExp() > owner.getExp() && nHuman && d < 4.0f * s.HitDistance() && r < ai->aiCfg().attackHead &&
        !isUserPlayerBig()) {
        ai->SpeedUpTo(pos + step * 7.0f, 3.0f);
        return Visit::Next;
    }
    if (s.Invincible()) ai->SpeedUp();
    else ai->ReverseDirection(pos, step);
    return Visit::End;
}

// The scan as the rules tell it: every key node of every region around the head, in region
// order and list order.
void GameManager::TouchAroundLiteral(SnakePlayer& s, int r, const Map::AroundRegions& around) {
    const Vec2 head = s.Position();  // no visit moves it
    for (Map::Region* region : around) {
        const bool goOn = region->ForEachSnakeNode([&](const Map::Region::NodeRef& ref) {
            SnakeNode* n = ref.node;
            if (n == nullptr || n->GlobalId() != ref.id || n->IsReleased()) n = m_mapSnakeNode.Find(ref.id);
            if (n == nullptr) {
                Tarn::Debuger::LogError(LOG_TAG, "EnterFrame() no key node {0} for its region", ref.id);
                return true;
            }
            SnakePlayer* owner = n->Owner();
            if (owner == nullptr) return true;
            const int chain = n->IsHead() ? 0 : n->IsTail() ? owner->GetTrail().Count() - 1 : n->Index();
            return VisitNode(s, head, *owner, chain, n->Position(), r) != Visit::End;
        });
        if (!goOn) return;
    }
}

void GameManager::TouchAround(SnakePlayer& s, int r, const Map::AroundRegions& around) {
    // The literal walk when the index cannot stand in for it: a region lists nodes of no
    // known snake (or a test asks for it).
    bool literal = m_literalTouch || !m_inSecondPass;
    for (int a = 0; a < around.size() && !literal; ++a) literal = around[a]->HasNodesOfNoSnake();
    if (literal) {
        TouchAroundLiteral(s, r, around);
        return;
    }
    // The nodes that can touch S or make it react: within reach of its head (a node further
    // away changes nothing), registered in one of the regions around it, plus - for a computer
    // snake - every human head registered there (a chase needs no distance).
    PCSnakeAI* ai = s.ai();
    const Vec2 head = s.Position();
    // A computer snake reacts to nodes within its avoidance radius only when this step's roll
    // lets it (VisitNode returns before the radius is tested otherwise); then, as for the user,
    // only a touch counts.
    const bool avoids = ai != nullptr && r <= ai->aiCfg().avoidCollide;
    const float reach = (avoids ? std::max(s.HitDistance(), s.HitDistanceForCheck()) : s.HitDistance()) + 1.0f;
    // The place in the around list of each region next to the head's (-1: not listed).
    const Int2 centre = s.Head()->regionIndexPosition();
    int aroundOf[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    for (int a = 0; a < around.size(); ++a) {
        const Int2 at = around[a]->getIndexPosition();
        aroundOf[at.x - centre.x + 1][at.y - centre.y + 1] = a;
    }
    const auto aroundAt = [&](Int2 at) {
        const int dx = at.x - centre.x + 1, dy = at.y - centre.y + 1;
        if (dx < 0 || dx > 2 || dy < 0 || dy > 2) return -1;
        return aroundOf[dx][dy];
    };
    const auto aroundIndex = [&](const SnakeNode* n) { return aroundAt(n->regionIndexPosition()); };
    m_candidates.clear();
    if (m_grid.Current()) {
        const float maxHit = m_grid.MaxHit() + 1.0f;  // no node reaches further; each node checks exactly
        const Int2 size = m_grid.Size();
        const int x0 = NodeGrid::Axis(head.x - reach - maxHit, size.x);
        const int x1 = NodeGrid::Axis(head.x + reach + maxHit, size.x);
        const int y0 = NodeGrid::Axis(head.y - reach - maxHit, size.y);
        const int y1 = NodeGrid::Axis(head.y + reach + maxHit, size.y);
        const float cellReach = reach + maxHit;
        // The test of Beyond with the block's reach, which no node's own reach exceeds: most
        // entries fail it, and it needs no look-up of their snake's hit bound.
        const float blockSquare = LimitSquare(cellReach);
        constexpr float inf = std::numeric_limits<float>::infinity();
        for (int x = x0; x <= x1; ++x) {
            // Edge cells also hold the points off the map beside them.
            const float cx0 = x == 0 ? -inf : static_cast<float>(x) * NodeGrid::CELL;
            const float cx1 = x == size.x - 1 ? inf : static_cast<float>(x + 1) * NodeGrid::CELL;
            for (int y = y0; y <= y1; ++y) {
                const float cy0 = y == 0 ? -inf : static_cast<float>(y) * NodeGrid::CELL;
                const float cy1 = y == size.y - 1 ? inf : static_cast<float>(y + 1) * NodeGrid::CELL;
                // A corner cell of the block can lie wholly out of reach.
                if (DistanceToBox(head, {cx0, cy0}, {cx1, cy1}) > cellReach) continue;
                for (const NodeGrid::Entry& e : m_grid.At(x, y)) {
                    // S's own nodes first (half of what a block holds): no place to read for them.
                    if (e.slot == s.slot) continue;
                    const Vec2 pos = m_grid.PlaceOf(e);
                    if (BeyondSquared(head, pos, blockSquare)) continue;
                    if (Beyond(head, pos, reach + m_grid.SlotHit(e.slot))) continue;
                    if (m_rekeyed[static_cast<std::size_t>(e.slot)] == m_rekeyMark) continue;  // taken below
                    SnakePlayer* owner = m_snakes.AtSlot(e.slot);
                    if (owner == nullptr || !owner->IsAlive()) continue;  // died earlier in the pass
                    const int chain = e.chain >= 0 ? e.chain : owner->GetTrail().Count() - 1;
                    const std::uint64_t seq = owner->BindSeqAt(chain);
                    if (seq == 0) continue;  // in no region list
                    const int a = aroundAt(owner->RegionAt(chain));
                    if (a >= 0) m_candidates.push_back({Candidate::Key(a, seq), owner, chain, pos});
                }
            }
        }
    }
    // Snakes whose key nodes changed in this pass: their key nodes as they are now.
    for (Rekeyed& rekeyed : m_rekeyedSnakes) {
        SnakePlayer* other = m_snakes.AtSlot(rekeyed.slot);
        if (other == nullptr || other == &s) continue;
        const float far = reach + other->MaxHitBound();
        // Most of them lie far from this head: the box around their key nodes, worked out again
        // only when their trail or spacing changed, spares the walk over those nodes. A node in
        // the box is never nearer than the box's nearest point, in floats too.
        const std::uint64_t changes = other->GetTrail().Changes();
        const int step = Player::KeyStepOf(other->SnakeData());
        if (rekeyed.snake != other || rekeyed.changes != changes || rekeyed.step != step) {
            rekeyed = {rekeyed.slot, other, changes, step, true, {}, {}};
            other->ForEachKeyNode([&](const SnakeNode* n) {
                const Vec2 p = n->Position();
                rekeyed.min = rekeyed.empty ? p : Vec2{std::min(rekeyed.min.x, p.x), std::min(rekeyed.min.y, p.y)};
                rekeyed.max = rekeyed.empty ? p : Vec2{std::max(rekeyed.max.x, p.x), std::max(rekeyed.max.y, p.y)};
                rekeyed.empty = false;
            });
        }
        if (rekeyed.empty || Beyond(head, ClosestInBox(head, rekeyed.min, rekeyed.max), far)) continue;
        other->ForEachKeyNode([&](SnakeNode* n) {
            const Vec2 p = n->Position();
            if (Beyond(head, p, far)) return;
            const std::uint64_t seq = n->BindSeq();
            if (seq == 0) return;
            const int a = aroundIndex(n);
            const int chain = n->IsHead() ? 0 : n->IsTail() ? other->GetTrail().Count() - 1 : n->Index();
            if (a >= 0) m_candidates.push_back({Candidate::Key(a, seq), other, chain, p});
        });
    }
    if (ai != nullptr) {
        for (const int slot : m_humanSlots) {
            const SnakePlayer* human = m_snakes.AtSlot(slot);
            if (human == nullptr || human == &s || human->Head() == nullptr) continue;
            const std::uint64_t seq = human->BindSeqAt(0);
            if (seq == 0) continue;
            const int a = aroundAt(human->RegionAt(0));
            if (a < 0) continue;
            bool present = false;
            for (const Candidate& c : m_candidates) present |= c.Seq() == seq;
            if (!present) m_candidates.push_back({Candidate::Key(a, seq), m_snakes.AtSlot(slot), 0, human->Position()});
        }
    }
    std::sort(m_candidates.begin(), m_candidates.end(),
              [](const Candidate& p, const Candidate& q) { return p.key < q.key; });
    for (const Candidate& c : m_candidates) {
        // Still listed where it was (a snake that died earlier in the pass took its nodes out).
        if (!c.owner->IsAlive() || m_snakes.AtSlot(c.owner->slot) != c.owner || c.owner->BindSeqAt(c.chain) != c.Seq())
            continue;
        if (VisitNode(s, head, *c.owner, c.chain, c.pos, r) == Visit::End) return;
    }
}

}  // namespace Vermio::Game
