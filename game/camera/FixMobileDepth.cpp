/*
 * Sets the flag once, on creation, if the object has a camera.
 */
#include "game/camera/FixMobileDepth.h"

#include "engine/render/Camera.h"

GR_REGISTER_COMPONENT(FixMobileDepth);

void FixMobileDepth::Awake() {
    if (auto* cam = GetComponent<engine::Camera>()) cam->depthTextureMode |= engine::DepthTextureMode::Depth;
}
