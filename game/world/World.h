// Class-wide registries of the live objects explosions affect. Members join when they are
// enabled and leave when they are disabled, so nothing has to search the scene.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

class Character;

/// A set of live members kept in joining order (so replays visit them the same way). Adding a
/// member twice or removing a non-member changes nothing.
template <class T>
class WorldRegistry {
public:
    void Add(T* member) {
        if (member && !Contains(member)) m_members.push_back(member);
    }
    void Remove(T* member) { std::erase(m_members, member); }
    bool Contains(const T* member) const {
        return std::find(m_members.begin(), m_members.end(), member) != m_members.end();
    }
    size_t size() const { return m_members.size(); }
    bool empty() const { return m_members.empty(); }
    /// A copy to walk while members may join or leave (an explosion can disable what it visits).
    std::vector<T*> Snapshot() const { return m_members; }
    auto begin() const { return m_members.begin(); }
    auto end() const { return m_members.end(); }

private:
    std::vector<T*> m_members;
};

/// Never instantiated: the registries live for the whole program.
class World {
public:
    World() = delete;

    /// Every enabled racer.
    static inline WorldRegistry<Character> characters;
};
