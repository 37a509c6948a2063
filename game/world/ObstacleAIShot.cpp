/*
 * Registers the marker component, which has no fields to reflect.
 */
#include "game/world/ObstacleAIShot.h"

#include "engine/content/Reflect.h"

GR_REGISTER_COMPONENT(ObstacleAIShot);
