// Small builders for tests of the physics world wrapper.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/detail/PhysicsWorld.h"

namespace physics_test {

using namespace engine;
using namespace engine::detail;

// Takes full edge lengths and halves them, so Box({4, 1, 10}) is stored with half extents (2, 0.5,
// 5).
inline ShapeSettings Box(Vec3 size) {
    ShapeSettings s;
    s.type = ShapeType::Box;
    s.halfExtents = size * 0.5f;
    return s;
}

inline ShapeSettings Sphere(float radius) {
    ShapeSettings s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    return s;
}

// The height counts the round ends: the seam test lifts the centre of Capsule(0.3, 1.6) by 0.8 and
// expects it to rest on a floor at y 0, which also shows that axis 1 is y.
inline ShapeSettings Capsule(float radius, float height, int axis = 1) {
    ShapeSettings s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.axis = axis;
    return s;
}

class WorldTest : public ::testing::Test {
protected:
    PhysicsWorld world;

    // Leaves the collider's body at its default, so the position is a place in the world. Attach
    // names a body, and there the offset is relative to it.
    ColliderId Static(ShapeSettings shape, Vec3 position, bool trigger = false, int layer = 0) {
        ColliderSettings c;
        c.shape = shape;
        c.pose.position = position;
        c.isTrigger = trigger;
        c.layer = layer;
        return world.AddCollider(c);
    }

    BodyId Body(Vec3 position, BodySettings settings = {}) {
        // Quat takes w first, so (1, 0, 0, 0) is no rotation.
        return world.CreateBody(settings, {position, Quat(1, 0, 0, 0)});
    }

    ColliderId Attach(BodyId body, ShapeSettings shape, Vec3 offset = Vec3(0), bool trigger = false,
                      int layer = 0) {
        ColliderSettings c;
        c.shape = shape;
        c.body = body;
        c.pose.position = offset;
        c.isTrigger = trigger;
        c.layer = layer;
        return world.AddCollider(c);
    }

    // Linear drag keeps its default, so a test of drag sets it on the result.
    static BodySettings Weightless(BodyType type = BodyType::Dynamic) {
        BodySettings s;
        s.type = type;
        s.useGravity = false;
        s.angularDrag = 0;
        return s;
    }

    /// Steps and writes every event as "Enter T 3-7" / "Stay C 1-2" (T trigger, C collision).
    std::vector<std::string> StepLog(float dt = 0.02f) {
        std::vector<std::string> out;
        // Each call advances the world by one step, and the events keep the order in which Step
        // returned them.
        for (const ContactEvent& e : world.Step(dt)) {
            const char* phase = e.phase == ContactPhase::Enter  ? "Enter"
                                : e.phase == ContactPhase::Stay ? "Stay"
                                                                : "Exit";
            out.push_back(std::string(phase) + (e.trigger ? " T " : " C ") + std::to_string(e.a) + "-" +
                          std::to_string(e.b));
        }
        return out;
    }
};

}  // namespace physics_test
