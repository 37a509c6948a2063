#include "game/world/MultiTargetDoor.h"

#include <algorithm>

#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/world/HitListener.h"
#include "game/world/Obstacle.h"

void MultiTargetDoor::Reflect(engine::TypeInfo<MultiTargetDoor>& t) {
    t.Field("targets", &MultiTargetDoor::targetList).Field("doorType", &MultiTargetDoor::doorType);
}

GR_REGISTER_COMPONENT(MultiTargetDoor);
GR_REGISTER_ENUM(MultiTargetDoor::DoorType, {{"AllSwitch", MultiTargetDoor::DoorType::AllSwitch},
                                             {"AllHit", MultiTargetDoor::DoorType::AllHit},
                                             {"AnyHit", MultiTargetDoor::DoorType::AnyHit}});

void MultiTargetDoor::Awake() {
    m_hits.assign(targetList.size(), false);
}

void MultiTargetDoor::OnEnable() {
    // Forgets which targets were hit; their switch values stay as they are.
    m_hits.assign(targetList.size(), false);
    for (const auto& target : targetList)
        if (HitListener* l = target.get()) l->onListenerHit.AddListener(this, &MultiTargetDoor::OnHit);
}

void MultiTargetDoor::OnDisable() {
    for (const auto& target : targetList)
        if (HitListener* l = target.get()) l->onListenerHit.RemoveListener(this, &MultiTargetDoor::OnHit);
}

void MultiTargetDoor::OnHit(HitListener* hitListener, const engine::Collision&) {
    const auto it = std::find_if(targetList.begin(), targetList.end(),
                                 [hitListener](const auto& t) { return t.get() == hitListener; });
    if (it != targetList.end() && hitListener) {
        const size_t i = static_cast<size_t>(it - targetList.begin());
        if (i < m_hits.size()) m_hits[i] = true;
        // The listener's switch rule: every door type flips, only AllSwitch fires the events.
        hitListener->FlipSwitch(doorType == DoorType::AllSwitch);
    }
    // Re-asserted on every hit, so an AllSwitch door closes again when a switch goes off.
    if (IsToBeOpen()) {
        engine::Log::Info("MultiTargetDoor Open: " + sceneObject().name);
        Open();
    } else {
        Close();
    }
}

bool MultiTargetDoor::IsToBeOpen() const {
    if (doorType == DoorType::AnyHit) return std::find(m_hits.begin(), m_hits.end(), true) != m_hits.end();
    if (doorType == DoorType::AllSwitch)
        // A destroyed target counts as off: the door cannot open without it.
        return std::all_of(targetList.begin(), targetList.end(),
                           [](const auto& t) { return t && t->switchValue; });
    return std::all_of(m_hits.begin(), m_hits.end(), [](bool hit) { return hit; });
}

void MultiTargetDoor::Open() {
    if (Obstacle* obstacle = GetComponent<Obstacle>()) obstacle->Open();
}

void MultiTargetDoor::Close() {
    if (Obstacle* obstacle = GetComponent<Obstacle>()) obstacle->Close();
}
