#include "game/camera/CameraChangeTriggerEnter.h"

#include "engine/physics/Collider.h"
#include "game/camera/CameraManager.h"
#include "game/characters/Character.h"

GR_REGISTER_COMPONENT(CameraChangeTriggerEnter);

void CameraChangeTriggerEnter::OnTriggerEnter(engine::Collider& other) {
    // The collider's own object, not its rigidbody's: a racer's limb colliders do not count.
    if (other.GetComponent<Character>() && CameraManager::instance) CameraManager::instance->SetView(view);
    onPlayerEnter.Invoke();
}
