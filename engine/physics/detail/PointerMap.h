// Private to engine/physics: values kept per object of the scene, found by the object's address
// (open addressing, linear probing). A steady set of keys allocates nothing: erasing leaves the
// room for the next insert, and the table only grows, doubling, when it is half full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::detail {

template <class Key, class Value>
class PointerMap {
public:
    /// The value for `key`, or nullptr.
    Value* Find(const Key* key) {
        if (m_slots.empty() || !key) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & Mask()) {
            Slot& s = m_slots[i];
            if (s.key == key) return &s.value;
            if (!s.key) return nullptr;
        }
    }
    /// The value for `key`, made (value-initialised) if it was not there. `key` is not null.
    Value& Get(const Key* key) {
        if (Value* v = Find(key)) return *v;
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        size_t i = Home(key);
        while (m_slots[i].key) i = (i + 1) & Mask();
        m_slots[i].key = key;
        m_slots[i].value = Value{};
        ++m_count;
        return m_slots[i].value;
    }
    void Erase(const Key* key) {
        if (m_slots.empty() || !key) return;
        size_t i = Home(key);
        while (m_slots[i].key != key) {
            if (!m_slots[i].key) return;
            i = (i + 1) & Mask();
        }
        // Backward shift: every later entry of the run that may sit in the hole moves into it,
        // so that no probe ever stops early at a slot emptied here.
        for (size_t j = (i + 1) & Mask(); m_slots[j].key; j = (j + 1) & Mask()) {
            const size_t home = Home(m_slots[j].key);
            // Whether `home` lies cyclically in (i, j]: then the entry at j stays.
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            m_slots[i] = std::move(m_slots[j]);
            m_slots[j].key = nullptr;
            i = j;
        }
        m_slots[i].key = nullptr;
        m_slots[i].value = Value{};
        --m_count;
    }
    size_t size() const { return m_count; }
    void Clear() {
        for (Slot& s : m_slots) s = Slot{};
        m_count = 0;
    }

private:
    struct Slot {
        const Key* key = nullptr;
        Value value{};
    };
    size_t Mask() const { return m_slots.size() - 1; }
    size_t Home(const Key* key) const {
        // Fibonacci hashing of the address: its low bits are alignment, its high bits alike.
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & Mask();
    }
    void Grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        m_count = 0;
        for (Slot& s : old)
            if (s.key) {
                size_t i = Home(s.key);
                while (m_slots[i].key) i = (i + 1) & Mask();
                m_slots[i] = std::move(s);
                ++m_count;
            }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

}  // namespace engine::detail
