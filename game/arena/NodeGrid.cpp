/*
 * Sorts the snakes' key nodes into square map cells, so that the touch scan reads just the cells
 * near a head. Each placed node is held twice, as an Entry in its cell's list and as a Ref under
 * its snake's slot that says where that entry sits, and the two must agree after every change.
 * Reset sizes the cells and has to run before Update, which follows the movement pass and shifts
 * only what changed, falling back to Rebuild for a new snake or a changed key step.
 */
#include "arena/NodeGrid.h"

#include <algorithm>

#include "arena/player/SnakePlayer.h"

namespace Vermio::Game {

void NodeGrid::Reset(Vec2 mapSize) {
    Clear();
    // The extra cell takes points on the far edge: a map exactly 2 cells wide gets 3.
    m_w = std::max(1, static_cast<int>(mapSize.x / CELL) + 1);
    m_h = std::max(1, static_cast<int>(mapSize.y / CELL) + 1);
    const auto cells = static_cast<std::size_t>(m_w) * static_cast<std::size_t>(m_h);
    if (m_cells.size() < cells) m_cells.resize(cells);
    // Room for the nodes a crowded cell holds (a snake coiled up in it), so that a warm arena
    // does not grow the lists.
    for (std::size_t c = 0; c < cells; ++c) m_cells[c].reserve(256);
    m_slots.reserve(1024);
    m_slotHit.reserve(1024);
    m_places.reserve(1024);
}

void NodeGrid::Clear() {
    for (auto& cell : m_cells) cell.clear();
    for (SlotState& state : m_slots) {
        // Empty refs are what makes Update rebuild the snake.
        state.refs.clear();
        state.keyStep = 0;
    }
    m_maxHit = 0.0f;
    m_current = false;
}

// Overwrites the ref, so a node already placed must go through RemoveAt first, or its old entry
// stays behind.
void NodeGrid::Add(int slot, int ref, int chain, int cell) {
    std::vector<Entry>& list = m_cells[static_cast<std::size_t>(cell)];
    Ref& r = m_slots[static_cast<std::size_t>(slot)].refs[static_cast<std::size_t>(ref)];
    r.cell = cell;
    r.index = static_cast<int>(list.size());
    list.push_back({slot, chain});
}

int NodeGrid::RefOf(const Entry& e) const {
    // Head first, the body key nodes every keyStep, the tail last (see SlotState::refs).
    const SlotState& state = m_slots[static_cast<std::size_t>(e.slot)];
    // A negative chain marks the tail, found by the size of refs. With a key step of 4, chain 12
    // is ref 3.
    if (e.chain <= 0) return e.chain == 0 ? 0 : static_cast<int>(state.refs.size()) - 1;
    return e.chain / state.keyStep;
}

void NodeGrid::RemoveAt(int slot, int ref) {
    Ref& r = m_slots[static_cast<std::size_t>(slot)].refs[static_cast<std::size_t>(ref)];
    if (r.cell < 0) return;
    std::vector<Entry>& list = m_cells[static_cast<std::size_t>(r.cell)];
    const Entry moved = list.back();
    list[static_cast<std::size_t>(r.index)] = moved;
    // The last entry fills the gap, so its ref must learn the new index. If the removed entry was
    // itself last, this writes to its own ref, which is reset below.
    m_slots[static_cast<std::size_t>(moved.slot)].refs[static_cast<std::size_t>(RefOf(moved))].index = r.index;
    list.pop_back();
    r.cell = -1;
    r.index = -1;
}

void NodeGrid::Place(int slot, int ref, int chain, int cell) {
    const Ref& r = m_slots[static_cast<std::size_t>(slot)].refs[static_cast<std::size_t>(ref)];
    if (r.cell == cell) return;
    RemoveAt(slot, ref);
    Add(slot, ref, chain, cell);
}

void NodeGrid::RemoveSlot(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size()) return;
    SlotState& state = m_slots[static_cast<std::size_t>(slot)];
    // The refs keep their full length until the loop ends, because RefOf finds the tail by that
    // length.
    for (int ref = static_cast<int>(state.refs.size()) - 1; ref >= 0; --ref) RemoveAt(slot, ref);
    state.refs.clear();
    state.keyStep = 0;
}

void NodeGrid::Rebuild(Player::SnakePlayer& s, SlotState& state) {
    // This comes before keyStep changes: removal maps the old entries back to refs with the old
    // step.
    RemoveSlot(s.slot);
    const Player::Trail& trail = s.GetTrail();
    const Data::SnakeData& data = s.SnakeData();
    const int step = Player::KeyStepOf(data);
    state.keyStep = step;
    // Length 50 with step 8 gives 6 body nodes at 8 to 48, so 8 refs with head and tail.
    const int body = data.length / step;
    state.refs.assign(static_cast<std::size_t>(body) + 2, Ref{});
    const auto add = [&](int ref, int chain, int point) { Add(s.slot, ref, chain, trail.CellsAt(point).grid); };
    add(0, 0, 0);
    for (int j = 1; j <= body; ++j) add(j, j * step, j * step);
    add(body + 1, -1, trail.Count() - 1);
    state.since = trail.Laid();
    s.SettleTrail(Player::Trail::GRID_EDGE);
}

void NodeGrid::Update(const std::vector<Player::SnakePlayer*>& snakes) {
    m_maxHit = 0.0f;
    // A snake alone meets no other node: the grid waits (the next update catches up).
    m_current = snakes.size() >= 2;
    if (!m_current) return;
    for (Player::SnakePlayer* s : snakes) {
        if (s->slot < 0) continue;
        const auto slot = static_cast<std::size_t>(s->slot);
        if (m_slots.size() <= slot) {
            const std::size_t from = m_slots.size();
            m_slots.resize(std::max(slot + 1, from * 2));
            for (std::size_t i = from; i < m_slots.size(); ++i) m_slots[i].refs.reserve(256);
        }
        if (m_slotHit.size() <= slot) m_slotHit.resize(std::max(slot + 1, m_slotHit.size() * 2), 0.0f);
        if (m_places.size() <= slot) m_places.resize(std::max(slot + 1, m_places.size() * 2));
        m_places[slot] = s->GetTrail().GetPlaces();
        const float hit = s->MaxHitBound();
        m_slotHit[slot] = hit;
        m_maxHit = std::max(m_maxHit, hit);

        // Taken after the resize above, which could otherwise leave this reference dangling.
        SlotState& state = m_slots[slot];
        const Data::SnakeData& data = s->SnakeData();
        const int step = Player::KeyStepOf(data);
        if (state.refs.empty() || state.keyStep != step) {
            Rebuild(*s, state);
            continue;
        }
        const Player::Trail& trail = s->GetTrail();
        // Growth and shedding change the body's key nodes only at its end: the tail's entry
        // goes, body entries follow the length, the tail comes back last.
        const int body = data.length / step;
        int have = static_cast<int>(state.refs.size()) - 2;
        if (have != body) {
            // The tail leaves first: while refs changes length, RefOf would resolve its entry to
            // the wrong ref.
            RemoveAt(s->slot, have + 1);
            state.refs.pop_back();
            for (; have > body; --have) {
                RemoveAt(s->slot, have);
                state.refs.pop_back();
            }
            for (; have < body; ++have) {
                state.refs.emplace_back();
                // Going from 6 to 8 body nodes at step 8 adds points 56 and 64 as refs 7 and 8;
                // the tail becomes ref 9.
                const int point = (have + 1) * step;
                Add(s->slot, have + 1, point, trail.CellsAt(point).grid);
            }
            state.refs.emplace_back();
            Add(s->slot, body + 1, -1, trail.CellsAt(trail.Count() - 1).grid);
        }
        Place(s->slot, 0, 0, trail.CellsAt(0).grid);
        trail.ForEachMovedKeyNode(state.since, Player::Trail::GRID_EDGE, step,
                                  [&](int k, int j) { Place(s->slot, j, k, trail.CellsAt(k).grid); });
        Place(s->slot, body + 1, -1, trail.CellsAt(trail.Count() - 1).grid);
        // The next update looks for moved body nodes from this mark on.
        state.since = trail.Laid();
        s->SettleTrail(Player::Trail::GRID_EDGE);
    }
}

}  // namespace Vermio::Game
