// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Local values are stored; world values are derived by walking up the parents, and each
// transform keeps the last ones it derived with the inputs they came from, so a read works out
// again only what changed. Every write goes through a setter, which notes the transform in the
// feed of changed ones (TransformChanges): the physics sync reads that feed instead of looking
// at every collider.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/TransformChanges.h"
#include "engine/math/Math.h"

namespace engine {

class Transform : public Component {
public:
    ~Transform() override;

    const Vec3& localPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vec3& p) {
        m_localPosition = p;
        NoteChanged();
    }
    const Quat& localRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quat& q) {
        m_localRotation = q;
        NoteChanged();
    }
    const Vec3& localScale() const { return m_localScale; }
    void SetLocalScale(const Vec3& s) {
        m_localScale = s;
        NoteChanged();
    }

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    /// SetPosition then SetRotation, bit for bit, looking up the parent's world values once.
    void SetPositionAndRotation(const Vec3& world, const Quat& worldRotation);
    /// position() and rotation() at once, bit for bit.
    void GetPositionAndRotation(Vec3& world, Quat& worldRotation) const;
    Vec3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
    Vec3 localEulerAngles() const { return EulerAngles(m_localRotation); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Euler(e)); }
    /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Mat4 localMatrix() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const;
    Vec3 TransformVector(const Vec3& local) const;

    void Translate(const Vec3& delta) { SetPosition(position() + delta); }
    void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(m_localRotation * Euler(eulerDegrees)); }
    void LookAt(const Vec3& worldPoint, const Vec3& up = Vectors::up);

    Transform* parent() const;
    /// Moves the object under `newParent` (nullptr: a root of its scene). With worldPositionStays
    /// the world pose is kept, otherwise the local values are.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    /// A direct child by name, or nullptr.
    Transform* FindChild(std::string_view name) const;
    /// A descendant by '/'-separated path of names ("Door/Frame").
    Transform* FindPath(std::string_view path) const;
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform* root() const;

    // Engine passes that read many world poses while nothing writes a transform (the physics
    // sync, gathering a render frame) call BeginWorldPass() first and then the pass* values:
    // each transform works its world values out once per pass, from its parent's, so a pass
    // costs one step per object however deep the hierarchy. The results are bit for bit those
    // of the functions above. Outside such a pass they may be stale.
    static void BeginWorldPass();
    const Mat4& passLocalToWorld() const { return Refreshed().matrix; }
    const Vec3& passPosition() const { return Refreshed().position; }
    const Quat& passRotation() const { return Refreshed().rotation; }
    const Vec3& passLossyScale() const { return Refreshed().scale; }
    /// Changes whenever the world values above changed since an earlier pass (never 0).
    uint64_t passVersion() const { return Refreshed().version; }

    /// Changes whenever objects gain or lose parents, children or components anywhere.
    static uint64_t structureVersion() { return s_structure; }
    static void StructureChanged() { ++s_structure; }
    /// Changes whenever an object is given a new parent (or becomes a root): what is above an
    /// object changes only then (destroying objects and adding or removing components do not).
    static uint64_t hierarchyVersion() { return s_hierarchy; }
    static void HierarchyChanged() {
        ++s_hierarchy;
        ++s_structure;
    }

    /// Notes this transform in the feed of changed ones (TransformChanges; once between two
    /// reads of the feed): for a write, and for a change to something a consumer derives from
    /// this transform (a collider's fields, the layer, the contact listeners).
    void NoteChanged() {
        m_written = ++s_writes;
        if (m_notedIn != TransformChanges::reads()) TransformChanges::Note(*this);
    }

private:
    struct WorldCache {
        uint64_t pass = 0;
        uint64_t version = 0;
        uint64_t parentVersion = 0;
        const Transform* parent = nullptr;
        uint64_t written = 0;  // the transform's write stamp when the local values below were taken
        // The local values the world values came from.
        Vec3 localPosition{0, 0, 0};
        Quat localRotation{1, 0, 0, 0};
        Vec3 localScale{1, 1, 1};
        Mat4 matrix{1.0f};
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
        // The inverse of `matrix`, worked out when first asked for (writing the world pose of
        // several children of one parent inverts the parent's matrix once).
        uint64_t inverseVersion = 0;
        Mat4 inverse{1.0f};
    };
    const WorldCache& Refreshed() const { return m_world.pass == s_pass ? m_world : Refresh(); }
    const WorldCache& Refresh() const;
    /// Up to date now, whatever was written since the last pass.
    const WorldCache& Current() const;

    Vec3 m_localPosition{0, 0, 0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1, 1, 1};
    mutable WorldCache m_world;
    // Renewed by every write (NoteChanged): an unchanged stamp means unchanged local values.
    uint64_t m_written = 0;
    // The feed's bookkeeping (TransformChanges).
    friend class TransformChanges;
    uint64_t m_notedIn = 0;           ///< the feed's reads() when this was last noted
    uint64_t m_feedEntry = ~uint64_t(0);  ///< its entry's sequence number, if it has one
    uint64_t m_readIn = 0;            ///< the read that last handed it out
    uint32_t m_followers = 0;
    // TransformChanges::FollowedBelow's last answer, and the versions it holds for.
    mutable uint64_t m_belowStructure = 0;
    mutable uint64_t m_belowFollows = 0;
    mutable bool m_followedBelow = true;
    static uint64_t s_pass;
    static uint64_t s_versions;
    static uint64_t s_writes;
    static uint64_t s_structure;
    static uint64_t s_hierarchy;
};

// Read in every step of a walk over changed subtrees, so kept inline.
inline bool TransformChanges::InLatestRead(const Transform& t) {
    return t.m_readIn == s_reads;
}
inline bool TransformChanges::Followed(const Transform& t) {
    return t.m_followers > 0;
}
inline bool TransformChanges::FollowedBelow(const Transform& t) {
    if (t.m_belowStructure == Transform::s_structure && t.m_belowFollows == s_follows) return t.m_followedBelow;
    return WorkOutFollowedBelow(t);
}

}  // namespace engine
