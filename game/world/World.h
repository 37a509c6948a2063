// Class-wide registries of the live objects explosions affect, and the one explosion routine
// every impact goes through. Members join when they are enabled and leave when they are
// disabled, so nothing has to search the scene.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/math/Math.h"
#include "game/world/EffectType.h"

class Character;
class HitListener;
class PhysicsObject;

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
    /// The same into a caller's buffer, which keeps its capacity from one call to the next.
    void SnapshotInto(std::vector<T*>& out) const { out.assign(m_members.begin(), m_members.end()); }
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
    /// Every enabled loose prop.
    static inline WorldRegistry<PhysicsObject> physicsObjects;
    /// Every enabled hit listener.
    static inline WorldRegistry<HitListener> hitListeners;

    /// One impact, in this order: the effect of `effectType` at `position`; a push of every
    /// physics object nearer than `range` (linear falloff from `force` at the centre, away from
    /// it with an upward bias); a jump for every racer nearer than its own jumpDistanceLimit,
    /// and the enemy-shot stun for each of them that is not `owner` (when there is an owner);
    /// a non-bullet hit for every listener in range except `creator`. Reactions (a bomb set off)
    /// run to completion within the call of the outermost explosion (ExplosionChain says how a
    /// long chain is kept off the stack).
    static void CreateExplosion(const engine::Vec3& position, float range, float force, EffectType effectType,
                                HitListener* creator, Character* owner);
};
