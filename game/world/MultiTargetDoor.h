// The lock of a gate: watches its target listeners and, after every hit of any of them, applies
// its door rule and opens or closes the Obstacle on its own object (nothing without one).
//  - AllSwitch: open while every target's switch is on (each hit flips the hit target's switch
//    and fires its onSwitchedOn/onSwitchedOff);
//  - AllHit: open once every target has been hit since the door was last enabled;
//  - AnyHit: open once any target has been hit since the door was last enabled.
// Every hit flips the hit target's switch, whatever the rule. Enabling the door forgets earlier
// hits (not the switch values). Reactions run synchronously inside the hit.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Collision.h"
#include "game/world/IMultiTarget.h"

namespace engine {
template <class T>
class TypeInfo;
}
class HitListener;

class MultiTargetDoor : public engine::Behaviour, public IMultiTarget {
public:
    unsigned FrameMessages() const override { return 0; }
    enum class DoorType : int32_t { AllSwitch = 0, AllHit = 1, AnyHit = 2 };

private:
    /// Entry i: target i has been hit since the door was last enabled.
    std::vector<bool> m_hits;

public:
    /// The targets, authored as "targets" (the C++ name differs only because `targets()` is the
    /// IMultiTarget property). Change it only while the door is disabled: the subscriptions made
    /// on enabling follow it.
    std::vector<engine::Ref<HitListener>> targetList;
    DoorType doorType = DoorType::AllSwitch;

    const std::vector<engine::Ref<HitListener>>& targets() const override { return targetList; }

    /// Subscribed to every target's onListenerHit while the door is enabled.
    void OnHit(HitListener* hitListener, const engine::Collision& collision);

    static void Reflect(engine::TypeInfo<MultiTargetDoor>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Open / close the Obstacle on this object, if there is one.
    virtual void Open();
    virtual void Close();

private:
    bool IsToBeOpen() const;
};
