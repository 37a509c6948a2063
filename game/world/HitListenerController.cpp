/*
 * Ties the activation of a set of objects to the HitListener beside it. Awake finds the listener,
 * and OnEnable and OnDisable add and remove the same onHit subscription, so a disabled controller
 * misses hits instead of storing them up.
 */
#include "game/world/HitListenerController.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "game/world/HitListener.h"

void HitListenerController::Reflect(engine::TypeInfo<HitListenerController>& t) {
    t.Field("enableOnHit", &HitListenerController::enableOnHit)
        .Field("disableOnHit", &HitListenerController::disableOnHit);
}

GR_REGISTER_COMPONENT(HitListenerController);

void HitListenerController::Awake() {
    // Must be set before OnEnable, which subscribes through it and silently does nothing when it
    // is empty.
    m_hitListener = GetComponent<HitListener>();
}

void HitListenerController::OnEnable() {
    if (HitListener* listener = m_hitListener.get())
        listener->onHit.AddListener(this, &HitListenerController::OnHit);
}

void HitListenerController::OnDisable() {
    if (HitListener* listener = m_hitListener.get())
        listener->onHit.RemoveListener(this, &HitListenerController::OnHit);
}

void HitListenerController::OnHit(const engine::Collision&) {
    // Bullets still reach a disabled listener; a controller follows only a live one.
    HitListener* listener = m_hitListener.get();
    if (!listener || !listener->IsEnabled()) return;
    // Empty entries in either list are skipped.
    for (const auto& object : enableOnHit)
        if (object) object->SetActive(true);
    for (const auto& object : disableOnHit)
        if (object) object->SetActive(false);
}
