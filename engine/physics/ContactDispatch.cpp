// Delivery of a step's trigger and collision records to behaviours. Handlers may move, enable,
// disable, destroy or spawn anything: every target is checked again right before its call.
#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::ColliderId;
using detail::ContactEvent;
using detail::ContactPhase;

namespace {

constexpr size_t RECEIVERS_RESERVED = 16;
constexpr size_t CONTACTS_RESERVED = 16;

unsigned MessageBit(const ContactEvent& e) {
    const unsigned enter = e.trigger ? Behaviour::TriggerEnterMessage : Behaviour::CollisionEnterMessage;
    switch (e.phase) {
        case ContactPhase::Enter:
            return enter;
        case ContactPhase::Stay:
            return enter << 1;
        case ContactPhase::Exit:
            return enter << 2;
    }
    return 0;
}

bool Simulated(const PhysicsModule::Entry* x, detail::ColliderId id) {
    const Collider* c = x ? x->collider.get() : nullptr;
    return c && c->IsSimulatedAs(id);
}

}  // namespace

bool PhysicsModule::Listens(const Entry& side, unsigned bit) {
    const Collider* c = side.collider.get();
    if (!c) return false;
    if (c->sceneObject().contactMessages() & bit) return true;
    const SceneObject* body = side.bodyObject.get();
    return body && (body->contactMessages() & bit);
}

void PhysicsModule::Deliver(const std::vector<ContactEvent>& events) {
    // Room for the receivers on one object and the points of one contact, taken at the first
    // step: a race's first message, which may come well into it (ground contacts reach no one),
    // allocates nothing.
    if (m_receivers.capacity() == 0) {
        m_receivers.reserve(RECEIVERS_RESERVED);
        m_collision.contacts.reserve(CONTACTS_RESERVED);
    }
    // The events come in six runs (exits, enters, stays of triggers, then of collisions), each
    // in ascending pair order, so the place of a pair in the sorted m_entered is found by
    // walking on from the last one, and from the start again when a run begins.
    size_t cursor = 0;
    std::pair<ColliderId, ColliderId> last{0, 0};
    bool noted = true;  // m_listenBits still exact
    for (const ContactEvent& e : events) {
        const auto key = std::pair(e.a, e.b);
        if (key < last) cursor = 0;
        last = key;
        while (cursor < m_entered.size() && m_entered[cursor] < key) ++cursor;
        const auto at = m_entered.begin() + std::ptrdiff_t(cursor);
        const bool entered = at != m_entered.end() && *at == key;
        if (e.phase != ContactPhase::Enter && !entered) continue;
        const unsigned bit = MessageBit(e);
        // A stay that nobody takes changes nothing.
        if (e.phase == ContactPhase::Stay && noted && !((NotedListeners(e.a) | NotedListeners(e.b)) & bit))
            continue;
        const Entry* ea = Lookup(e.a);
        const Entry* eb = Lookup(e.b);
        if (e.phase == ContactPhase::Exit) {
            m_entered.erase(at);
        } else {
            if (!Simulated(ea, e.a) || !Simulated(eb, e.b)) continue;
            if (!entered) m_entered.insert(at, key);
        }
        if (!ea || !eb) continue;
        // Most contacts reach only objects where nothing listens (ground, walls, props): those
        // cost these tests and nothing else.
        if (!Listens(*ea, bit) && !Listens(*eb, bit)) continue;
        Ref<Collider> a = ea->collider.get(), b = eb->collider.get();
        if (!a || !b) continue;
        noted = false;  // handlers may wake behaviours that take more messages
        Send(*a, *b, e, false);
        if (a && b) Send(*b, *a, e, true);
    }
}

void PhysicsModule::Send(Collider& self, Collider& otherCollider, const ContactEvent& e, bool flip) {
    const unsigned bit = MessageBit(e);
    const Entry& mine = *Lookup(flip ? e.b : e.a);
    SceneObject* targets[2] = {&self.sceneObject(), nullptr};
    if (SceneObject* body = mine.bodyObject.get(); body && body != targets[0]) targets[1] = body;
    // Most contacts reach only objects where nothing listens (ground, walls, props): those
    // cost this test and nothing else.
    if (!(targets[0]->contactMessages() & bit) && !(targets[1] && (targets[1]->contactMessages() & bit)))
        return;

    Ref<Collider> other(&otherCollider);
    Collision& collision = m_collision;
    collision.contacts.clear();
    if (!e.trigger) {
        const Entry& theirs = *Lookup(flip ? e.a : e.b);
        collision.collider = other;
        collision.gameObject = &otherCollider.sceneObject();
        collision.rigidbody = theirs.body;
        for (const detail::ContactPoint& p : e.contacts)
            collision.contacts.push_back({p.point, flip ? -p.normal : p.normal, p.separation});
        collision.relativeVelocity = flip ? -e.relativeVelocity : e.relativeVelocity;
    }

    const Ref<SceneObject> targetRefs[2] = {targets[0], targets[1]};
    for (const Ref<SceneObject>& target : targetRefs) {
        if (!target || !(target->contactMessages() & bit)) continue;
        // Handlers may add or remove components: the receivers are fixed before the first call.
        std::vector<Ref<Behaviour>>& receivers = m_receivers;
        receivers.clear();
        for (const auto& c : target->components())
            if (Behaviour* b = c->AsBehaviour(); b && (b->contactMessages() & bit) && !b->IsDestroying())
                receivers.emplace_back(b);
        for (size_t i = 0; i < receivers.size(); ++i) {
            const Ref<Behaviour> r = receivers[i];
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
