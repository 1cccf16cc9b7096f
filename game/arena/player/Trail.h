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

    // `edgeRoom`: how far above its base an edge's number may lie before the base moves up
    // (tests make it small to reach the move).
    explicit Trail(std::uint64_t edgeRoom = UINT32_MAX) : m_edgeRoom(edgeRoom) {}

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

    // The places of the chain as they are until the next change of the trail, in a few words
    // that a reader can keep beside its own tables (the touch scan reads many nodes of few
    // snakes).
    struct Places {
        const Vec2* pos = nullptr;
        std::uint32_t first = 0;
        std::uint32_t mask = 0;
        int count = 0;
        Vec2 At(int k) const { return pos[(first + static_cast<std::uint32_t>(k)) & mask]; }
    };
    Places GetPlaces() const { return {m_pos.data(), m_first, m_mask, m_count}; }

    std::size_t Capacity() const { return m_pos.size(); }
    void Reserve(std::size_t nodes);

    // Cell changes along the trail, so that bookkeeping per cell visits only the nodes that may
    // have crossed a boundary instead of every node. Two kinds, each with its own reader.
    static constexpr unsigned REGION_EDGE = 1;
    static constexpr unsigned GRID_EDGE = 2;
    // The number of the head's point: every shift lays the next one, and a point keeps its
    // number while its chain position grows.
    std::uint64_t Laid() const { return m_laid; }
    // Counts every change of a place or of the count (shift, reset, insertion, removal): a
    // reader's copy of places stays good while it stays the same.
    std::uint64_t Changes() const { return m_changes; }
    // Calls fn(lo, hi) with rising, disjoint ranges of body positions (1..Count() - 2) that hold
    // every body node whose point may lie in another cell of `kind` than the point it had when
    // Laid() was `since` and the reader of `kind` last called Settle. Nodes outside the ranges
    // are on a point of the same cell as then.
    template <typename Fn>
    void ForEachMovedRange(std::uint64_t since, unsigned kind, Fn&& fn) const;
    // The same for a reader that keeps every step-th body node: fn(k, j) for each multiple
    // k = j * step in those ranges, rising, each once.
    template <typename Fn>
    void ForEachMovedKeyNode(std::uint64_t since, unsigned kind, int step, Fn&& fn) const;
    // The reader of `kind` is up to date: edits before now concern it no more.
    void Settle(unsigned kind) { m_editedUpTo[kind - 1] = 0; }

private:
    std::size_t Index(int k) const { return (m_first + static_cast<std::uint32_t>(k)) & m_mask; }
    // The body nodes 1..CleanBody() whose cell only the edges can have changed since `since`.
    int CleanBody(std::uint64_t since, unsigned kind) const;
    void Grow(std::size_t minimum);
    void NoteEdit(int before);

    // Points whose cell of one kind differs from the point laid before them (kept as the trail is
    // now, within the body), oldest first, in a ring as large as the trail's: one ring per kind,
    // so that each reader walks only its own edges. A number is kept as its distance above
    // m_edgeBase (half the room of a full number).
    struct EdgeRing {
        std::vector<std::uint32_t> at;
        std::uint64_t end = 0;  // edges ever recorded
        std::size_t count = 0;  // of them still in the ring
    };
    void AddEdges(bool region, bool grid);
    void Rebase();
    EdgeRing m_edges[2];
    std::uint64_t m_edgeRoom;
    // Starts high, so that the points of a trail grown before it moved (copies behind the head)
    // have numbers too.
    std::uint64_t m_laid = std::uint64_t{1} << 40;
    std::uint64_t m_edgeBase = m_laid;
    std::uint64_t m_changes = 0;
    // For each reader, the highest point number an edit at the tail end (or a reset) wrote over
    // since it settled (0: none): a node that sat on such a point may have any cell now.
    std::uint64_t m_editedUpTo[2] = {0, 0};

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

inline int Trail::CleanBody(std::uint64_t since, unsigned kind) const {
    // Node k sat on point since - k, which lies at chain position k + moved now. It kept its
    // cell when that point is still in the body and untouched by edits, and no edge lies
    // between positions k and k + moved.
    const int last = m_count - 2;
    const std::uint64_t moved = m_laid - since;
    int clean = 0;  // nodes up to here can be settled by the edges
    if (since <= m_laid && moved < static_cast<std::uint64_t>(last)) clean = last - static_cast<int>(moved);
    const std::uint64_t edited = m_editedUpTo[kind - 1];
    if (edited >= since) clean = 0;
    else if (edited > 0 && since - edited <= static_cast<std::uint64_t>(clean))
        clean = static_cast<int>(since - edited) - 1;
    return clean;
}

template <typename Fn>
void Trail::ForEachMovedRange(std::uint64_t since, unsigned kind, Fn&& fn) const {
    const int last = m_count - 2;
    if (last < 1) return;
    const int clean = CleanBody(since, kind);
    int lo = 0, hi = -1;  // the range being gathered
    const EdgeRing& ring = m_edges[kind - 1];
    const std::size_t mask = ring.at.size() - 1;
    for (std::size_t n = 0; n < ring.count && clean > 0; ++n) {
        const std::uint64_t e = m_edgeBase + ring.at[static_cast<std::size_t>(ring.end - 1 - n) & mask];
        if (e >= m_laid) continue;  // the head's own point: no body node reached it
        // The edge between positions m_laid - e and m_laid - e + 1: since - e < k <= m_laid - e.
        const std::uint64_t first = since >= e ? since - e + 1 : 1;
        if (first > static_cast<std::uint64_t>(clean)) break;  // older edges lie further back
        const int a = static_cast<int>(first);
        const int b = static_cast<int>(std::min<std::uint64_t>(m_laid - e, static_cast<std::uint64_t>(clean)));
        if (hi >= lo && a <= hi + 1) {
            hi = std::max(hi, b);
            continue;
        }
        if (hi >= lo) fn(lo, hi);
        lo = a;
        hi = b;
    }
    if (clean < last) {
        if (hi < lo || clean + 1 > hi + 1) {
            if (hi >= lo) fn(lo, hi);
            lo = clean + 1;
        }
        hi = last;
    }
    if (hi >= lo) fn(lo, hi);
}

template <typename Fn>
void Trail::ForEachMovedKeyNode(std::uint64_t since, unsigned kind, int step, Fn&& fn) const {
    const int last = m_count - 2;
    if (last < 1) return;
    const int clean = CleanBody(since, kind);
    // Each edge's range on its own (they rise), without the multiples already given. An edge
    // lies between chain positions d and d + 1 now, and between d - moved and d - moved + 1 at
    // `since` (clean > 0: moved is less than the body).
    int next = step;  // the smallest multiple not given yet
    const EdgeRing& ring = m_edges[kind - 1];
    if (clean > 0 && ring.count > 0) {
        const std::uint32_t* at = ring.at.data();
        const std::size_t mask = ring.at.size() - 1;
        const auto laid = static_cast<std::uint32_t>(m_laid - m_edgeBase);
        const auto moved = static_cast<std::uint32_t>(m_laid - since);
        std::size_t i = static_cast<std::size_t>(ring.end - 1) & mask;
        if (moved < static_cast<std::uint32_t>(step)) {
            // At most one multiple an edge: the largest one up to d, when it is past d - moved.
            const std::uint32_t farthest = static_cast<std::uint32_t>(clean) + moved - 1;
            int given = 0;
            for (std::size_t n = ring.count; n > 0; --n, i = (i - 1) & mask) {
                const std::uint32_t d = laid - at[i];
                if (d > farthest) break;  // older edges lie further back
                const std::uint32_t j = d / static_cast<std::uint32_t>(step);
                const std::uint32_t rest = d % static_cast<std::uint32_t>(step);
                const int k = static_cast<int>(d - rest);
                if (rest < moved && k > given && k <= clean) {
                    fn(k, static_cast<int>(j));
                    given = k;
                }
            }
            next = std::max(next, given + step);
        } else {
            for (std::size_t n = ring.count; n > 0; --n, i = (i - 1) & mask) {
                const std::uint32_t d = laid - at[i];
                if (d == 0) continue;  // the head's own point: no body node reached it
                const int first = d > moved ? static_cast<int>(d - moved) + 1 : 1;
                if (first > clean) break;  // older edges lie further back
                const int b = d < static_cast<std::uint32_t>(clean) ? static_cast<int>(d) : clean;
                int j = std::max(next, first + step - 1) / step;
                int k = j * step;
                for (; k <= b; k += step) fn(k, j++);
                next = std::max(next, k);
            }
        }
    }
    for (int j = std::max(next, clean + step) / step, k = j * step; k <= last; k += step) fn(k, j++);
}

}  // namespace Vermio::Game::Player
