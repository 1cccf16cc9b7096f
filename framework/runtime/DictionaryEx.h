// Containers with the lookups the arena and networking code lean on. Both iterate in a
// defined order (DictionaryEx by key, MapList by insertion), never by hash.
#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace Tarn {

// A map whose lookup of a missing key yields V's default value instead of failing.
template <typename K, typename V>
class DictionaryEx {
public:
    DictionaryEx() = default;

    V Get(const K& key) const {  // the default V when key is missing
        const auto it = m_map.find(key);
        return it == m_map.end() ? V{} : it->second;
    }
    void Set(const K& key, V value) { m_map.insert_or_assign(key, std::move(value)); }  // adds or replaces
    V& operator[](const K& key) { return m_map[key]; }  // inserts a default V when missing
    bool ContainsKey(const K& key) const { return m_map.contains(key); }
    bool Remove(const K& key) { return m_map.erase(key) != 0; }
    void Clear() { m_map.clear(); }
    std::size_t Count() const { return m_map.size(); }

    auto begin() { return m_map.begin(); }
    auto end() { return m_map.end(); }
    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

private:
    std::map<K, V> m_map;
};

namespace Common {

// A map that also keeps its values in insertion order (a replaced value moves to the end).
template <typename K, typename V>
class MapList {
public:
    V Get(const K& key) const {  // the default V when key is missing
        const auto it = m_map.find(key);
        return it == m_map.end() ? V{} : it->second;
    }
    // Replaces the value and moves it to the end of the list, or adds it.
    void Set(const K& key, V value) {
        EraseFromList(key);
        m_map.insert_or_assign(key, value);
        m_list.push_back({key, std::move(value)});
    }
    bool Add(const K& key, V value) {  // false if the key exists
        if (m_map.contains(key)) return false;
        m_map.emplace(key, value);
        m_list.push_back({key, std::move(value)});
        return true;
    }
    bool Remove(const K& key) {  // false if absent
        if (m_map.erase(key) == 0) return false;
        EraseFromList(key);
        return true;
    }
    bool ContainsKey(const K& key) const { return m_map.contains(key); }
    void Clear() {
        m_map.clear();
        m_list.clear();
    }
    std::size_t Count() const { return m_list.size(); }

    // Values in insertion order.
    std::vector<V> Values() const {
        std::vector<V> values;
        values.reserve(m_list.size());
        for (const auto& entry : m_list) values.push_back(entry.second);
        return values;
    }
    const V& ValueAt(std::size_t index) const { return m_list[index].second; }

private:
    void EraseFromList(const K& key) {
        const auto it = std::find_if(m_list.begin(), m_list.end(), [&](const auto& e) { return e.first == key; });
        if (it != m_list.end()) m_list.erase(it);
    }

    std::map<K, V> m_map;
    std::vector<std::pair<K, V>> m_list;
};

}  // namespace Common
}  // namespace Tarn
