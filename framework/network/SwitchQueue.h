// SwitchQueue<T>: the double-buffered hand-over queue between one producer thread and one
// consumer thread. The producer pushes under the queue's own lock; the consumer switches the
// two sides under that lock and then pops from its side without locking.
//
// Slots are reused: a popped element stays in its slot (with its storage, e.g. a vector's
// capacity) and is overwritten by a later push, so a warmed-up queue allocates nothing.
// Elements left unpopped on the consume side at the next Switch move to the produce side,
// behind nothing and ahead of what is pushed afterwards; they are therefore consumed after
// the elements that arrived in between.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace Tarn::Network {

struct Utility {
    template <typename T>
    static void Swap(T& a, T& b) noexcept {
        using std::swap;
        swap(a, b);
    }
};

template <typename T>
class SwitchQueue {
public:
    explicit SwitchQueue(std::size_t capacity = 16) {
        mConsumeQueue.reserve(capacity);
        mProduceQueue.reserve(capacity);
    }

    // --- producer (any thread; under the lock)
    void Push(T item) {
        PushWith([&](T& slot) { slot = std::move(item); });
    }
    // Fills a reused slot in place; refuses (false) when the produce side already holds limit.
    template <typename Fill>
    bool PushWith(Fill&& fill, std::size_t limit = static_cast<std::size_t>(-1)) {
        std::lock_guard lock(m_lock);
        if (m_produceCount >= limit) return false;
        if (m_produceCount == mProduceQueue.size()) mProduceQueue.emplace_back();
        fill(mProduceQueue[m_produceCount]);
        ++m_produceCount;
        return true;
    }

    // --- consumer (one thread)
    void Switch() {
        std::lock_guard lock(m_lock);
        // Unconsumed elements go to the front of the side that becomes the produce side.
        std::rotate(mConsumeQueue.begin(), mConsumeQueue.begin() + static_cast<std::ptrdiff_t>(m_readIndex),
                    mConsumeQueue.begin() + static_cast<std::ptrdiff_t>(m_consumeCount));
        const std::size_t left = m_consumeCount - m_readIndex;
        Utility::Swap(mConsumeQueue, mProduceQueue);
        m_consumeCount = m_produceCount;
        m_produceCount = left;
        m_readIndex = 0;
    }
    bool Empty() const { return m_readIndex >= m_consumeCount; }
    T& Pop() { return mConsumeQueue[m_readIndex++]; }  // only when !Empty(); valid until Switch
    std::size_t ConsumeCount() const { return m_consumeCount - m_readIndex; }

    void Clear() {
        std::lock_guard lock(m_lock);
        m_produceCount = m_consumeCount = m_readIndex = 0;
    }

private:
    std::vector<T> mConsumeQueue;
    std::vector<T> mProduceQueue;
    std::size_t m_consumeCount = 0;  // slots in use on the consume side
    std::size_t m_readIndex = 0;     // next slot to pop
    std::size_t m_produceCount = 0;  // slots in use on the produce side (under m_lock)
    std::mutex m_lock;               // belongs to the queue, not to a side
};

}  // namespace Tarn::Network
