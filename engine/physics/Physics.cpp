/*
 * Turns the static query and settings calls into work on PhysicsModule. A query gives up if no
 * module exists; otherwise it brings the world up to date, casts, and resolves the collider id in
 * the answer to a live collider through ToHit. The bool overloads wrap the optional ones. Gravity
 * and the layer matrix are static values of the module, so they can be set before any world
 * exists; ApplyGlobals copies them into a world when it is created and at each fixed step.
 */
#include "engine/physics/Physics.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// An id that no longer leads to a collider counts as a miss, so a returned hit has a non-null
// collider.
std::optional<RaycastHit> ToHit(PhysicsModule& m, bool found, const detail::QueryHit& q) {
    if (!found) return std::nullopt;
    RaycastHit hit;
    hit.point = q.point;
    hit.normal = q.normal;
    hit.distance = q.distance;
    hit.collider = m.Find(q.collider);
    if (!hit.collider) return std::nullopt;
    return hit;
}

}  // namespace

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

// The body's transform wins: a hit on a collider in a child object below a rigidbody gives the
// body's object, not the child.
Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return &rb->transform();
    return collider ? &collider->transform() : nullptr;
}

std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsModule* m = PhysicsModule::Existing();
    if (!m) return std::nullopt;
    // Must come before the cast, or the world would still hold older poses and settings; it
    // returns at once if this frame and step were already synced.
    m->PrepareQueries();
    detail::QueryHit q;
    bool found = m->world().Raycast(origin, direction, maxDistance, layerMask.value, triggers, q);
    return ToHit(*m, found, q);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
    auto found = Raycast(origin, direction, maxDistance, layerMask, triggers);
    // On a miss the caller's hit keeps its earlier contents.
    if (found) hit = *found;
    return found.has_value();
}

std::optional<RaycastHit> Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                              float maxDistance, LayerMask layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsModule* m = PhysicsModule::Existing();
    if (!m) return std::nullopt;
    m->PrepareQueries();
    detail::QueryHit q;
    bool found = m->world().SphereCast(origin, radius, direction, maxDistance, layerMask.value, triggers, q);
    return ToHit(*m, found, q);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    auto found = SphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
    if (found) hit = *found;
    return found.has_value();
}

Vec3 Physics::gravity() {
    return PhysicsModule::Gravity();
}

void Physics::SetGravity(const Vec3& g) {
    PhysicsModule::Gravity() = g;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // Each layer is both a row index and a shift count, so values outside 0 to 31 are dropped.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
    auto& rows = PhysicsModule::LayerMatrix();
    // A set bit means the two layers collide. Ignoring layers 2 and 5 clears bit 5 of row 2 and
    // bit 2 of row 5, keeping the matrix symmetric.
    auto set = [&](int x, int y) {
        uint32_t bit = 1u << y;
        rows[size_t(x)] = ignore ? rows[size_t(x)] & ~bit : rows[size_t(x)] | bit;
    };
    set(layerA, layerB);
    set(layerB, layerA);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    // Out-of-range layers report "not ignored", the same answer as an untouched pair.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return ((PhysicsModule::LayerMatrix()[size_t(layerA)] >> layerB) & 1u) == 0;
}

}  // namespace engine
