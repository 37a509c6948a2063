/*
 * Keeps a listener's place in the world registry in step with the explosion chain's log, and turns
 * bullet and blast hits into events. Both hit paths end in Deliver, which invokes the subscribers
 * before the hit call returns; only the direct path counts and plays the cue. Doors call
 * FlipSwitch back from inside that delivery.
 */
#include "game/world/HitListener.h"

#include "engine/content/Reflect.h"
#include "engine/core/Transform.h"
#include "game/audio/SoundManager.h"
#include "game/world/ExplosionChain.h"
#include "game/world/World.h"

void HitListener::Reflect(engine::TypeInfo<HitListener>& t) {
    t.Field("onHit", &HitListener::onHit)
        .Field("onListenerHit", &HitListener::onListenerHit)
        .Field("onSwitchedOn", &HitListener::onSwitchedOn)
        .Field("onSwitchedOff", &HitListener::onSwitchedOff)
        .Field("hitCount", &HitListener::hitCount)
        .Field("switchValue", &HitListener::switchValue)
        .Field("oneHit", &HitListener::oneHit)
        .Field("receiveNonBulletHit", &HitListener::receiveNonBulletHit);
}

GR_REGISTER_COMPONENT(HitListener);

void HitListener::OnEnable() {
    // Add ignores duplicates by itself, but without this check the chain would still log a second
    // join.
    if (World::hitListeners.Contains(this)) return;
    World::hitListeners.Add(this);
    ExplosionChain::Joined(this);
}

void HitListener::OnDisable() {
    if (!World::hitListeners.Contains(this)) return;
    World::hitListeners.Remove(this);
    ExplosionChain::Left(this);
}

bool HitListener::ReceiveDirectHit(const engine::Collision& collision) {
    if (oneHit) {
        if (hitCount != 0) return false;
        // Set before Deliver, so a reaction that causes another direct hit here is already
        // refused.
        hitCount = 1;
    } else {
        ++hitCount;
    }
    SoundManager::PlayCue(SoundCue::TargetHit, transform().position());
    Deliver(collision);
    return true;
}

bool HitListener::ReceiveNonBulletHit(const engine::Vec3& position, float range, const HitListener* creator) {
    if (this == creator || !IsEnabled() || !receiveNonBulletHit) return false;
    // The negated comparison also refuses a NaN distance; at range 5, a listener exactly 5 away is
    // missed.
    if (!(engine::Distance(transform().position(), position) < range)) return false;
    Deliver(engine::Collision{});
    return true;
}

void HitListener::FlipSwitch(bool firesSwitchedEvents) {
    // Flipped before the events, so their handlers read the new value.
    switchValue = !switchValue;
    if (!firesSwitchedEvents) return;
    if (switchValue)
        onSwitchedOn.Invoke();
    else
        onSwitchedOff.Invoke();
}

void HitListener::Deliver(const engine::Collision& collision) {
    onHit.Invoke(collision);
    onListenerHit.Invoke(this, collision);
}
