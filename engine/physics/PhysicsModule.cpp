// The physics module's life and its fixed step: the world it keeps, the settings kept across
// worlds, and each step's order (sync, step, write back, deliver). Who is in the world is in
// PhysicsMembership.cpp, bringing the world up to date with the scene in PhysicsSync.cpp, the
// delivery of contact messages in ContactDispatch.cpp.
#include "engine/physics/PhysicsModule.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::ColliderId;
using detail::Pose;

PhysicsModule::PhysicsModule(Engine&) : m_world(std::make_unique<detail::PhysicsWorld>()) {
    ApplyGlobals();
    // Room for a race from the start (as the world reserves its own lists), so that the first
    // pickup or a late-joining collider does not make these grow mid-race. Ids only grow, so
    // a long session still doubles the id-indexed ones now and then.
    constexpr size_t PAIRS = 64, IDS = 1024;
    m_retiring.reserve(PAIRS);
    m_retired.reserve(PAIRS);
    m_entered.reserve(PAIRS);
    m_entryById.reserve(IDS);
    m_listenBits.reserve(IDS);
    m_marked.reserve(PAIRS);
    m_walk.reserve(PAIRS);
    m_changed.reserve(PAIRS);
}

void PhysicsModule::FreshWorldIfEmpty() {
    if (!m_freshWorldPending || !m_bodies.empty() || !m_colliders.empty()) return;
    m_freshWorldPending = false;
    m_world = std::make_unique<detail::PhysicsWorld>();
    m_byId.clear();
    m_entryById.clear();
    m_listenBits.clear();
    m_retiring.clear();
    m_entered.clear();
    ApplyGlobals();
}

PhysicsModule* PhysicsModule::Current() {
    Engine* e = Engine::TryGet();
    return e ? &e->GetModule<PhysicsModule>() : nullptr;
}

PhysicsModule* PhysicsModule::Existing() {
    Engine* e = Engine::TryGet();
    return e ? e->FindModule<PhysicsModule>() : nullptr;
}

Vec3& PhysicsModule::Gravity() {
    static Vec3 gravity{0, -9.81f, 0};
    return gravity;
}

std::array<uint32_t, 32>& PhysicsModule::LayerMatrix() {
    static std::array<uint32_t, 32> rows = [] {
        std::array<uint32_t, 32> r;
        r.fill(0xffffffffu);
        return r;
    }();
    return rows;
}

void PhysicsModule::ApplyGlobals() {
    if (m_world->Gravity() != Gravity()) m_world->SetGravity(Gravity());
    m_world->SetLayerMatrix(LayerMatrix());
}

void PhysicsModule::WriteBack() {
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody* rb = m_bodies[i].get();
        if (!rb || !rb->m_body || rb->isKinematic) continue;
        // A body that slept through the step is where its transform already says.
        Pose pose;
        if (!m_world->PoseIfMoved(rb->m_body, pose)) continue;
        Transform& t = rb->transform();
        t.SetPositionAndRotation(pose.position, pose.rotation);
        RememberTransform(*rb);
    }
}

void PhysicsModule::PrepareQueries() {
    std::pair<int, uint64_t> stamp{Time::frameCount(), m_steps};
    if (stamp == m_querySync) return;
    m_querySync = stamp;
    Sync();
}

void PhysicsModule::FixedStep(float dt) {
    ++m_steps;
    FreshWorldIfEmpty();
    ApplyGlobals();
    m_retired.clear();
    m_retired.swap(m_retiring);
    Sync();
    const std::vector<detail::ContactEvent>& events = m_world->Step(dt);
    WriteBack();
    Deliver(events);
    for (ColliderId id : m_retired) {
        if (InWorld(id)) continue;
        auto node = m_byId.extract(id);
        if (node.empty()) continue;
        m_entryById[id] = nullptr;
        node.mapped() = {};
        m_spareEntries.push_back(std::move(node));
    }
}

}  // namespace engine
