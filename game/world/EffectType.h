// The visual effects of explosions and pickups; EffectManager maps each to a pooled template.
#pragma once

#include <cstdint>

#include "engine/content/Reflect.h"

enum class EffectType : int32_t { Explosion = 0, BigExplosion = 1, CoinPop = 2 };

GR_REGISTER_ENUM(EffectType, {{"Explosion", EffectType::Explosion},
                              {"BigExplosion", EffectType::BigExplosion},
                              {"CoinPop", EffectType::CoinPop}});
