/*
 * Registers the library's pool manager under a qualified name, distinct from the game's
 * PoolManager.
 */
#include "game/common/tovra/PoolManager.h"

#include "engine/content/Reflect.h"

GR_REGISTER_COMPONENT_AS(Tovra::PoolManager, "Tovra.PoolManager");
