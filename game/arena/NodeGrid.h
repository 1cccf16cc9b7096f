// NodeGrid: the key nodes of every snake by their place, in square cells of CELL units, for the
// touch scan. The grid is kept between steps: once per step, after the movement pass, Update
// moves the key nodes whose point lies in another cell now (a point's cell is worked out once,
// when the head lays it down: Trail::Cells) and follows changes of a snake's key nodes (growth,
// shedding, a new key-node spacing). Only the nodes whose trail crossed a cell boundary since
// the last update are looked at (Trail::ForEachMovedKeyNode). An entry holds no place: a scan
// reads it from the snake's trail, which does not change during the pass that scans. A
// released snake leaves the grid at once.
//
// The order of the nodes inside a cell means nothing: the scan orders what it finds by region
// and binding, as the region walk visits them.
#pragma once

#include <cstdint>
#include <vector>

#include "arena/data/ArenaMath.h"
#include "arena/player/Trail.h"

namespace Vermio::Game::Player {
class SnakePlayer;
}

namespace Vermio::Game {

class NodeGrid {
public:
    // Large enough that a scan around a head looks at a few cells, small enough that a cell
    // holds few nodes; a power of two, so that the scaling in CellOf is exact.
    static constexpr float CELL = 128.0f;

    // Small, as a scan reads every entry of its cells: the node's place in its snake's list
    // below follows from the chain place (RefOf).
    struct Entry {
        int slot = -1;  // the snake's slot
        int chain = 0;  // the node's place in its snake's trail; -1 for the tail
    };

    // The grid of a map of `mapSize` (a game's start): empty.
    void Reset(Vec2 mapSize);
    void Clear();
    Int2 Size() const { return {m_w, m_h}; }
    // The cell of a point (points off the map count to the nearest edge cell).
    static int CellOf(Vec2 p, Int2 size) { return Axis(p.x, size.x) * size.y + Axis(p.y, size.y); }
    int CellOf(Vec2 p) const { return CellOf(p, {m_w, m_h}); }
    static int Axis(float v, int count) {
        const float q = v * (1.0f / CELL);
        if (!(q >= 0.0f)) return 0;
        if (q >= static_cast<float>(count - 1)) return count - 1;
        return static_cast<int>(q);
    }

    // Brings the grid to the snakes' key nodes as they are now, and their hit bounds.
    void Update(const std::vector<Player::SnakePlayer*>& snakes);
    // The snake of `slot` is gone: its nodes leave the grid.
    void RemoveSlot(int slot);

    const std::vector<Entry>& At(int x, int y) const { return m_cells[static_cast<std::size_t>(x * m_h + y)]; }
    // The place of an entry's node now.
    Vec2 PlaceOf(const Entry& e) const {
        const Player::Trail::Places& places = m_places[static_cast<std::size_t>(e.slot)];
        return places.At(e.chain >= 0 ? e.chain : places.count - 1);
    }
    // The largest hit radius the nodes of `slot` can have this step, and of any slot.
    float SlotHit(int slot) const { return m_slotHit[static_cast<std::size_t>(slot)]; }
    float MaxHit() const { return m_maxHit; }
    // Whether the grid stands for the snakes (not while a snake is alone: it meets no node).
    bool Current() const { return m_current; }

private:
    struct Ref {
        int cell = -1;
        int index = -1;  // place in the cell's list
    };
    struct SlotState {
        std::vector<Ref> refs;  // head, the body key nodes in order, the tail
        int keyStep = 0;
        std::uint64_t since = 0;  // the trail's Laid() at the last update
    };

    void Add(int slot, int ref, int chain, int cell);
    int RefOf(const Entry& e) const;
    void RemoveAt(int slot, int ref);
    void Place(int slot, int ref, int chain, int cell);  // moves the entry when the cell changed
    void Rebuild(Player::SnakePlayer& s, SlotState& state);

    int m_w = 1, m_h = 1;
    std::vector<std::vector<Entry>> m_cells;
    std::vector<SlotState> m_slots;
    std::vector<float> m_slotHit;
    std::vector<Player::Trail::Places> m_places;  // [slot], as of the last update
    float m_maxHit = 0.0f;
    bool m_current = false;
};

}  // namespace Vermio::Game
