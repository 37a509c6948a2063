// Delivery of a step's trigger and collision records to behaviours. Handlers may move, enable,
// disable, destroy or spawn anything: every target is checked again right before its call.
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::ContactEvent;
using detail::ContactPhase;

void PhysicsModule::Deliver(const std::vector<ContactEvent>& events) {
    for (const ContactEvent& e : events) {
        auto key = std::pair(e.a, e.b);
        if (e.phase == ContactPhase::Exit) {
            if (!m_entered.erase(key)) continue;
        } else {
            if (!InWorld(e.a) || !InWorld(e.b)) continue;
            if (e.phase == ContactPhase::Enter)
                m_entered.insert(key);
            else if (!m_entered.count(key))
                continue;
        }
        Ref<Collider> a = Find(e.a), b = Find(e.b);
        if (!a || !b) continue;
        Send(*a, *b, e, false);
        if (a && b) Send(*b, *a, e, true);
    }
}

void PhysicsModule::Send(Collider& self, Collider& otherCollider, const ContactEvent& e, bool flip) {
    Ref<Collider> other(&otherCollider);
    const Entry mine = m_byId.at(flip ? e.b : e.a);
    const Entry theirs = m_byId.at(flip ? e.a : e.b);

    Collision collision;
    if (!e.trigger) {
        collision.collider = other;
        collision.gameObject = &otherCollider.sceneObject();
        collision.rigidbody = theirs.body;
        collision.contacts.reserve(e.contacts.size());
        for (const detail::ContactPoint& p : e.contacts)
            collision.contacts.push_back({p.point, flip ? -p.normal : p.normal, p.separation});
        collision.relativeVelocity = flip ? -e.relativeVelocity : e.relativeVelocity;
    }

    Ref<SceneObject> targets[2] = {&self.sceneObject(), nullptr};
    if (mine.bodyObject && mine.bodyObject.get() != &self.sceneObject()) targets[1] = mine.bodyObject;
    for (const Ref<SceneObject>& target : targets) {
        if (!target) continue;
        std::vector<Ref<Behaviour>> receivers;
        for (Behaviour* b : target->GetComponents<Behaviour>()) receivers.emplace_back(b);
        for (const Ref<Behaviour>& r : receivers) {
            Behaviour* b = r.get();
            if (!other || !target || !target->activeInHierarchy()) return;
            if (!b || !b->WasAwoken()) continue;
            if (e.trigger) {
                switch (e.phase) {
                    case ContactPhase::Enter:
                        b->OnTriggerEnter(*other);
                        break;
                    case ContactPhase::Stay:
                        b->OnTriggerStay(*other);
                        break;
                    case ContactPhase::Exit:
                        b->OnTriggerExit(*other);
                        break;
                }
            } else {
                switch (e.phase) {
                    case ContactPhase::Enter:
                        b->OnCollisionEnter(collision);
                        break;
                    case ContactPhase::Stay:
                        b->OnCollisionStay(collision);
                        break;
                    case ContactPhase::Exit:
                        b->OnCollisionExit(collision);
                        break;
                }
            }
        }
    }
}

}  // namespace engine
