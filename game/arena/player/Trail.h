// Trail: the positions and headings of one snake's chain in a ring buffer indexed by chain
// position (0 = head, 1..length = body nodes, length + 1 = tail).
//
// A snake's body is a trail of points one unit apart; a chain shift moves every node onto the
// place its predecessor had. Here a shift is O(1): the head's new point is pushed at the front
// and the last point drops off. Every value reads exactly as a linked chain of nodes that each
// store their own position, heading and last step would give:
//  - after a shift, node k's last step is P(k) - P(k+1), where P(k+1) is the place node k left
//    (the ring keeps one point past the tail for the tail's own step);
//  - the edits at the tail end between two shifts (a node added before the tail, a node shed
//    before the tail) move only the last nodes, whose last steps are kept as exceptions until
//    the next shift: the node whose neighbour moved keeps its step, a new node's step is its
//    own position (it was created at the origin), the tail's step is stored.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "arena/data/ArenaMath.h"

namespace Vermio::Game::Player {

// The cells a point lies in, worked out once when the head lays the point down (points never
// move; only their chain positions shift): its map region and its cell of the touch scan's node
// grid. A node's cells are those of its point.
struct TrailCells {
    Int2 region;
    int grid = 0;
};

class Trail {
public:
    using Cells = TrailCells;

    // Head and tail at `pos` (length 0). The head keeps the heading and last step it had
    // (a pooled head object carries them from its previous life); the tail has heading 0 and
    // step 0.
    void Reset(Vec2 pos, float headHeading, Vec2 headDirection, Cells cells = {});

    int Count() const { return m_count; }  // nodes in the chain: length + 2
    Vec2 Position(int k) const { return m_pos[Index(k)]; }
    float Heading(int k) const { return m_heading[Index(k)]; }
    const Cells& CellsAt(int k) const { return m_cells[Index(k)]; }
    Vec2 Direction(int k) const;

    // The chain shift: the head goes to `pos` with heading `z`, every other node takes its
    // predecessor's position and heading.
    void Shift(Vec2 pos, float z, Cells cells = {});
    // Adds a body node before the tail: the new node and the tail both go onto the position of
    // the node before the tail, with heading 0.
    void InsertBeforeTail();
    // Removes the body node before the tail: the tail goes onto the position of the node
    // before it, with heading 0. Needs at least one body node.
    void RemoveBeforeTail();

    std::size_t Capacity() const { return m_pos.size(); }
    void Reserve(std::size_t nodes);

private:
    std::size_t Index(int k) const { return (m_first + static_cast<std::uint32_t>(k)) & m_mask; }
    void Grow(std::size_t minimum);

    std::vector<Vec2> m_pos;
    std::vector<float> m_heading;
    std::vector<Cells> m_cells;
    std::uint32_t m_mask = 0;
    std::uint32_t m_first = 0;  // buffer index of chain position 0
    int m_count = 0;
    // Last-step exceptions since the last shift.
    int m_frozenIndex = -1;  // a node whose successor moved: its step is kept here
    Vec2 m_frozenDirection;
    int m_appendedFrom = INT_MAX;  // body nodes from here on were added since the last shift
    bool m_tailDirectionSet = false;
    Vec2 m_tailDirection;
};

}  // namespace Vermio::Game::Player
