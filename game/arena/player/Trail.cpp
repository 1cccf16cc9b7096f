#include "arena/player/Trail.h"

#include <algorithm>

namespace Vermio::Game::Player {

void Trail::Reserve(std::size_t nodes) {
    if (nodes + 1 > m_pos.size()) Grow(nodes + 1);
}

void Trail::Grow(std::size_t minimum) {
    std::size_t capacity = m_pos.empty() ? 64 : m_pos.size();
    while (capacity < minimum) capacity *= 2;
    std::vector<Vec2> pos(capacity);
    std::vector<float> heading(capacity, 0.0f);
    std::vector<Cells> cells(capacity);
    // Chain positions 0..count (the point past the tail included) keep their order.
    for (int k = 0; k <= m_count && !m_pos.empty(); ++k) {
        pos[static_cast<std::size_t>(k)] = m_pos[Index(k)];
        heading[static_cast<std::size_t>(k)] = m_heading[Index(k)];
        cells[static_cast<std::size_t>(k)] = m_cells[Index(k)];
    }
    m_pos.swap(pos);
    m_heading.swap(heading);
    m_cells.swap(cells);
    // The edge rings keep the trail's size, their edges in order.
    for (EdgeRing& ring : m_edges) {
        std::vector<std::uint32_t> edges(capacity);
        const std::size_t oldMask = ring.at.empty() ? 0 : ring.at.size() - 1;
        for (std::size_t n = 0; n < ring.count; ++n)
            edges[n] = ring.at[static_cast<std::size_t>(ring.end - ring.count + n) & oldMask];
        ring.at.swap(edges);
        ring.end = ring.count;
    }
    m_mask = static_cast<std::uint32_t>(capacity - 1);
    m_first = 0;
}

void Trail::Reset(Vec2 pos, float headHeading, Vec2 headDirection, Cells cells) {
    ++m_changes;
    if (m_pos.size() < 4) Grow(4);
    m_first = 0;
    m_count = 2;
    m_pos[Index(0)] = pos;
    m_heading[Index(0)] = headHeading;
    m_pos[Index(1)] = pos;
    m_heading[Index(1)] = 0.0f;
    m_pos[Index(2)] = pos;
    m_heading[Index(2)] = 0.0f;
    for (int k = 0; k < 3; ++k) m_cells[Index(k)] = cells;
    // Fresh numbers for the new points, all of them counted as written over.
    m_laid += 3;
    m_editedUpTo[0] = m_editedUpTo[1] = m_laid;
    for (EdgeRing& ring : m_edges) ring.count = 0;
    m_frozenIndex = 0;
    m_frozenDirection = headDirection;
    m_appendedFrom = INT_MAX;
    m_tailDirectionSet = true;
    m_tailDirection = Vec2{};
}

Vec2 Trail::Direction(int k) const {
    if (k == m_count - 1) {
        if (m_tailDirectionSet) return m_tailDirection;
    } else if (k == m_frozenIndex) {
        return m_frozenDirection;
    } else if (k >= m_appendedFrom) {
        return Position(k);
    }
    return Position(k) - Position(k + 1);
}

void Trail::Shift(Vec2 pos, float z, Cells cells) {
    ++m_changes;
    const Cells& was = m_cells[Index(0)];
    const bool region = cells.region != was.region;
    const bool grid = cells.grid != was.grid;
    ++m_laid;
    m_first = (m_first - 1u) & m_mask;
    m_pos[Index(0)] = pos;
    m_heading[Index(0)] = z;
    m_cells[Index(0)] = cells;
    m_frozenIndex = -1;
    m_appendedFrom = INT_MAX;
    m_tailDirectionSet = false;
    // Last, so that the common shift (no edge) saves nothing for a call.
    if (region || grid) AddEdges(region, grid);
}

void Trail::AddEdges(bool region, bool grid) {
    if (m_laid - m_edgeBase > m_edgeRoom) Rebase();
    const auto number = static_cast<std::uint32_t>(m_laid - m_edgeBase);
    const auto push = [number](EdgeRing& ring) {
        ring.at[static_cast<std::size_t>(ring.end) & (ring.at.size() - 1)] = number;
        ++ring.end;
        ring.count = std::min(ring.count + 1, ring.at.size());
    };
    if (region) push(m_edges[REGION_EDGE - 1]);
    if (grid) push(m_edges[GRID_EDGE - 1]);
}

void Trail::Rebase() {
    // Once in four billion points. The body lies within the trail's room behind the head: edges
    // further back are past it and move up to the new base (still past the body, still in order).
    const std::uint64_t base = m_laid - m_pos.size();
    for (EdgeRing& ring : m_edges) {
        for (std::uint32_t& at : ring.at) {
            const std::uint64_t e = m_edgeBase + at;
            at = e < base ? 0u : static_cast<std::uint32_t>(e - base);
        }
    }
    m_edgeBase = base;
}

void Trail::NoteEdit(int before) {
    // Edits write the points past `before` (numbers below its own).
    const std::uint64_t top = m_laid - static_cast<std::uint64_t>(before) - 1;
    for (std::uint64_t& edited : m_editedUpTo) edited = std::max(edited, top);
}

void Trail::InsertBeforeTail() {
    ++m_changes;
    if (static_cast<std::size_t>(m_count) + 2 > m_pos.size()) Grow(static_cast<std::size_t>(m_count) + 2);
    const int before = m_count - 2;  // the node before the tail (the head when there is no body)
    const int tail = m_count - 1;
    const Vec2 oldTail = Position(tail);
    if (before != m_frozenIndex && before < m_appendedFrom) {
        m_frozenDirection = Direction(before);
        m_frozenIndex = before;
    }
    NoteEdit(before);
    // The node before the tail and the new node share a point now: the edge between them goes
    // (edges past the body went first; this one is the oldest left).
    const std::uint64_t bodyEnd = m_laid - static_cast<std::uint64_t>(before);
    for (EdgeRing& ring : m_edges) {
        const std::size_t edgeMask = ring.at.size() - 1;
        while (ring.count > 0 &&
               m_edgeBase + ring.at[static_cast<std::size_t>(ring.end - ring.count) & edgeMask] <= bodyEnd)
            --ring.count;
    }
    const Vec2 place = Position(before);
    const Cells cells = CellsAt(before);
    m_pos[Index(tail)] = place;  // the new node
    m_heading[Index(tail)] = 0.0f;
    m_cells[Index(tail)] = cells;
    m_pos[Index(tail + 1)] = place;  // the tail
    m_heading[Index(tail + 1)] = 0.0f;
    m_cells[Index(tail + 1)] = cells;
    if (tail < m_appendedFrom) m_appendedFrom = tail;
    m_tailDirection = place - oldTail;
    m_tailDirectionSet = true;
    ++m_count;
}

void Trail::RemoveBeforeTail() {
    if (m_count < 3) return;
    ++m_changes;
    const int removed = m_count - 2;
    const int before = removed - 1;
    const Vec2 oldTail = Position(m_count - 1);
    if (before != m_frozenIndex && before < m_appendedFrom) {
        m_frozenDirection = Direction(before);
        m_frozenIndex = before;
    }
    NoteEdit(before);
    const Vec2 place = Position(before);
    m_pos[Index(removed)] = place;  // the tail now sits here
    m_heading[Index(removed)] = 0.0f;
    m_cells[Index(removed)] = CellsAt(before);
    m_tailDirection = place - oldTail;
    m_tailDirectionSet = true;
    --m_count;
}

}  // namespace Vermio::Game::Player
