// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Local values are stored; world values are derived by walking up the parents, and each
// transform keeps the last ones it derived with the inputs they came from, so a read works out
// again only what changed.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Transform : public Component {
public:
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
    Vec3 localEulerAngles() const { return EulerAngles(localRotation); }
    void SetLocalEulerAngles(const Vec3& e) { localRotation = Euler(e); }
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
    void Rotate(const Vec3& eulerDegrees) { localRotation = localRotation * Euler(eulerDegrees); }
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

    mutable WorldCache m_world;
    static uint64_t s_pass;
    static uint64_t s_versions;
    static uint64_t s_structure;
};

}  // namespace engine
