// IdMap: a map from non-zero 64-bit ids to pointers, for the arena's registries (key nodes,
// food, live snakes by id). Open addressing with linear probing and backward-shift deletion:
// lookups, inserts and removals allocate nothing until the table has to grow, and the table
// never shrinks, so a warm arena runs without allocating. It is never iterated by the
// simulation (its slot order is not part of any rule).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vermio::Game {

template <typename T>
class IdMap {
public:
    explicit IdMap(std::size_t initialCapacity = 64) { Rehash(RoundUp(initialCapacity)); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    T* Find(std::uint64_t id) const {
        if (id == 0) return nullptr;
        for (std::size_t i = Slot(id);; i = (i + 1) & m_mask) {
            const Entry& e = m_entries[i];
            if (e.id == id) return e.value;
            if (e.id == 0) return nullptr;
        }
    }
    bool Contains(std::uint64_t id) const { return Find(id) != nullptr; }

    // Stores value under id, replacing an earlier value. Id 0 is refused.
    void Set(std::uint64_t id, T* value) {
        if (id == 0) return;
        if ((m_size + 1) * 2 > m_entries.size()) Rehash(m_entries.size() * 2);
        for (std::size_t i = Slot(id);; i = (i + 1) & m_mask) {
            Entry& e = m_entries[i];
            if (e.id == id) {
                e.value = value;
                return;
            }
            if (e.id == 0) {
                e.id = id;
                e.value = value;
                ++m_size;
                return;
            }
        }
    }

    bool Remove(std::uint64_t id) {
        if (id == 0) return false;
        std::size_t i = Slot(id);
        for (;; i = (i + 1) & m_mask) {
            if (m_entries[i].id == id) break;
            if (m_entries[i].id == 0) return false;
        }
        // Backward-shift: move later members of the probe run into the hole.
        std::size_t hole = i;
        for (std::size_t j = (hole + 1) & m_mask; m_entries[j].id != 0; j = (j + 1) & m_mask) {
            const std::size_t home = Slot(m_entries[j].id);
            const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!between) {
                m_entries[hole] = m_entries[j];
                hole = j;
            }
        }
        m_entries[hole] = Entry{};
        --m_size;
        return true;
    }

    void Clear() {
        for (Entry& e : m_entries) e = Entry{};
        m_size = 0;
    }

    // Grows the table so that `count` ids fit without a further allocation.
    void Reserve(std::size_t count) {
        if (count * 2 > m_entries.size()) Rehash(RoundUp(count * 2));
    }

private:
    struct Entry {
        std::uint64_t id = 0;
        T* value = nullptr;
    };

    static std::size_t RoundUp(std::size_t n) {
        std::size_t c = 16;
        while (c < n) c *= 2;
        return c;
    }
    std::size_t Slot(std::uint64_t id) const {
        // Fibonacci hashing spreads consecutive ids over the table.
        return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 20) & m_mask;
    }
    void Rehash(std::size_t capacity) {
        std::vector<Entry> old = std::move(m_entries);
        m_entries.assign(capacity, Entry{});
        m_mask = capacity - 1;
        m_size = 0;
        for (const Entry& e : old)
            if (e.id != 0) Set(e.id, e.value);
    }

    std::vector<Entry> m_entries;
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
};

}  // namespace Vermio::Game
