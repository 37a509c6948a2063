/*
 * Copies the time manager's slowing into an overlay's alpha and active flag each update; without a
 * manager it counts as no slowing.
 */
#include "game/ui/SlowMotionCue.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "game/shooting/TimeManager.h"

GR_REGISTER_COMPONENT(SlowMotionCue);

void SlowMotionCue::Update() {
    const TimeManager* time = TimeManager::instance.get();
    const float amount = time ? time->slowMotion() : 0.0f;
    if (engine::GroupAlpha* g = group.get()) g->alpha = amount * std::clamp(strength, 0.0f, 1.0f);
    if (engine::Transform* c = content.get()) {
        const bool show = amount > 0;
        // Switches the object only when its active flag has to change.
        if (c->sceneObject().activeSelf() != show) c->sceneObject().SetActive(show);
    }
}
