// The feed of changed transforms, with a cursor per consumer: each consumer (the physics sync,
// and whatever else derives something from world poses) reads the transforms changed since its
// own last read, and one consumer's reading takes nothing from another's.
//
// A transform is noted when a setter writes it and when something else a consumer derives from
// it changes (Transform::NoteChanged: a collider's fields, the layer, the contact listeners). A
// change to a transform changes every world value below it, so a consumer looks at the whole
// subtree of each transform it reads. A transform without children that no consumer follows is
// left out (a spinning coin's visual): nobody derives anything from it; following one notes it
// (Follow), and a child that comes later changes the hierarchy, which consumers see anyway.
//
// The feed holds each transform at most once: a transform noted again after some consumer read
// it moves to the end, so every consumer that has not read it yet still finds it there once.
// The feed keeps only what some consumer has not read; a read whose cursor missed something
// (its first read, or more changes than the feed holds) says so, and that consumer looks at
// everything itself. Single-threaded, like the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Transform;

class TransformChanges {
public:
    /// One consumer's place in the feed. The feed keeps its address, so it is neither copied
    /// nor moved; destroying it lets the feed drop what only this consumer had left to read.
    class Cursor {
    public:
        Cursor();
        ~Cursor();
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;

    private:
        friend class TransformChanges;
        uint64_t m_position = 0;  ///< the feed's sequence number of the first entry not read yet
        bool m_started = false;   ///< read once, and nothing lost since
    };

    /// The transforms changed since this cursor's last read, each once (destroyed ones left
    /// out), into `out` (cleared first; it keeps its capacity). True when that is everything
    /// since the last read; false on the cursor's first read or after the feed overflowed (then
    /// `out` is empty and the caller looks at everything).
    static bool Read(Cursor& cursor, std::vector<Transform*>& out);
    /// Whether `t` was in what the latest Read (by any consumer) handed out: a consumer walking
    /// the subtrees of what it just read skips those whose root it will walk on its own.
    static inline bool InLatestRead(const Transform& t);  // (defined in Transform.h)

    /// A consumer derives something from this transform even while it has no children (a
    /// collider on it): it is listed whenever it changes. Counted; each Follow is undone by one
    /// Unfollow. Follow notes the transform as changed, so every consumer looks at it again.
    static void Follow(Transform& t);
    static void Unfollow(Transform& t);
    static inline bool Followed(const Transform& t);  // (defined in Transform.h)
    /// Whether some transform strictly below `t` is followed. The answer is kept on `t` until
    /// the hierarchy or the set of followed transforms changes, so asking again costs two
    /// compares: a consumer walking the subtree of a changed transform skips the parts that
    /// carry nothing of anyone's (a racer's animated bones).
    static inline bool FollowedBelow(const Transform& t);  // (defined in Transform.h)

    /// Changes with every read. A transform noted since the latest read is in the feed (or left
    /// out) for every consumer already, so writing it again costs one compare.
    static uint64_t reads() { return s_reads; }

    /// Beyond this many transforms in the feed (a level being built while a consumer waits),
    /// it stops growing and every consumer's next read looks at everything instead.
    static constexpr size_t MAX_ENTRIES = size_t(1) << 16;

private:
    friend class Transform;
    static void Note(Transform& t);
    /// `t` is being destroyed.
    static void Forget(Transform& t);
    static bool InFeed(const Transform& t);
    static bool WorkOutFollowedBelow(const Transform& t);
    /// Drops what every started cursor has read.
    static void Compact();
    static void Overflow();

    static inline uint64_t s_reads = 1;
    static inline uint64_t s_base = 0;  ///< sequence number of s_entries[0]
    static inline std::vector<Transform*> s_entries;
    static inline std::vector<Cursor*> s_cursors;
    static inline size_t s_started = 0;  ///< cursors with m_started set
    static inline uint64_t s_follows = 1;  ///< changes with every Follow and Unfollow
    static inline std::vector<const Transform*> s_walk;  ///< FollowedBelow's, kept for its capacity
};

}  // namespace engine
