#include "game/shooting/Bullet.h"

#include <string>

#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/characters/Character.h"
#include "game/common/PoolManager.h"
#include "game/world/HitListener.h"
#include "game/world/World.h"

void Bullet::Reflect(engine::TypeInfo<Bullet>& t) {
    t.Field("shotForce", &Bullet::shotForce)
        .Field("physicsRange", &Bullet::physicsRange)
        .Field("physicsForce", &Bullet::physicsForce)
        .Field("sphereCollider", &Bullet::sphereCollider)
        .Field("visualLocalOffset", &Bullet::visualLocalOffset)
        .Field("visualLocalRotation", &Bullet::visualLocalRotation)
        .Field("owner", &Bullet::owner);
}

GR_REGISTER_COMPONENT(Bullet);

float Bullet::radius() const {
    // Templates never run Awake, and a template written by hand may leave the reference out: the
    // object's own sphere is the shape either way.
    const engine::SphereCollider* sphere = sphereCollider.get();
    if (!sphere) sphere = GetComponent<engine::SphereCollider>();
    return sphere ? sphere->radius() : 0.0f;
}

void Bullet::Awake() {
    m_rigidbody = GetComponent<engine::Rigidbody>();
}

void Bullet::OnEnable() {
    m_flightTime = 0;
}

void Bullet::Update() {
    m_flightTime += engine::Time::deltaTime();
    if (m_flightTime > MAX_FLIGHT_TIME) {
        // A miss: nothing was hit, so nothing explodes. A copy the pool did not hand out (placed
        // by hand) stays where it is.
        owner.reset();
        if (PoolManager* pools = PoolManager::instance.get()) pools->ReleaseInstance(&sceneObject());
        m_flightTime = 0;
        return;
    }
    const engine::Rigidbody* body = m_rigidbody.get();
    if (!body) return;
    const engine::Vec3 velocity = body->velocity();
    if (engine::Magnitude(velocity) > MIN_TURN_SPEED)
        transform().SetRotation(engine::LookRotation(velocity, engine::Vectors::up));
}

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
    // The pool release below deactivates this object and its reactions may reuse it, so what the
    // rest of the sequence needs is taken first.
    const engine::Vec3 impact =
        collision.contactCount() > 0 ? collision.GetContact(0).point : transform().position();
    static std::string message;  // reused: a hit builds its line without a new buffer
    message = "Bullet OnCollisionEnter: ";
    if (collision.gameObject) message += collision.gameObject->name;
    engine::Log::Info(message);

    if (PoolManager* pools = PoolManager::instance.get()) pools->ReleaseInstance(&sceneObject());

    HitListener* listener = nullptr;
    if (engine::SceneObject* hit = collision.gameObject.get())
        listener = hit->GetComponentInParent<HitListener>();
    if (engine::IsAlive(listener)) listener->ReceiveDirectHit(collision);

    World::CreateExplosion(impact, physicsRange, physicsForce, EffectType::Explosion, nullptr, owner.get());
    owner.reset();
}
