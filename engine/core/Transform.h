// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Local values are stored; world values are derived by walking up the parents.
#pragma once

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
};

}  // namespace engine
