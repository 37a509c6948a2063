/*
 * Turns two calls, exposed by name through reflection, into one animator bool; the animator is
 * looked up once in Awake, and without it both calls do nothing.
 */
#include "game/world/DoorAnimatorController.h"

#include "engine/anim/Animator.h"
#include "engine/content/Reflect.h"

void DoorAnimatorController::Reflect(engine::TypeInfo<DoorAnimatorController>& t) {
    t.Method("Open", &DoorAnimatorController::Open).Method("Close", &DoorAnimatorController::Close);
}

GR_REGISTER_COMPONENT(DoorAnimatorController);

void DoorAnimatorController::Awake() {
    m_animator = GetComponent<engine::Animator>();
}

void DoorAnimatorController::Open() {
    // Repeated calls only write the same value again.
    if (engine::Animator* animator = m_animator.get()) animator->SetBool(OPENED, true);
}

void DoorAnimatorController::Close() {
    if (engine::Animator* animator = m_animator.get()) animator->SetBool(OPENED, false);
}
