#include "engine/core/TransformChanges.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

TransformChanges::Cursor::Cursor() {
    s_cursors.push_back(this);
}

TransformChanges::Cursor::~Cursor() {
    if (m_started) --s_started;
    std::erase(s_cursors, this);
    Compact();
}

bool TransformChanges::InFeed(const Transform& t) {
    return t.m_feedEntry >= s_base && t.m_feedEntry - s_base < s_entries.size() &&
           s_entries[t.m_feedEntry - s_base] == &t;
}

void TransformChanges::Note(Transform& t) {
    t.m_notedIn = s_reads;
    // Nobody would read it: a consumer's first read looks at everything anyway.
    if (s_started == 0) return;
    if (t.m_followers == 0 && t.sceneObject().children().empty()) return;
    // Some consumer has read its earlier entry (a read came in between): it moves to the end,
    // where every consumer finds it that has not read it since.
    if (InFeed(t)) s_entries[t.m_feedEntry - s_base] = nullptr;
    if (s_entries.size() >= MAX_ENTRIES) {
        Overflow();
        return;
    }
    t.m_feedEntry = s_base + s_entries.size();
    s_entries.push_back(&t);
}

void TransformChanges::Overflow() {
    for (Cursor* c : s_cursors) c->m_started = false;
    s_started = 0;
    s_base += s_entries.size();
    s_entries.clear();
}

void TransformChanges::Forget(Transform& t) {
    if (InFeed(t)) s_entries[t.m_feedEntry - s_base] = nullptr;
}

bool TransformChanges::Read(Cursor& cursor, std::vector<Transform*>& out) {
    out.clear();
    const bool complete = cursor.m_started;
    ++s_reads;
    if (complete) {
        for (size_t i = size_t(cursor.m_position - s_base); i < s_entries.size(); ++i)
            if (Transform* t = s_entries[i]) {
                t->m_readIn = s_reads;
                out.push_back(t);
            }
    } else {
        cursor.m_started = true;
        ++s_started;
    }
    cursor.m_position = s_base + s_entries.size();
    Compact();
    return complete;
}

void TransformChanges::Compact() {
    const uint64_t end = s_base + s_entries.size();
    uint64_t oldest = end;
    for (const Cursor* c : s_cursors)
        if (c->m_started) oldest = std::min(oldest, c->m_position);
    if (oldest == end) {  // the usual case: everything has been read by everyone
        s_base = end;
        s_entries.clear();
        return;
    }
    // Dropping the front moves the rest: only once it is at least half of the feed.
    const size_t read = size_t(oldest - s_base);
    if (read * 2 < s_entries.size()) return;
    s_entries.erase(s_entries.begin(), s_entries.begin() + static_cast<std::ptrdiff_t>(read));
    s_base = oldest;
}

bool TransformChanges::WorkOutFollowedBelow(const Transform& t) {
    // Every change to the set of children anywhere changes the structure version.
    const uint64_t structure = Transform::structureVersion();
    bool followed = false;
    s_walk.clear();
    s_walk.push_back(&t);
    while (!s_walk.empty() && !followed) {
        const Transform* x = s_walk.back();
        s_walk.pop_back();
        for (const std::unique_ptr<SceneObject>& child : x->sceneObject().children()) {
            const Transform& c = child->transform();
            if (c.m_followers > 0) {
                followed = true;
                break;
            }
            if (!child->children().empty()) s_walk.push_back(&c);
        }
    }
    t.m_belowStructure = structure;
    t.m_belowFollows = s_follows;
    t.m_followedBelow = followed;
    return followed;
}

void TransformChanges::Follow(Transform& t) {
    ++s_follows;
    ++t.m_followers;
    // Left out when it was noted without followers: noted again now.
    if (t.m_notedIn == s_reads && !InFeed(t)) t.m_notedIn = 0;
    t.NoteChanged();
}

void TransformChanges::Unfollow(Transform& t) {
    ++s_follows;
    if (t.m_followers > 0) --t.m_followers;
}

}  // namespace engine
