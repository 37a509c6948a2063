// Private to engine/physics: records by id. Ids only grow, so the records sit in one vector in
// id order (a new one goes at the end; a walk visits them in creation order without chasing
// tree nodes), and a second vector indexed by id finds one in a single load. That index grows
// with the ids a world ever handed out, 8 bytes each, for the life of the world (one scene).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine::detail {

template <class Rec>
class IdTable {
public:
    struct Entry {
        uint32_t id;
        std::unique_ptr<Rec> rec;
    };

    /// Room for ids below `ids` (and as many records) without growing.
    void Reserve(size_t ids) {
        m_entries.reserve(ids);
        m_byId.reserve(ids);
    }
    Rec* Find(uint32_t id) const { return id < m_byId.size() ? m_byId[id] : nullptr; }
    /// `id` is larger than every id in the table.
    Rec& Add(uint32_t id, std::unique_ptr<Rec> rec) {
        if (id >= m_byId.size()) m_byId.resize(size_t(id) + 1, nullptr);
        m_byId[id] = rec.get();
        return *m_entries.emplace_back(Entry{id, std::move(rec)}).rec;
    }
    void Erase(uint32_t id) { Take(id); }
    /// Removes the record from the table and hands it over (null if there is none).
    std::unique_ptr<Rec> Take(uint32_t id) {
        if (!Find(id)) return nullptr;
        m_byId[id] = nullptr;
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                   [](const Entry& e, uint32_t v) { return e.id < v; });
        std::unique_ptr<Rec> rec = std::move(it->rec);
        m_entries.erase(it);
        return rec;
    }
    bool Contains(uint32_t id) const { return Find(id) != nullptr; }

    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    std::vector<Rec*> m_byId;
};

}  // namespace engine::detail
