/*
 * Registers the game's pool manager, which declares no reflected fields of its own.
 */
#include "game/common/PoolManager.h"

#include "engine/content/Reflect.h"

GR_REGISTER_COMPONENT(PoolManager);
