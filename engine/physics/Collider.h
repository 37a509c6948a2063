// The base of the collider components. A collider is in the physics world while it is enabled
// and its object is active in the hierarchy. It moves with the nearest rigidbody on its object
// or a parent (its attached rigidbody); without one it is static. Shapes scale with the
// object's world scale. Its settings change through setters, which note the change for the
// next step (the physics sync looks only at colliders whose settings or transforms changed).
//
// Layers: queries test each collider's own layer. Pairs are filtered per Bullet object, so the
// solid colliders of one rigidbody meet what any of their layers meets: give them one layer.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class PhysicsModule;
class Rigidbody;
class SceneObject;
namespace detail {
struct ShapeSettings;
struct ColliderSettings;
}  // namespace detail

class Collider : public Behaviour {
public:
    /// Nothing per frame: its fields are read where they are used.
    unsigned FrameMessages() const override { return 0; }
    /// A trigger has no contact response; it reports OnTrigger messages instead of collisions.
    bool isTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger) { Change(m_isTrigger, trigger); }
    /// Both sides' values multiply (0 on either side: none). The solid colliders of one
    /// rigidbody all use the first one's.
    float friction() const { return m_friction; }
    void SetFriction(float f) { Change(m_friction, f); }
    float bounciness() const { return m_bounciness; }
    void SetBounciness(float b) { Change(m_bounciness, b); }

    /// Where content sets the fields (the reflection of every collider class).
    template <class Table>
    static void DescribeFields(Table& t);

    /// The rigidbody this collider moves with (nearest on its object or a parent), or nullptr.
    Rigidbody* attachedRigidbody() const;
    /// In the physics world now.
    bool IsSimulated() const { return m_id != 0; }
    /// In the physics world now, under this world id.
    bool IsSimulatedAs(uint32_t id) const { return m_id == id; }

    /// The shape in world units for the given world scale, and the centre in object space.
    virtual void DescribeShape(detail::ShapeSettings& shape, const Vec3& lossyScale, Vec3& center) const = 0;

    /// The raw values of the fields DescribeShape reads (unused ones stay 0).
    struct ShapeInputs {
        float values[7] = {};
    };
    virtual void ReadShapeInputs(ShapeInputs& out) const = 0;
    /// Whether the fields DescribeShape reads are `kept`, bit for bit (as ReadShapeInputs gave them).
    virtual bool SameShapeInputs(const ShapeInputs& kept) const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Sets a field and, in the world, notes the change for the next sync.
    template <class T>
    void Change(T& field, const T& value) {
        field = value;
        if (m_id) NoteSettingsChanged();
    }

private:
    friend class PhysicsModule;
    void NoteSettingsChanged();

    bool m_isTrigger = false;
    float m_friction = 0.6f;
    float m_bounciness = 0;
    uint32_t m_id = 0;
    Ref<Rigidbody> m_body;
    // What the world holds for it (valid while m_id is set), and what its pose was worked out
    // from, so that an unmoved collider is not described again.
    const detail::ColliderSettings* m_applied = nullptr;
    struct Described {
        Vec3 center{0, 0, 0};
        bool onBody = false;  ///< on its rigidbody's own object
        bool root = false;
        Vec3 scale{0, 0, 0};
        Vec3 position{0, 0, 0};  ///< local
        Quat rotation{1, 0, 0, 0};
        uint64_t version = 0;  ///< world values' version (0 unless neither of the above)
        // Every input of the last sync, so that a collider nothing touched since is passed over
        // in a few compares. Only a sync sets `synced`; leaving the world clears it.
        bool synced = false;
        bool isTrigger = false;
        int layer = 0;
        float friction = 0;
        float bounciness = 0;
        unsigned listeners = 0;  ///< the contact messages its objects took, as noted
        const SceneObject* parent = nullptr;
        uint64_t parentVersion = 0;  ///< the parent's world values' version (0 for a root)
        Vec3 localPosition{0, 0, 0};
        Quat localRotation{1, 0, 0, 0};
        Vec3 localScale{1, 1, 1};
        ShapeInputs shape;
    } m_described;
    // The nearest rigidbody in the world as of a hierarchy and body-set state.
    Rigidbody* m_nearest = nullptr;
    uint64_t m_nearestHierarchy = ~uint64_t(0);
    uint64_t m_nearestBodies = 0;
    uint64_t m_markedIn = 0;  ///< the last sync that found it below a changed transform
    uint64_t m_joined = 0;    ///< when it joined the world, among all colliders
};

}  // namespace engine
