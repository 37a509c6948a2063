// Private to engine/physics: records by id, kept in one vector sorted by id. Ids only grow, so a
// new record goes at the end; a lookup is a binary search over contiguous memory, and a walk
// visits the records in creation order without chasing tree nodes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::detail {

template <class Rec>
class IdTable {
public:
    struct Entry {
        uint32_t id;
        std::unique_ptr<Rec> rec;
    };

    Rec* Find(uint32_t id) const {
        auto it = Lower(id);
        return it != m_entries.end() && it->id == id ? it->rec.get() : nullptr;
    }
    /// `id` is larger than every id in the table.
    Rec& Add(uint32_t id, std::unique_ptr<Rec> rec) {
        return *m_entries.emplace_back(Entry{id, std::move(rec)}).rec;
    }
    void Erase(uint32_t id) {
        auto it = Lower(id);
        if (it != m_entries.end() && it->id == id) m_entries.erase(it);
    }
    bool Contains(uint32_t id) const { return Find(id) != nullptr; }

    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    typename std::vector<Entry>::const_iterator Lower(uint32_t id) const {
        return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                [](const Entry& e, uint32_t v) { return e.id < v; });
    }
    std::vector<Entry> m_entries;
};

}  // namespace engine::detail
