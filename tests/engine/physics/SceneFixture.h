// A running engine with helpers to build physics objects, and a behaviour that records the
// physics messages it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using namespace engine;

/// Appends "<object>: <message> <other object>" for every physics message.
class Recorder : public Behaviour {
public:
    // Borrowed, not owned; Record points it at the fixture's log. While it is null no lines are
    // written, but collisions are still stored.
    std::vector<std::string>* log = nullptr;
    std::vector<Collision> collisions;  // every collision message's record, in order
    // Runs within the object's FixedUpdate, so forces added here act in the same step. It may stay
    // empty; calling an empty std::function would throw, hence the check.
    std::function<void()> onFixedUpdate;

    void FixedUpdate() override {
        if (onFixedUpdate) onFixedUpdate();
    }
    void OnTriggerEnter(Collider& other) override { Write("TriggerEnter", other); }
    void OnTriggerStay(Collider& other) override { Write("TriggerStay", other); }
    void OnTriggerExit(Collider& other) override { Write("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override { Write("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Write("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Write("CollisionExit", c); }

private:
    void Write(const char* what, Collider& other) {
        if (log) log->push_back(sceneObject().name + ": " + what + " " + other.sceneObject().name);
    }
    // The record is stored even without a log. The other object is tested first because its
    // reference can be empty, in which case the line ends in "?".
    void Write(const char* what, const Collision& c) {
        collisions.push_back(c);
        if (log)
            log->push_back(sceneObject().name + ": " + what + " " +
                           (c.gameObject ? c.gameObject->name : "?"));
    }
};

class SceneTest : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> log;

    // The fixed step is static state that a test may change, so each test starts by setting it
    // again. A derived fixture that overrides SetUp has to call this one.
    void SetUp() override { Time::SetFixedDeltaTime(0.02f); }

    // The position is local: under a parent scaled by 2, (0, 0, 1) ends up 2 units ahead of it.
    SceneObject* Make(const std::string& name, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject* o = parent ? parent->CreateChild(name) : engine.scene().CreateObject(name);
        o->transform().SetLocalPosition(position);
        return o;
    }

    Recorder* Record(SceneObject* o) {
        auto* r = o->AddComponent<Recorder>();
        r->log = &log;
        return r;
    }

    // Adds no collider, so callers attach their own. Angular drag is zeroed so that a spin keeps
    // its rate and tests can predict the angle.
    Rigidbody* Body(SceneObject* o, bool gravity = true, bool kinematic = false) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->useGravity = gravity;
        rb->isKinematic = kinematic;
        rb->angularDrag = 0;
        return rb;
    }

    /// Runs whole fixed steps: one frame per step.
    void Steps(int n) { engine.Step(n, Time::fixedDeltaTime()); }
};

}  // namespace physics_test
