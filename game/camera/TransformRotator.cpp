#include "game/camera/TransformRotator.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

GR_REGISTER_COMPONENT(TransformRotator);

// One step applies the three components in the engine's Euler order (z, then x, then y, about
// the object's own axes); the steps are small, so the order hardly shows.
void TransformRotator::Update() {
    transform().Rotate(angles * engine::Time::deltaTime());
}
