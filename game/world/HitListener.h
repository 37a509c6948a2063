// The single place where hits arrive on a level object (a door target, a breakable wall, a bomb,
// the bonus disc). It counts direct bullet hits, carries a switch that doors flip and publishes
// what happened through four event lists that the objects around it, or authored calls on the
// templates, react to. While enabled it belongs to World::hitListeners, which explosions walk.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"

namespace engine {
template <class T>
class TypeInfo;
}

class HitListener : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    using HitEvent = engine::EventList<const engine::Collision&>;
    using HitListenerEvent = engine::EventList<HitListener*, const engine::Collision&>;

    /// Every delivered hit, direct or not.
    HitEvent onHit;
    /// Every delivered hit, right after onHit.
    HitListenerEvent onListenerHit;
    /// An AllSwitch door flipped the switch on / off.
    engine::EventList<> onSwitchedOn;
    engine::EventList<> onSwitchedOff;
    /// Counted direct hits.
    int32_t hitCount = 0;
    /// Flipped only by doors that list this listener among their targets.
    bool switchValue = false;
    /// Counts and reports only the first direct hit.
    bool oneHit = false;
    /// Explosions deliver hits to this listener.
    bool receiveNonBulletHit = false;

    /// The direct-hit rule, for a bullet that struck this object or a child of it: counts the
    /// hit and fires onHit then onListenerHit, unless this is a one-hit listener already hit.
    /// The enabled flag is not consulted. Returns whether the events fired.
    bool ReceiveDirectHit(const engine::Collision& collision);
    /// The non-bullet-hit rule for an explosion at `position` with `range` raised by `creator`
    /// (or none): delivered only to an enabled listener other than the creator that accepts such
    /// hits and lies strictly inside the range. hitCount and oneHit play no part. Returns whether
    /// it was delivered.
    bool ReceiveNonBulletHit(const engine::Vec3& position, float range, const HitListener* creator);
    /// A door's flip: negates switchValue; a door of the all-switch kind also fires
    /// onSwitchedOn or onSwitchedOff for the new value.
    void FlipSwitch(bool firesSwitchedEvents);

    static void Reflect(engine::TypeInfo<HitListener>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Deliver(const engine::Collision& collision);
};
