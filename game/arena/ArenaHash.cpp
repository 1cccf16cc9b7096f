/*
 * Folds one arena's state into a single 64-bit FNV-1a value. One hasher is carried through the
 * whole walk: the context and counters first, then food, snakes, regions and map timers, and last
 * the player records. The order of the reads is part of the result, so moving, adding or dropping
 * one changes the digest, and both sides of a comparison must run the same walk. The food, snake,
 * trail and region lists are preceded by their lengths, which keeps neighbouring lists from
 * running together.
 */
#include "arena/ArenaHash.h"

#include <bit>
#include <cstring>
#include <string>

#include "arena/GameManager.h"
#include "arena/entity/NormalFood.h"
#include "arena/entity/SnakeNode.h"
#include "arena/player/PCSnakeAI.h"
#include "arena/player/SnakePlayer.h"

namespace Vermio::Game {

namespace {

// 64-bit FNV-1a, with the standard offset basis as the starting state. The typed methods all end
// in Bytes(), and integers, flags and floats are widened to eight bytes first.
class Fnv {
public:
    // The xor comes before the multiplication; the other order would be plain FNV-1 with other
    // results. The product wraps modulo 2^64 by design. A size of 0 leaves the state as it was.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_h ^= p[i];
            m_h *= 0x100000001b3ull;
        }
    }
    // The bytes enter in the machine's own order, so digests are comparable only between machines
    // of the same endianness.
    void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
    // Widened with its sign: -1 enters as eight 0xFF bytes, whatever the width of int.
    void I(int v) { U64(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void B(bool v) { U64(v ? 1 : 0); }
    // The bit pattern is stricter than ==: 0.0f and -0.0f compare equal but hash differently.
    void F(float v) { U64(std::bit_cast<std::uint32_t>(v)); }
    void D(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    void V(Vec2 v) {
        F(v.x);
        F(v.y);
    }
    // The length goes first, so that "ab" followed by "c" differs from "a" followed by "bc".
    void S(const std::string& s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    std::uint64_t Value() const { return m_h; }

private:
    std::uint64_t m_h = 0xcbf29ce484222325ull;
};

void HashSnakeData(Fnv& h, const Data::SnakeData& d) {
    h.I(d.id);
    h.I(d.keyStep);
    h.I(d.length);
    h.F(d.m_viewScale);
    h.B(d.invincible);
    h.F(d.invincibleSeconds);
    h.I(d.m_experience);
    h.I(d.ExperienceNotToNodes);
    h.I(d.nodesNum);
    h.F(d.HeadHitDistance);
    h.F(d.TailHitDistance);
    h.F(d.BodyHitDistance);
    h.F(d.HitDistanceForCheck);
    h.F(d.HitDistanceForCheckRate);
    h.B(d.m_isSpeedUp);
    h.F(d.MAGNET_CD_SECOND);
    h.F(d.MAGNIFIER_CD_SECOND);
    h.F(d.MUL_CD_SECOND);
    h.F(d.SPEEDUP_CD_SECOND);
}

// Called for each listed snake and again for each registered record, so a snake whose record is
// still registered counts in both places.
void HashRecord(Fnv& h, const Data::PlayerData& p) {
    h.U64(p.id);
    h.S(p.name);
    h.I(p.teamId);
    h.I(p.ai);
    h.I(p.killNum);
    h.I(p.killSerial);
    h.D(p.lastKillTime);
    h.I(p.killNumThisLife);
    HashSnakeData(h, p.snakeData);
}

}  // namespace

std::uint64_t HashArena(const GameManager& gm) {
    Fnv h;
    const Data::GameContext* ctx = gm.Context();
    h.B(gm.IsRunning());
    // Without a context only the running flag has entered. ReleaseGame() keeps the context, so an
    // ended game still hashes its remaining state.
    if (ctx == nullptr) return h.Value();
    h.I(ctx->currentFrameIndex);
    h.I(ctx->random->Seed());
    h.V(ctx->mapSize);
    h.I(gm.StepCount());
    h.U64(gm.LastFoodId() - gm.FoodIdBase());
    h.U64(gm.LastSnakeNodeId() - gm.SnakeNodeIdBase());
    h.I(gm.killAllNum);
    h.F(gm.m_playerRankTime);
    h.B(gm.isSeaType);
    h.I(gm.magnetNum());
    h.I(gm.magnifierNum());
    h.I(gm.mulNum());
    h.I(gm.speedUpNum());
    h.I(gm.coinNum());
    const std::uint64_t foodBase = gm.FoodIdBase();
    const std::uint64_t nodeBase = gm.SnakeNodeIdBase();
    // With a base of 500, id 503 becomes 3. An id at or below the base becomes 0 instead of
    // wrapping round to a huge number.
    const auto rel = [](std::uint64_t id, std::uint64_t base) { return id > base ? id - base : 0; };

    // Food, in registry order.
    h.I(gm.FoodCount());
    for (const Entity::Food::NormalFood* f = gm.FirstFood(); f != nullptr; f = f->registryNext) {
        h.U64(rel(f->FoodId(), foodBase));
        h.I(f->Type());
        // Not the colour: it decides nothing (it counts the game's records) and only tints a view.
        h.V(f->Position());
        h.I(f->Experience());
        h.B(f->IsSeaType());
        h.I(f->PictureNumber());
        h.I(f->eatenRemoveStep);
    }
    // Snakes, in list order.
    h.U64(gm.GetPlayerList().size());
    for (const Player::SnakePlayer* s : gm.GetPlayerList()) {
        HashRecord(h, s->Data());
        h.V(s->MoveDirection());
        h.V(s->DestMoveDirection());
        h.V(s->InputMoveDirection());
        h.F(s->MoveSpeed());
        h.F(s->SpeedUpTime());
        h.F(s->magnetCD());
        h.F(s->magnifierCD());
        h.F(s->mulCD());
        h.F(s->speedCD());
        h.I(s->expToNodeValue());
        h.I(s->GrowthJobs());
        const Player::Trail& trail = s->GetTrail();
        h.I(trail.Count());
        for (int k = 0; k < trail.Count(); ++k) {
            h.V(trail.Position(k));
            h.F(trail.Heading(k));
            h.V(trail.Direction(k));
        }
        // The trail above gives the positions; the key nodes add what it lacks: their index, id
        // and region binding.
        s->ForEachKeyNode([&](const Entity::Snake::SnakeNode* n) {
            h.I(n->Index());
            h.U64(rel(n->GlobalId(), nodeBase));
            h.I(n->regionIndexPosition().x);
            h.I(n->regionIndexPosition().y);
        });
        if (const Player::Component::PCSnakeAI* ai = s->ai()) {
            h.I(ai->aiId());
            h.B(ai->followIt());
            h.B(ai->avoidCollision());
            h.F(ai->fromLastDoToNowTime());
            h.F(ai->doNeedTime());
            h.I(ai->avoidEnd());
            for (int i = 0; i < ai->speedEnds().Count(); ++i) h.I(ai->speedEnds().At(i));
            for (int i = 0; i < ai->followEnds().Count(); ++i) h.I(ai->followEnds().At(i));
        }
    }
    // Regions: food lists by kind and key-node lists, in order.
    if (Map::MapScript* map = gm.getMap()) {
        // The fixed x, then y order ties each list to its region. A region without nodes still
        // enters a 0, so a node that moves to the next region changes the digest.
        for (int x = 0; x < Map::MapScript::XNUM; ++x) {
            for (int y = 0; y < Map::MapScript::YNUM; ++y) {
                const Map::Region* r = map->getRegionByIndexPosition({x, y});
                for (const auto& list : r->getAllFood()) {
                    h.I(list.type);
                    h.U64(list.ids.size());
                    for (std::uint64_t id : list.ids) h.U64(rel(id, foodBase));
                }
                h.U64(static_cast<std::uint64_t>(r->getAllSnakeNodeNum()));
                r->ForEachSnakeNode([&](const Map::Region::NodeRef& ref) { h.U64(rel(ref.id, nodeBase)); });
            }
        }
        h.I(map->m_lastActionFrame);
        h.F(map->passSecond);
        h.F(map->fadeTimeTrigger);
        h.I(static_cast<int>(map->loadNewBgState));
        h.U64(map->AIPlayerID);
        h.B(map->Started());
        h.I(map->FoodFillRoutines());
        h.B(map->SnakeRoutineRunning());
    }
    // Every registered record (dead players' counters included).
    h.I(gm.PlayerDataCount());
    gm.ForEachPlayerData([&](const Data::PlayerData& p) { HashRecord(h, p); });
    return h.Value();
}

}  // namespace Vermio::Game
