// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Local values are stored; world values are derived by walking up the parents, and each
// transform keeps the last ones it derived with the inputs they came from, so a read works out
// again only what changed. Every write goes through a setter, which notes the transform in a
// list of changed ones: the physics sync reads that list instead of looking at every collider.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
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

    // Changes since the last take: every transform written through a setter, and every one whose
    // object had something else that a consumer derives from it changed (NoteChanged: a
    // collider's fields, the layer, the contact listeners). A change to a transform changes
    // every world value below it, so a consumer looks at the whole subtree of each entry.
    // A transform without children that nothing watches is left out (a spinning coin's visual):
    // nobody derives anything from it, and a watcher that comes later notes itself
    // (NoteWatched); a child that comes later changes the hierarchy, which consumers see anyway.
    /// Notes this transform as changed (once per take).
    void NoteChanged() {
        if (m_changedIn != s_takes) NoteFirstChange();
    }
    /// Notes this transform as changed for a watcher that just started watching it.
    void NoteWatched() {
        if (m_changedIn == s_takes && !m_listed) m_changedIn = 0;
        NoteChanged();
    }
    /// Hands the changed transforms over (`out` is swapped with the list, so both keep their
    /// capacity; destroyed entries read nullptr). `lastTake` is the caller's own counter: the
    /// result is true when the list holds everything since that caller's previous take, false
    /// when someone else took in between or too many changed to list (then look at everything).
    static bool TakeChanged(uint64_t& lastTake, std::vector<Transform*>& out);

    /// Components that follow this transform's world values closely (colliders in a physics
    /// world) count themselves here, so a consumer of the changed list skips the objects
    /// nobody watches without looking at their components; with one watcher, `watcher` is it.
    int watchers = 0;
    Component* watcher = nullptr;
    /// Scratch for a consumer's walk over the subtrees of changed transforms (which walk
    /// reached this transform last), so that each object is visited once per walk.
    uint64_t walkMark = 0;

private:
    struct WorldCache {
        uint64_t pass = 0;
        uint64_t version = 0;
        uint64_t parentVersion = 0;
        const Transform* parent = nullptr;
        // The local values the world values came from.
        Vec3 localPosition{0, 0, 0};
        Quat localRotation{1, 0, 0, 0};
        Vec3 localScale{1, 1, 1};
        Mat4 matrix{1.0f};
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
    };
    const WorldCache& Refreshed() const { return m_world.pass == s_pass ? m_world : Refresh(); }
    const WorldCache& Refresh() const;
    /// Up to date now, whatever was written since the last pass.
    const WorldCache& Current() const;

    void NoteFirstChange();

    Vec3 m_localPosition{0, 0, 0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1, 1, 1};
    mutable WorldCache m_world;
    uint64_t m_changedIn = 0;  ///< the take whose list holds (or left out) this transform
    bool m_listed = false;     ///< whether that list holds it
    size_t m_changedAt = 0;    ///< its place in that list
    static uint64_t s_takes;
    static bool s_changedOverflow;
    static std::vector<Transform*> s_changed;
    static uint64_t s_pass;
    static uint64_t s_versions;
    static uint64_t s_structure;
    static uint64_t s_hierarchy;
};

}  // namespace engine
