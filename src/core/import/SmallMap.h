#pragma once

#include <utility>
#include <vector>

// A map of a handful of entries kept in one vector: a ledger row holds a
// dozen fields at most, and a hash table per row (a kilobyte or more each)
// made a ledger of 100,000 rows take half a gigabyte.
template<typename Key, typename Value>
class SmallMap
{
public:
    using Entry = std::pair<Key, Value>;

    Value value(const Key &key, const Value &fallback = Value()) const
    {
        const Entry *e = find(key);
        return e ? e->second : fallback;
    }
    bool contains(const Key &key) const { return find(key) != nullptr; }
    const Entry *find(const Key &key) const
    {
        for (const Entry &e : m_entries)
            if (e.first == key)
                return &e;
        return nullptr;
    }
    void insert(const Key &key, const Value &value)
    {
        for (Entry &e : m_entries)
            if (e.first == key) {
                e.second = value;
                return;
            }
        m_entries.emplace_back(key, value);
    }
    // The value, removed; a default value when there is none.
    Value take(const Key &key)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == key) {
                Value v = std::move(it->second);
                m_entries.erase(it);
                return v;
            }
        return Value();
    }
    bool isEmpty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};
